// The poll policy under every loop, where the user meets it: blocks of the
// example worksheets loaded into the stand-in host with the shipped plug-in,
// an experiment run against modules simulated on COM1's in-process line, and
// one module falling silent. One table over the loops (the one-request sweep of
// the digital types and of the relays that write on change, the per-channel
// schedule, the per-channel input loop, the analog output loop of a module
// and of a module per channel, the alarm and counter loops, the task list of
// a multi-block master, ND6058's reads and writes), each block continuing
// after a failure without a wait. Each row is shown three ways:
// - its module dead beside a healthy thermocouple block on the same line:
//   the healthy block has every slot the dead module's attempts leave it,
//   the attempts take about a fifth of the line at most, its failure is
//   shown once;
// - its module silent for 4 s with the default reply time-out: asked and
//   answering again at its first retry after its return (within 7.5 s), the
//   failure shown once, and for an output the host's latest value (changed
//   while the module was silent) on the module afterwards;
// plus the keep-alive of a block of many modules: an ND6021 whose 7021 has
// its watchdog on beside a silent 6021 keeps the keep-alive below the
// watchdog time and the 7021 written at its interval.
#include "bus_fixture.h"
#include "example_worksheet.h"

#include <math.h>

#include <algorithm>
#include <set>
#include <fstream>
#include <sstream>

namespace {

using modsim::Fault;
using modsim::FaultKind;
using telviotest::ReadExample;
using telviotest::Worksheet;

// Something done to the modules at an experiment time.
struct Event {
    double at;
    std::function<void()> act;
};

// ---- The loops ----

struct Output {
    const char* block; // the output block
    int input;         // its input, fed by a step while the module is silent (2 to 6 s)
    const char* step;
    // What the module holds once it has the step's new value.
    std::function<bool(const modsim::Module&)> holds;
};

struct LoopCase {
    const char* name;
    const char* plugin; // the family's file name
    const char* file;   // the example worksheet
    std::vector<std::string> blocks;
    int address;                                      // the module that fails
    std::vector<std::pair<int, const char*>> modules; // every module of the blocks
    const char* reader; // an input block that delivers the module's readings; null: none
    Output output;      // output block; null block: none
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

const LoopCase kLoops[] = {
    {"Sweep", "Telvio.so", "digital.wks", {"Door"}, 1, {{1, "7050"}}, "Door", {}},
    {"SweepOfARelay",
     "Telvio.so",
     "digital.wks",
     {"Pump"},
     4,
     {{4, "7060"}},
     nullptr,
     // A relay writes only a changed image: its one write, and the repeat a
     // reply time-out and a guard later, both fall well inside the silence.
     {"Pump", 0, "step 0 5 2.5 every 0.5",
      [](const modsim::Module& m) { return (m.digitalOutputs & 1u) != 0; }}},
    {"PerChannel", "Telvio.so", "analogin.wks", {"Line"}, 14, {{14, "7033"}}, "Line", {}},
    {"Input", "Telvio.so", "thermocouples.wks", {"Exhaust"}, 2, {{2, "6018"}}, "Exhaust", {}},
    {"Write",
     "Telvio.so",
     "analogout.wks",
     {"Dampers"},
     23,
     {{23, "7022"}},
     nullptr,
     {"Dampers", 1, "step 4 12 4 every 0.5",
      [](const modsim::Module& m) { return fabs(m.outputs[1] - 12.0) < 0.01; }}},
    {"WriteAModulePerChannel",
     "Telvio.so",
     "analogout.wks",
     {"Heaters"},
     22,
     {{21, "7021"}, {22, "6021"}},
     nullptr,
     {"Heaters", 1, "step 4 12 4 every 0.5",
      [](const modsim::Module& m) { return fabs(m.outputs[0] - 12.0) < 0.01; }}},
    {"Alarm", "Telvio.so", "alarm.wks", {"Tank"}, 1, {{1, "6011"}}, "Tank", {}},
    {"Counter", "Telvio.so", "alarm.wks", {"Flow"}, 4, {{4, "6080"}}, "Flow", {}},
    {"MultiBlockMaster",
     "Telvio.so",
     "multi.wks",
     {"Scale", "Pumps", "Gate"},
     2,
     {{2, "6016"}},
     "Scale",
     {"Pumps", 1, "step 0 5 4 every 0.5",
      [](const modsim::Module& m) { return (m.digitalOutputs & 2u) != 0; }}},
    {"ND6058",
     "Plug.so",
     "multi-6058.wks",
     {"Panel", "Lamps", "Keys"},
     3,
     {{3, "6058"}},
     "Panel",
     {"Lamps", 0, "step 0 5 4 every 0.5",
      [](const modsim::Module& m) { return ((m.digitalOutputs >> 16) & 1u) != 0; }}},
};

// The healthy block beside the row's module: one thermocouple channel on
// the same line, read every quarter second.
const int kHealthyAddress = 30;
const double kHealthyDistance = 0.25;

// The rig of the rows: the worksheet's blocks and the healthy one loaded,
// the experiment run, and what the modules heard.
class PollRig : public telviotest::BusTest {
  protected:
    // The driver INI file with the reply time-out, the plug-in of a family
    // (its file name) bound with it, and the modules of `c`.
    void BindWithTimeOut(const char* family, int busyTimeOutMs) {
        std::ofstream(dir + "/XX02.ini") << "[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n"
                                         << "[Settings]\nBusyTimeOut=" << busyTimeOutMs << "\n";
        ASSERT_EQ(1, Load(family));
    }
    // The row's blocks (and the healthy one), the modules on COM1 with the
    // given reply time-out, and the plug-in of the row's family.
    void LoadRow(const LoopCase& c, int busyTimeOutMs, bool healthy) {
        BindWithTimeOut(c.plugin, busyTimeOutMs);
        for (const auto& m : c.modules)
            ASSERT_EQ(1, bus.AddModule(m.first, m.second, 0));
        Worksheet w = Worksheet::Of(c.file, c.blocks);
        ASSERT_EQ(c.blocks.size(), w.blocks.size());
        if (healthy) {
            Worksheet h = Worksheet::Of("thermocouples.wks", {"Oven"});
            ASSERT_EQ(1u, h.blocks.size());
            w.Add(h);
            w.Set("Oven", "  name", "\"Healthy\"");
            w.Set("Healthy", "  outputs", "1");
            w.Field("Healthy", "Channel_Mask", "1");
            w.Field("Healthy", "Module_Address", std::to_string(kHealthyAddress));
            w.Field("Healthy", "Sample_Distance", "0.25");
            if (std::string(c.plugin) == "Plug.so")
                w.Set("Healthy", "  class", "\"ND6018_MODULE\"");
            ASSERT_EQ(1, bus.AddModule(kHealthyAddress, "6018", 0));
        }
        w.ContinueAfterFailures();
        // The output's step: its new value comes while the module is silent.
        if (c.output.block)
            w.Set(c.output.block, "  input " + std::to_string(c.output.input), c.output.step);
        std::string error;
        ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error << "\n" << w.Text();
        ASSERT_EQ(static_cast<int>(w.blocks.size()), hostsim::BlockCount());
    }

    // Runs the experiment for at most `seconds`, the events at
    // their experiment times, until `done` answers true.
    int RunUntil(double seconds, std::vector<Event> events, const std::function<bool()>& done,
                 hostsim::ExperimentResult* r) {
        hostsim::ExperimentOptions o = Manual(seconds);
        o.onStarted = [this] { offset = bus.Now(); };
        size_t next = 0;
        auto step = o.onCycle;
        o.onCycle = [&](int cycle, int busy) {
            step(cycle, busy);
            while (next < events.size() && hostsim::ExperimentTime() >= events[next].at)
                events[next++].act();
        };
        o.until = done;
        int ran = Run(o, r);
        while (next < events.size())
            events[next++].act();
        return ran;
    }

    // The requests the module at `address` got, with the experiment time each
    // came in and whether it was answered.
    struct Heard {
        double at;
        std::string line;
        bool answered;
    };
    std::vector<Heard> HeardBy(int address) const {
        std::vector<Heard> heard;
        for (const modsim::LogEntry& e : bus.Log())
            if (e.address == address && e.line != "~**")
                heard.push_back({e.timeS - offset, e.line, !e.reply.empty()});
        return heard;
    }
    // The keep-alive lines, by experiment time.
    std::vector<double> KeepAlives() const {
        std::vector<double> at;
        for (const modsim::LogEntry& e : bus.Log())
            if (e.line == "~**") at.push_back(e.timeS - offset);
        return at;
    }
    // The warnings that name the module's address.
    static size_t ShownFor(int address) {
        const std::string mark = "address " + std::to_string(address) + " doesn't reply";
        size_t n = 0;
        for (const hostsim::Warning& w : hostsim::Warnings())
            n += w.text.find(mark) != std::string::npos;
        return n;
    }
    static hostsim::Block* Named(const char* name) {
        for (int i = 0; i < hostsim::BlockCount(); i++)
            if (strcmp(hostsim::BlockAt(i)->record.szName, name) == 0) return hostsim::BlockAt(i);
        return nullptr;
    }
    // Data blocks the block released, and how many of them from `from` on.
    static size_t DeliveredBy(const hostsim::ExperimentResult& r, const hostsim::Block* b,
                              double from = -1.0) {
        size_t n = 0;
        const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
        for (size_t i = r.firstOutputBlock; i < all.size(); i++)
            n += all[i].module == &b->record && all[i].output == 0 && all[i].releasedAt >= from;
        return n;
    }

    // The spans in which the module's failing attempts held the line: from
    // its request going out to the reply time-out of the last line of an
    // attempt (a request and its repeat right behind it are one attempt).
    struct Span {
        double from, to;
    };
    std::vector<Span> Held(int address, double timeOut) const {
        const double kChar = 10.0 / 9600;
        std::vector<Span> held;
        for (const Heard& h : HeardBy(address)) {
            if (h.answered) continue;
            const double sent = h.at - static_cast<double>(h.line.size() + 1) * kChar;
            if (!held.empty() && sent < held.back().to + kHealthyDistance)
                held.back().to = h.at + timeOut;
            else
                held.push_back({sent, h.at + timeOut});
        }
        return held;
    }
    // The experiment went on, and the healthy block delivered every slot of
    // the run, each stamped with its slot; a slot is
    // missed only where a failing module held the line (`held`) within it.
    void ExpectTheHealthyBlockKeptItsSlots(const hostsim::ExperimentResult& r, double seconds,
                                           const std::vector<Span>& held = {}) {
        EXPECT_EQ(0, r.stoppedByPlugin);
        hostsim::Block* healthy = Named("Healthy");
        ASSERT_NE(nullptr, healthy);
        std::set<long> slots;
        for (const hostsim::ReleasedBlock& d : experimenttest::Delivered(r, healthy, 0)) {
            const long slot = lround(d.time / kHealthyDistance);
            EXPECT_NEAR(d.time, static_cast<double>(slot) * kHealthyDistance, 1e-9);
            EXPECT_TRUE(slots.insert(slot).second) << "the slot at " << d.time << " twice";
            EXPECT_LE(d.time, d.releasedAt);
        }
        const long due = lround(seconds / kHealthyDistance);
        for (long k = 0; k < due; k++) {
            const double at = static_cast<double>(k) * kHealthyDistance;
            bool excused = false;
            for (const Span& s : held)
                excused = excused || (s.from < at + kHealthyDistance && at < s.to);
            if (!excused) {
                EXPECT_EQ(1u, slots.count(k)) << "the healthy block's slot at " << at;
            }
        }
    }

    double offset = 0.0;
};

class Poll : public PollRig, public ::testing::WithParamInterface<LoopCase> {};

// The row's module dies a second into a twenty-second experiment, with a
// reply time-out of 400 ms: the healthy block on the same line delivers
// every slot but those due while the dead module's attempts held the line
// (the failing request and its repeat, then each retry, a reply time-out
// each); the attempts take no more than about a fifth of the time it is
// dead, beyond the failing transaction and its repeat; its failure is shown
// once.
TEST_P(Poll, ADeadModuleLeavesTheHealthyBlockItsSamples) {
    const LoopCase& c = GetParam();
    const double kSeconds = 20.0;
    const double kDeadFrom = 1.0;
    const double kTimeOut = 0.4;
    LoadRow(c, 400, true);
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, RunUntil(kSeconds,
                          {{kDeadFrom,
                            [&] {
                                ASSERT_EQ(1, bus.InjectFault(c.address, Fault(FaultKind::Silence,
                                                                              modsim::kAlways)));
                            }}},
                          nullptr, &r))
        << r.error;
    const std::vector<Span> held = Held(c.address, kTimeOut);
    ASSERT_FALSE(held.empty());
    ExpectTheHealthyBlockKeptItsSlots(r, kSeconds, held);

    size_t attempts = 0;
    for (const Heard& h : HeardBy(c.address))
        attempts += h.at >= kDeadFrom;
    EXPECT_LE(attempts * kTimeOut, 0.25 * (kSeconds - kDeadFrom) + 2 * kTimeOut)
        << attempts << " attempts to the dead module";
    EXPECT_GE(attempts, 3u) << "it is tried again";
    EXPECT_EQ(1u, ShownFor(c.address));
    EXPECT_EQ(0u, ShownFor(kHealthyAddress));
}

// The row's module is silent from 2 to 6 s with the default reply time-out
// (1.5 s): it is asked and answers again at its first retry after its
// return, within 7.5 s of it (a retry comes four reply time-outs after the
// failed attempt's time-out), its failure has been shown once, an input
// block delivers its readings again, and an output's module holds the value
// the host gave while it was silent.
TEST_P(Poll, AModuleSilentForFourSecondsIsServedAtItsFirstRetryAfterItsReturn) {
    const LoopCase& c = GetParam();
    const double kFrom = 2.0;
    const double kUntil = 6.0;
    LoadRow(c, 1500, false);
    hostsim::Block* reader = c.reader ? Named(c.reader) : nullptr;
    ASSERT_TRUE(reader || !c.reader);
    hostsim::ExperimentResult r;
    auto served = [&] {
        for (const Heard& h : HeardBy(c.address))
            if (h.at >= kUntil && h.answered) return h.at;
        return -1.0;
    };
    auto holds = [&] {
        modsim::Module m;
        return !c.output.block || (bus.GetModule(c.address, &m) && c.output.holds(m));
    };
    auto done = [&] {
        double t = served();
        if (t < 0 || !holds()) return false;
        return !reader || DeliveredBy(r, reader, t) > 0;
    };
    ASSERT_EQ(1, RunUntil(kUntil + 12.0,
                          {{kFrom,
                            [&] {
                                ASSERT_EQ(1, bus.InjectFault(c.address, Fault(FaultKind::Silence,
                                                                              modsim::kAlways)));
                            }},
                           {kUntil, [&] { ASSERT_EQ(1, bus.ClearFaults(c.address)); }}},
                          done, &r))
        << r.error;
    EXPECT_EQ(0, r.stoppedByPlugin);
    size_t silent = 0;
    for (const Heard& h : HeardBy(c.address))
        silent += h.at >= kFrom + 0.05 && h.at < kUntil - 0.05 && !h.answered;
    ASSERT_GE(silent, 1u) << "the module was asked while silent";
    double at = served();
    ASSERT_GE(at, kUntil) << "asked and answering after its return";
    EXPECT_LE(at, kUntil + 7.5) << "served again within 7.5 s of its return";
    for (const Heard& h : HeardBy(c.address))
        EXPECT_TRUE(h.at < kUntil || h.answered) << "unanswered after its return: " << h.line;
    EXPECT_TRUE(holds()) << "the host's latest value on the module";
    if (reader) {
        EXPECT_GT(DeliveredBy(r, reader, at), 0u) << "readings again";
    }
    EXPECT_EQ(1u, ShownFor(c.address));
}

INSTANTIATE_TEST_SUITE_P(Loops, Poll, ::testing::ValuesIn(kLoops),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.name);
                         });

// The row's module gives a wrong reply to every third request (a cut
// reading, every channel to a one-channel read, a reply that names another
// module) through a ten-second experiment, beside the healthy block on the
// same line. A wrong reply that came whole is asked for once more as soon
// as a line behind it could no longer show: the healthy block delivers
// every slot (a wrong reply and its repeat take the line for about two
// readings, less than a slot), nothing is shown, and the row's block
// delivers its own module's readings in every slot.
struct WrongReplyCase {
    const char* name;
    size_t row; // in kLoops
    FaultKind kind;
    int length;
};

void PrintTo(const WrongReplyCase& c, std::ostream* os) {
    *os << c.name;
}

const WrongReplyCase kWrongReplies[] = {
    {"CutReadings", 3, FaultKind::CutShort, 5},
    {"EveryChannelToOne", 3, FaultKind::AllChannels, 0},
    {"AnotherModulesAddress", 8, FaultKind::OtherAddress, 0},
    {"AnotherModulesAddressToTheAlarmInput", 6, FaultKind::OtherAddress, 0},
};

class WrongReplies : public PollRig, public ::testing::WithParamInterface<WrongReplyCase> {};

TEST_P(WrongReplies, AModuleGivingWrongRepliesLeavesTheHealthyBlockItsSamples) {
    const WrongReplyCase& w = GetParam();
    const LoopCase& c = kLoops[w.row];
    const double kSeconds = 10.0;
    LoadRow(c, 1500, true);
    ASSERT_NE(nullptr, c.reader);
    for (const auto& m : c.modules)
        ASSERT_EQ(1, bus.SetChannel(m.first, 0, 7.5));
    Fault f(w.kind, modsim::kAlways);
    f.every = 3;
    f.length = w.length;
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, RunUntil(kSeconds, {{0.0, [&] { ASSERT_EQ(1, bus.InjectFault(c.address, f)); }}},
                          nullptr, &r))
        << r.error;
    ExpectTheHealthyBlockKeptItsSlots(r, kSeconds);
    size_t wrong = 0;
    for (const modsim::LogEntry& e : bus.Log())
        wrong += e.address == c.address && !e.fault.empty();
    EXPECT_GE(wrong, 3u) << "wrong replies came";
    EXPECT_TRUE(hostsim::Warnings().empty())
        << hostsim::Warnings().front().caption << ": " << hostsim::Warnings().front().text;
    hostsim::Block* reader = Named(c.reader);
    ASSERT_NE(nullptr, reader);
    std::vector<hostsim::ReleasedBlock> readings = experimenttest::Delivered(r, reader, 0);
    ASSERT_GE(readings.size(), 2u);
    const double distance = readings[1].time;
    EXPECT_EQ(static_cast<size_t>(lround(kSeconds / distance)), readings.size())
        << "a reading every " << distance << " s";
    for (size_t i = 0; i < readings.size(); i++) {
        const hostsim::ReleasedBlock& d = readings[i];
        EXPECT_NEAR(static_cast<double>(i) * distance, d.time, 1e-9) << "slot " << i;
        ASSERT_FALSE(d.samples.empty());
        EXPECT_FLOAT_EQ(7.5f, d.samples[0]) << "at " << d.time;
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, WrongReplies, ::testing::ValuesIn(kWrongReplies),
                         [](const ::testing::TestParamInfo<WrongReplyCase>& info) {
                             return std::string(info.param.name);
                         });

// The row of a module giving every channel to a one-channel read, on a line
// that the wrong replies fill: two 8-channel thermocouple blocks, A at
// address 1 and B at address 2, every half second for 25 s at 9600 baud,
// every third reply of A's module the whole module's eight values (58
// characters where a reading has 9). B keeps what the line leaves it.
//
// The bound, from the characters on the line (one character is 10 bits,
// 1.0417 ms at 9600):
// - a reading is the request "#01N" and CR, 5 characters, and the reply
//   ">+DDD.DD" and CR, 9: 14 characters;
// - A's sweep: every third of its requests (repeats counted) gets 58
//   characters and is asked again: with k repeats among 8 + k requests,
//   k = (8 + k) / 3, so 4. 8 readings and 4 wrong replies of 5 + 58:
//   8 x 14 + 4 x 63 = 364 characters, 12 exchanges; after each wrong reply
//   the repeat waits until a line right behind it would have shown (one
//   character and 2 ms): 379.2 + 12.2 ms;
// - B's sweep: 8 x 14 = 112 characters, 8 exchanges: 116.7 ms;
// - at every exchange the host takes a while to see the reply whole and
//   write the next request: the processor's time, not the line's. The rig
//   measures it from what the module heard (the median over the exchanges
//   after a good reply, of the time between two requests less their reply's
//   and the next request's characters) and counts it for each exchange: on
//   a machine that runs 32-bit code natively about 1 ms, under qemu more;
// - a block keeps the line for its whole sweep: within each half second of
//   B, A's sweep may hold the line for its time, and B can use the rest.
//   So B's least-served channel keeps at least (0.5 s - A's sweep) / B's
//   sweep of its 50 samples, less one for the ends of the run. With 1 ms
//   for the host: (500 - 404.2) / 125.2 = 0.77, 37 of 50.
// Before the change B got 25 of 50: a sweep that ran into the next half
// second cost B that half second for all its channels.
class WrongRepliesOnAFullLine : public PollRig {};

TEST_F(WrongRepliesOnAFullLine, TheNeighbourKeepsWhatTheLineLeavesIt) {
    const double kSeconds = 25.0;
    const double kDistance = 0.5;
    BindWithTimeOut("Telvio.so", 1500);
    Worksheet w = Worksheet::Of("thermocouples.wks", {"Oven"});
    ASSERT_EQ(1u, w.blocks.size());
    w.Set("Oven", "  name", "\"A\"");
    w.Add(Worksheet::Of("thermocouples.wks", {"Oven"}));
    w.Set("Oven", "  name", "\"B\"");
    const std::pair<const char*, int> blocks[] = {{"A", 1}, {"B", 2}};
    for (const auto& b : blocks) {
        w.Set(b.first, "  outputs", "8");
        w.Field(b.first, "Channel_Mask", "255");
        w.Field(b.first, "Module_Address", std::to_string(b.second));
        w.Field(b.first, "Sample_Distance", "0.5");
        ASSERT_EQ(1, bus.AddModule(b.second, "6018", 0));
        for (int c = 0; c < 8; c++)
            ASSERT_EQ(1, bus.SetChannel(b.second, c, b.second * 10.0 + c));
    }
    w.ContinueAfterFailures();
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    Fault all(FaultKind::AllChannels, modsim::kAlways);
    all.every = 3;
    all.match = "#01";
    hostsim::ExperimentResult r;
    ASSERT_EQ(
        1, RunUntil(kSeconds, {{0.0, [&] { ASSERT_EQ(1, bus.InjectFault(1, all)); }}}, nullptr, &r))
        << r.error;
    EXPECT_EQ(0, r.stoppedByPlugin);

    // Every sample its own channel's, and the least-served channel of each.
    size_t least[3] = {0, 0, 0};
    for (const auto& b : blocks) {
        hostsim::Block* block = Named(b.first);
        ASSERT_NE(nullptr, block);
        for (int c = 0; c < 8; c++) {
            std::vector<hostsim::ReleasedBlock> got = experimenttest::Delivered(r, block, c);
            for (const hostsim::ReleasedBlock& d : got) {
                ASSERT_FALSE(d.samples.empty());
                EXPECT_FLOAT_EQ(static_cast<float>(b.second * 10 + c), d.samples[0])
                    << b.first << " " << c << " at " << d.time;
            }
            if (c == 0 || got.size() < least[b.second]) least[b.second] = got.size();
        }
    }

    // The host's time at each exchange, from what the module heard.
    const double kChar = 10.0 / 9600;
    std::vector<double> host;
    std::vector<modsim::LogEntry> log = bus.Log();
    size_t wrong = 0;
    for (size_t i = 0; i + 1 < log.size(); i++) {
        wrong += log[i].fault == "all-channels";
        if (log[i].line.rfind("#", 0) != 0 || log[i + 1].line.rfind("#", 0) != 0 ||
            !log[i].fault.empty())
            continue;
        double wire = (log[i].reply.size() + log[i + 1].line.size() + 1) * kChar;
        host.push_back(log[i + 1].timeS - log[i].timeS - wire);
    }
    ASSERT_GE(host.size(), 100u);
    ASSERT_GE(wrong, 100u) << "wrong replies came";
    std::nth_element(host.begin(), host.begin() + host.size() / 2, host.end());
    const double turn = std::max(0.0, host[host.size() / 2]);
    const double aSweep = 364 * kChar + 12 * turn + 4 * (kChar + 0.002);
    const double bSweep = 112 * kChar + 8 * turn;
    const double share = std::min(1.0, std::max(0.0, (kDistance - aSweep) / bSweep));
    const double due = kSeconds / kDistance;
    EXPECT_GE(least[2], floor(due * share) - 1)
        << "B; the host took " << turn * 1000 << " ms an exchange, A's sweep " << aSweep * 1000
        << " ms, B's " << bSweep * 1000 << " ms";
    EXPECT_GE(least[1], 1u) << "A";
}

// A link that carries bytes faster than the port's rate (a virtual
// null-modem pair, a USB device that ignores the rate): the simulated
// modules answer as soon as they have read a request. Every block of each
// example worksheet of the family TELV is served: it measures or writes
// without a warning, and the RS-232 monitor notes once that the link is
// faster than its rate.
class FastLink : public telviotest::BusTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FastLink, EveryBlockOfTheExampleIsServed) {
    ASSERT_EQ(1, Load("Telvio.so"));
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(ReadExample(GetParam()), &error)) << error;
    std::vector<hostsim::WorksheetModule> modules;
    ASSERT_EQ(1, hostsim::WorksheetModules(&modules, &error)) << error;
    for (const hostsim::WorksheetModule& m : modules)
        ASSERT_EQ(1, bus.AddModule(m.address, m.model, 0)) << m.model;
    bus.SetWireTime(0);
    world.SetFastLink(telviotest::kPort, true);
    ASSERT_EQ(1, hostsim::MonitorSwitchOn());
    // The monitor's list, read as a user opens it once every block has
    // started and empties it, then half a second in: the ring keeps the
    // latest lines only, and the starts alone may come near filling it.
    hostsim::MonitorCounts counts;
    counts.keepLines = true;
    int startsRead = 0;
    int read = 0;
    hostsim::ExperimentOptions o = Manual(3.0);
    auto started = o.onStarted;
    o.onStarted = [&] {
        if (started) started();
        startsRead = hostsim::MonitorRead(&counts, true);
    };
    auto step = o.onCycle;
    o.onCycle = [&](int cycle, int busy) {
        step(cycle, busy);
        if (!read && hostsim::ExperimentTime() >= 0.5) read = hostsim::MonitorRead(&counts, false);
    };
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(o, &r)) << r.error;
    ASSERT_EQ(1, startsRead);
    ASSERT_EQ(1, read);
    EXPECT_EQ(0, r.stoppedByPlugin);
    for (const hostsim::Warning& w : hostsim::Warnings())
        ADD_FAILURE() << w.caption << ": " << w.text;
    for (int i = 0; i < hostsim::BlockCount(); i++) {
        hostsim::Block* b = hostsim::BlockAt(i);
        for (UINT k = 0; k < b->record.uOutputs; k++)
            EXPECT_FALSE(experimenttest::Delivered(r, b, static_cast<int>(k)).empty())
                << b->record.szName << " output " << k;
    }
    for (const modsim::LogEntry& e : bus.Log())
        EXPECT_FALSE(e.reply.empty() && e.line != "~**") << "unanswered: " << e.line;
    size_t noted = 0;
    for (const std::string& l : counts.listed)
        noted += l.find("COM1 faster than rate") != std::string::npos;
    EXPECT_EQ(1u, noted);
    EXPECT_EQ(0, counts.repeats);
}

INSTANTIATE_TEST_SUITE_P(Links, FastLink,
                         ::testing::Values("thermocouples.wks", "analogin.wks", "analogout.wks",
                                           "digital.wks", "alarm.wks", "multi.wks"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// An ND6021 block drives a 7021 whose watchdog is on (10 s) and a 6021 that
// falls silent 3 s into the experiment, with the default reply time-out: no
// gap between keep-alives reaches the watchdog time, and the 7021 is written
// at its interval while the 6021 is tried again on its own.
class KeepAlive : public PollRig {};

TEST_F(KeepAlive, AHealthyModulesWatchdogIsKeptAliveBesideASilentOne) {
    const double kSeconds = 25.0;
    const double kSilentFrom = 3.0;
    const double kWatchdog = 10.0;
    LoopCase c = kLoops[5];
    ASSERT_STREQ("WriteAModulePerChannel", c.name);
    c.output = {};
    BindWithTimeOut("Telvio.so", 1500);
    for (const auto& m : c.modules)
        ASSERT_EQ(1, bus.AddModule(m.first, m.second, 0));
    Worksheet w = Worksheet::Of("analogout.wks", {"Heaters"});
    w.ContinueAfterFailures();
    w.Field("Heaters", "Watchdog_On[0]", "1");
    w.Field("Heaters", "Watchdog_Time[0]", "10");
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, RunUntil(kSeconds,
                          {{kSilentFrom,
                            [&] {
                                ASSERT_EQ(1, bus.InjectFault(
                                                 22, Fault(FaultKind::Silence, modsim::kAlways)));
                            }}},
                          nullptr, &r))
        << r.error;
    EXPECT_EQ(0, r.stoppedByPlugin);

    std::vector<double> alive = KeepAlives();
    ASSERT_GE(alive.size(), 3u);
    EXPECT_LT(alive.front(), kWatchdog);
    EXPECT_LT(r.endTime - alive.back(), kWatchdog);
    for (size_t i = 1; i < alive.size(); i++)
        EXPECT_LT(alive[i] - alive[i - 1], kWatchdog) << "keep-alive at " << alive[i];

    // The 7021: once a second, the silent 6021 taking a fifth of the line.
    std::vector<double> writes;
    for (const Heard& h : HeardBy(21))
        if (h.line[0] == '#' && h.answered && h.at >= kSilentFrom) writes.push_back(h.at);
    EXPECT_GE(writes.size(), 0.7 * (kSeconds - kSilentFrom)) << "the 7021 written at its interval";
    for (size_t i = 1; i < writes.size(); i++)
        EXPECT_LT(writes[i] - writes[i - 1], kWatchdog / 2)
            << "a write of the 7021 at " << writes[i];
    EXPECT_EQ(1u, ShownFor(22));
    EXPECT_EQ(0u, ShownFor(21));
}

} // namespace
