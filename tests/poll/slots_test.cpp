// Every slot of a block that can catch up is delivered, in every loop. A
// fast block of one loop family shares COM1 (9600 baud) with a slow one, an
// eight-channel thermocouple block read once a second, for six seconds of
// the experiment through the stand-in host, the serial code and modules
// simulated on the in-process line. Once a second the slow block's sweep
// holds the line while the fast block comes due; the fast block then catches
// up: every channel of every block has a sample in every slot of the run,
// stamped with its slot, read no later than its own sweep and the other
// block's after it, and nothing is shown. An output block is written once in
// every slot.
//
// The line's room is worked out from the exchanges the modules heard (a
// request, its reply and the host's time before the next request): the
// share of the line each block's sweeps take, which leaves room in every
// row.
#include "bus_fixture.h"
#include "example_worksheet.h"
#include "line_time.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using telviotest::Worksheet;

// The slow block: eight channels at this address, once a second.
const int kSlowAddress = 30;
const double kSlowInterval = 1.0;
const double kSeconds = 6.0;

struct PairCase {
    const char* name;
    const char* plugin; // the family's file name
    const char* file;   // the example worksheet of the fast blocks
    std::vector<std::string> blocks;
    std::vector<std::pair<int, const char*>> modules;
    double interval; // the fast blocks' sample distance
    int requests;    // requests of one of their sweeps
    bool output;     // the fast block writes: its modules are counted
    std::vector<std::pair<std::string, std::string>> inputs; // "  input k" lines
    int channels = 0; // the fast block reads its first so many channels; 0: the example's
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

const PairCase kPairs[] = {
    // The per-channel input loop: eight channels every 0.2 s, two every 0.1 s.
    {"EightChannelsOfAFifthOfASecond",
     "Telvio.so",
     "thermocouples.wks",
     {"Oven"},
     {{1, "6018"}},
     0.2,
     8,
     false,
     {},
     8},
    {"TwoChannelsOfATenthOfASecond",
     "Telvio.so",
     "thermocouples.wks",
     {"Oven"},
     {{1, "6018"}},
     0.1,
     2,
     false,
     {},
     2},
    // A due time per channel (7033), one request a sweep (7050 inputs), task
    // rounds of a module split into blocks (7014: the analog input, the
    // digital input and counter), the reads of ND6058.
    {"DueTimePerChannel", "Telvio.so", "analogin.wks", {"Line"}, {{14, "7033"}}, 0.1, 3, false, {}},
    {"OneRequestASweep", "Telvio.so", "digital.wks", {"Door"}, {{1, "7050"}}, 0.1, 1, false, {}},
    {"TaskRounds", "Telvio.so", "multi.wks", {"Bridge", "Door"}, {{1, "7014"}}, 0.1, 3, false, {}},
    {"ND6058Reads",
     "Plug.so",
     "multi-6058.wks",
     {"Panel", "Keys"},
     {{3, "6058"}},
     0.1,
     1,
     false,
     {}},
    // The output loops: a module per channel (7021, 6021), one write a sweep
    // (7050 outputs).
    {"WritesOfAModulePerChannel",
     "Telvio.so",
     "analogout.wks",
     {"Heaters"},
     {{21, "7021"}, {22, "6021"}},
     0.1,
     2,
     true,
     {{"  input 0", "constant 2.5"}, {"  input 1", "constant 7.5"}}},
    {"WritesOfOneRequest",
     "Telvio.so",
     "digital.wks",
     {"Lamps"},
     {{1, "7050"}},
     0.1,
     1,
     true,
     {{"  input 0", "constant 5"}, {"  input 1", "constant 0"}}},
};

class Slots : public telviotest::BusTest, public ::testing::WithParamInterface<PairCase> {
  protected:
    // The block reads its first `count` channels.
    static void Channels(Worksheet* w, const std::string& block, int count) {
        w->Set(block, "  outputs", std::to_string(count));
        w->Field(block, "Channel_Mask", std::to_string((1 << count) - 1));
    }
    // The row's blocks at its interval and the slow block, with their modules.
    void LoadPair(const PairCase& c) {
        ASSERT_EQ(1, Load(c.plugin));
        for (const auto& m : c.modules)
            ASSERT_EQ(1, bus.AddModule(m.first, m.second, 0));
        ASSERT_EQ(1, bus.AddModule(kSlowAddress, "6018", 0));
        Worksheet w = Worksheet::Of(c.file, c.blocks);
        ASSERT_EQ(c.blocks.size(), w.blocks.size());
        for (const std::string& b : c.blocks)
            w.Field(b, "Sample_Distance", std::to_string(c.interval));
        if (c.channels > 0) Channels(&w, c.blocks[0], c.channels);
        for (const auto& i : c.inputs)
            w.Set(c.blocks[0], i.first, i.second);
        Worksheet slow = Worksheet::Of("thermocouples.wks", {"Oven"});
        ASSERT_EQ(1u, slow.blocks.size());
        slow.Set("Oven", "  name", "\"Slow\"");
        Channels(&slow, "Slow", 8);
        slow.Field("Slow", "Module_Address", std::to_string(kSlowAddress));
        slow.Field("Slow", "Sample_Distance", std::to_string(kSlowInterval));
        if (std::string(c.plugin) == "Plug.so") slow.Set("Slow", "  class", "\"ND6018_MODULE\"");
        w.Add(slow);
        std::string error;
        ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error << "\n" << w.Text();
    }

    // The longest run of requests in a row that one module heard after the
    // experiment began, each within two exchanges of the one before, through
    // the exchange of the last: a sweep as the line carried it (a fast
    // block's sweeps back to back count as one).
    std::map<int, double> LongestRuns(double exchange) const {
        std::map<int, double> longest;
        int address = -1;
        double from = 0.0, last = 0.0;
        for (const modsim::LogEntry& e : bus.Log()) {
            double at = e.timeS - offset;
            if (at < 0.0 || e.line == "~**") continue;
            if (e.address != address || at - last > 2 * exchange) {
                address = e.address;
                from = at;
            }
            last = at;
            double run = at - from + exchange;
            if (run > longest[address]) longest[address] = run;
        }
        return longest;
    }

    double offset = 0.0;
};

TEST_P(Slots, EverySlotOfABlockBesideASlowSweepIsDelivered) {
    const PairCase& c = GetParam();
    LoadPair(c);
    hostsim::ExperimentOptions o = Manual(kSeconds);
    o.onStarted = [this] { offset = bus.Now(); };
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(o, &r)) << r.error;
    ASSERT_EQ(0, r.stoppedByPlugin);

    // The line: each exchange, the share of it the sweeps take, and the
    // longest sweep of each module.
    if (getenv("SLOTS_DEBUG"))
        for (const modsim::LogEntry& e : bus.Log())
            printf("%.4f %s -> %s\n", e.timeS - offset, e.line.c_str(), e.reply.c_str());
    const double exchange = telviotest::ExchangeSeconds(bus.Log());
    ASSERT_GT(exchange, 0.0);
    const double load = 8 * exchange / kSlowInterval + c.requests * exchange / c.interval;
    ASSERT_LE(load, 0.9) << "the line has room";
    std::map<int, double> runs = LongestRuns(exchange);
    // Both blocks' sweeps, and the quiet behind the last reply that a reply
    // repeating a recent one needs (shorter than an exchange).
    double lag = exchange;
    for (const auto& m : runs)
        lag += m.second;
    SCOPED_TRACE("exchange " + std::to_string(exchange * 1000) + " ms, load " +
                 std::to_string(load) + ", sweeps " + std::to_string(lag) + " s");
    for (const hostsim::Warning& w : hostsim::Warnings())
        ADD_FAILURE() << w.caption << ": " << w.text;

    // Every output of every input block: a sample in every slot of the run,
    // each on a slot of its own, read within both blocks' sweeps.
    size_t checked = 0;
    for (int i = 0; i < hostsim::BlockCount(); i++) {
        hostsim::Block* b = hostsim::BlockAt(i);
        const bool slow = std::string(b->record.szName) == "Slow";
        const double interval = slow ? kSlowInterval : c.interval;
        const int outputs = static_cast<int>(b->record.uOutputs);
        for (int k = 0; k < outputs; k++) {
            SCOPED_TRACE(std::string(b->record.szName) + " output " + std::to_string(k));
            std::set<long> slots;
            for (const hostsim::ReleasedBlock& d : experimenttest::Delivered(r, b, k)) {
                const double n = d.time / interval;
                const long slot = lround(n);
                EXPECT_NEAR(n, static_cast<double>(slot), 1e-6) << "a slot at " << d.time;
                EXPECT_TRUE(slots.insert(slot).second) << "the slot at " << d.time << " twice";
                EXPECT_LE(d.time, d.releasedAt);
                EXPECT_LE(d.releasedAt, d.time + lag) << "read late for its slot at " << d.time;
            }
            const long due = lround(r.endTime / interval);
            if (getenv("SLOTS_DEBUG"))
                printf("%s output %d: %zu of %ld slots\n", b->record.szName, k, slots.size(), due);
            EXPECT_EQ(static_cast<size_t>(due), slots.size()) << "every slot of the run";
            for (long s = 0; s < due; s++)
                EXPECT_EQ(1u, slots.count(s)) << "no sample of the slot at " << s * interval;
            checked++;
        }
    }
    EXPECT_GE(checked, c.output ? 8u : 9u) << "the slow block's channels and the fast block's";

    // An output block: each of its modules written once in every slot of the
    // run.
    if (c.output) {
        const size_t due = static_cast<size_t>(lround(r.endTime / c.interval));
        for (const auto& m : c.modules) {
            size_t writes = 0;
            for (const modsim::LogEntry& e : bus.Log())
                writes += e.address == m.first && e.timeS - offset >= 0.0 && !e.reply.empty() &&
                          e.line[0] == '#';
            EXPECT_EQ(due, writes) << "writes to the module at " << m.first;
        }
    }
}

// The fast blocks alone on the line, asked for a sweep every 5 ms, which no
// sweep of theirs fits: every loop says so, once, under the block's name
// (the master's for a module presented as several blocks), and leaves out
// the slots it cannot make; every sample it delivers is on a slot of its
// own.
TEST_P(Slots, ABlockThatCannotKeepItsIntervalAloneSaysSoOnce) {
    PairCase c = GetParam();
    const double kInterval = 0.005;
    ASSERT_EQ(1, Load(c.plugin));
    for (const auto& m : c.modules)
        ASSERT_EQ(1, bus.AddModule(m.first, m.second, 0));
    Worksheet w = Worksheet::Of(c.file, c.blocks);
    ASSERT_EQ(c.blocks.size(), w.blocks.size());
    for (const std::string& b : c.blocks)
        w.Field(b, "Sample_Distance", std::to_string(kInterval));
    for (const auto& i : c.inputs)
        w.Set(c.blocks[0], i.first, i.second);
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error << "\n" << w.Text();
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(Manual(2.0), &r)) << r.error;
    ASSERT_EQ(0, r.stoppedByPlugin);

    ASSERT_EQ(1u, hostsim::Warnings().size());
    const hostsim::Warning& shown = hostsim::Warnings()[0];
    EXPECT_EQ(c.blocks[0], shown.caption);
    const std::string head =
        c.blocks[0] + ": the sample distance of 0.005 s cannot be kept; the block reaches ";
    ASSERT_EQ(0u, shown.text.find(head)) << shown.text;
    const double reached = atof(shown.text.c_str() + head.size());
    ASSERT_GT(reached, kInterval) << shown.text;
    for (int i = 0; i < hostsim::BlockCount(); i++) {
        hostsim::Block* b = hostsim::BlockAt(i);
        const int outputs = static_cast<int>(b->record.uOutputs);
        for (int k = 0; k < outputs; k++) {
            SCOPED_TRACE(std::string(b->record.szName) + " output " + std::to_string(k));
            std::set<long> slots;
            for (const hostsim::ReleasedBlock& d : experimenttest::Delivered(r, b, k)) {
                const long slot = lround(d.time / kInterval);
                EXPECT_NEAR(d.time / kInterval, static_cast<double>(slot), 1e-6);
                EXPECT_TRUE(slots.insert(slot).second) << "the slot at " << d.time << " twice";
            }
            // A sample a sweep, at the distance named: the slots it cannot
            // make are left out (one more or less for the ends of the run).
            EXPECT_GE(slots.size(), floor(r.endTime / reached) - 1) << "reaching " << reached;
            EXPECT_LE(slots.size(), ceil(r.endTime / reached) + 1) << "reaching " << reached;
        }
    }
}

// A block that cannot keep its interval beside a slow sweep names the
// distance it keeps, not one of its first sweeps: three channels with a due
// time each, every 0.02 s, beside the slow block. The block delivers one
// sample per channel a sweep, so the distance it keeps over the run is the
// run's time over the samples of a channel (one more for a sweep the run's
// end cut short).
//
// The distance named is measured over the longest poll interval of the
// experiment at least: the slow block's interval, in which its sweep holds
// the line once in the long run. Such a span may hold up the fast block by
// one slow sweep less than the run does on average, so the distance named
// may fall short of the one kept by that share: the slow sweep over the slow
// interval, the sweep as the line carried it.
TEST_F(Slots, ABlockBesideASlowSweepNamesTheDistanceItKeeps) {
    PairCase c = kPairs[2];
    ASSERT_EQ(std::string("DueTimePerChannel"), c.name);
    c.interval = 0.02;
    LoadPair(c);
    // At least the six seconds measured; the warning awaited up to twenty.
    hostsim::ExperimentOptions o = Manual(20.0);
    o.onStarted = [this] { offset = bus.Now(); };
    o.until = [] { return !hostsim::Warnings().empty() && hostsim::ExperimentTime() >= kSeconds; };
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(o, &r)) << r.error;
    ASSERT_EQ(0, r.stoppedByPlugin);

    ASSERT_EQ(1u, hostsim::Warnings().size());
    const hostsim::Warning& shown = hostsim::Warnings()[0];
    EXPECT_EQ("Line", shown.caption);
    double named = 0.0;
    ASSERT_EQ(1, sscanf(shown.text.c_str(),
                        "Line: the sample distance of 0.02 s cannot be kept; the block reaches "
                        "%lf s.",
                        &named))
        << shown.text;

    const double exchange = telviotest::ExchangeSeconds(bus.Log());
    ASSERT_GT(exchange, 0.0);
    const double slowSweep = LongestRuns(exchange)[kSlowAddress];
    ASSERT_GT(slowSweep, 0.0);
    ASSERT_LT(slowSweep, kSlowInterval / 2) << "the slow block keeps its interval";
    hostsim::Block* line = nullptr;
    for (int i = 0; i < hostsim::BlockCount(); i++)
        if (std::string(hostsim::BlockAt(i)->record.szName) == "Line") line = hostsim::BlockAt(i);
    ASSERT_NE(nullptr, line);
    for (int k = 0; k < 3; k++) {
        const size_t samples = experimenttest::Delivered(r, line, k).size();
        ASSERT_GT(samples, 5u) << "output " << k;
        const double kept = r.endTime / static_cast<double>(samples + 1);
        EXPECT_GE(named, kept * (1.0 - slowSweep / kSlowInterval))
            << "output " << k << ": " << samples << " samples in " << r.endTime
            << " s, a slow sweep of " << slowSweep << " s";
        EXPECT_GT(kept, c.interval) << "output " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, Slots, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
