// The fault matrix: three thermocouple blocks of the shipped plug-in, one of
// whose modules suffers a fault from 3 to 5 s of a 13 s experiment, measured
// through the host's loop, the real serial code and simulated modules on
// in-process lines, on the manual clock. For every fault: no sample under
// another channel, every sample read within the lag its block may catch up
// from, the healthy blocks keep their rate, the user sees what went wrong
// (once, not a flood), and the faulty block measures again after the fault.
#include "fault_rig.h"
#include "line_time.h"

#include "frame/poll.h"
#include "modules/analog/nd6018.h"

#include <algorithm>

namespace {

using faultrig::Event;
using faultrig::FaultRig;
using faultrig::Sample;
using modsim::Fault;
using modsim::FaultKind;

const double kSeconds = 13.0;
const double kFaultFrom = 3.0;
const double kFaultUntil = 5.0;
const double kDistance = 0.25;
const int kBusyTimeOutMs = 400;

struct FaultCase {
    const char* name;
    FaultKind kind;
    int delayMs;       // late: behind the time-out; double: the copy's delay
    bool portLost;     // the line of COM1 goes away instead
    const char* shown; // the failure the user sees for the faulty block
    bool forGood;      // the fault does not end: no recovery to see
    int at;            // inserted: before which character of the reply; cut: its length
    int every;         // only every so many replies (0: each)
    const char* bytes; // a stray line
    bool slowsAll;     // the fault takes the shared line's time: any block may be told its
                       // sample distance cannot be kept
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const char kNoReply[] = "Faulty: Faulty: Module on COM1 , address 1 doesn't reply.";
const char kProblem[] = "Faulty: Faulty: Communication problem. Module on COM1, address 1.";

const FaultCase kFaults[] = {
    // Just behind the time-out: the reply may still be in when the driver
    // looks, so a failure is not certain; a wrong channel never is.
    {"LateReply", FaultKind::Late, kBusyTimeOutMs + 10, false, nullptr, false, 0, 0, nullptr,
     false},
    {"DoubleReplySoon", FaultKind::Double, 4, false, kProblem, false, 0, 0, nullptr, false},
    // The copy comes when the next request waits, on the same line: that
    // request's reply is then one of two answers, asked for once more.
    {"DoubleReplyLate", FaultKind::Double, 25, false, nullptr, false, 0, 0, nullptr, true},
    {"SilenceForAWhile", FaultKind::Silence, 0, false, kNoReply, false, 0, 0, nullptr, false},
    {"Garbage", FaultKind::Garbage, 0, false, kProblem, false, 0, 0, nullptr, false},
    // A NUL byte in the middle of the reading, where the text before it
    // reads as a shorter number.
    {"NulInTheReading", FaultKind::Inserted, 0, false, kProblem, false, 5, 0, nullptr, false},
    {"NoCarriageReturn", FaultKind::NeverEnded, 0, false, kNoReply, false, 0, 0, nullptr, false},
    {"PortLostAndBack", FaultKind::Silence, 0, true, kNoReply, false, 0, 0, nullptr, false},
    {"DeadModule", FaultKind::Silence, 0, false, kNoReply, true, 0, 0, nullptr, false},
    // A line of another channel's reading, whole while the request is still
    // on the wire.
    {"StrayLinesDuringTheRequests", FaultKind::Stray, 1, false, nullptr, false, 0, 3, ">+850.00",
     false},
    {"CutReadings", FaultKind::CutShort, 0, false, nullptr, false, 5, 3, nullptr, false},
    // A digit of every third reading comes wrong and the port reports it
    // (a parity error, '5' as '7'): asked for once more, never a value.
    {"LineErrors", FaultKind::LineError, 0, false, nullptr, false, 0, 3, nullptr, false},
};

// The samples a module that gives no answer takes, by design, of a healthy
// block that delivers one every `distance` seconds: while its transaction is
// in flight the single engine serves nobody else. Its first failure holds
// the engine for two attempts, three with the reopen, each the reply
// time-out and, before the next, the line's guard; it is then tried again
// once the retry wait has passed since its failure, each retry one attempt.
// A block on the same line also waits out the guard behind the last
// attempt. A hold of h seconds costs at most floor(h / distance) + 1
// samples.
double SilentModuleTakes(double from, double until, int reopen, bool sameLine, double distance) {
    const double timeout = kBusyTimeOutMs / 1000.0;
    const double guard = std::max(0.05, timeout / 4);
    const double wait = std::max(POLL_RETRY_LEAST, POLL_RETRY_FACTOR * timeout);
    const int attempts = reopen ? 3 : 2;
    double hold = attempts * timeout + (attempts - 1) * guard;
    double lost = 0;
    for (double t = from; t < until && t < kSeconds; hold = timeout) {
        double held = std::min(hold + (sameLine ? guard : 0.0), kSeconds - t);
        lost += floor(held / distance) + 1;
        t += hold + wait;
    }
    return lost;
}

class FaultMatrix : public FaultRig, public ::testing::WithParamInterface<FaultCase> {
  protected:
    static ND6018_Param* P(hostsim::Block* b) {
        return reinterpret_cast<ND6018_Param*>(b->param.data());
    }
    // A thermocouple block reading the channels of the mask, continuing
    // after a failure without a wait.
    hostsim::Block* Block(const char* name, int port, int address, WORD mask) {
        hostsim::Block* b = hostsim::CreateBlock(hostsim::FindClassByMenuId(2955));
        if (!b) return nullptr;
        snprintf(b->record.szName, sizeof b->record.szName, "%s", name);
        P(b)->Com.Port_Number = port;
        P(b)->Module_Address = address;
        P(b)->Channel_Mask = mask;
        P(b)->Mess.Sample_Distance = kDistance;
        P(b)->Mess.Error_Stop = 0;
        P(b)->Mess.Error_Wait_Min = 0;
        UINT outputs = 0;
        for (int c = 0; c < 16; c++)
            outputs += (mask >> c) & 1;
        b->record.uOutputs = outputs;
        return b;
    }
    // The channel of the k-th set bit of the mask.
    static int ChannelOfOutput(WORD mask, int k) {
        for (int c = 0; c < 16; c++)
            if ((mask >> c) & 1 && k-- == 0) return c;
        return -1;
    }
    // How late after its stamp a block's reading may be taken: a block
    // catches up while it is behind by no more than one sample distance
    // beyond a round of the line, the longest turn of every block without a
    // time-out or failure; its own sweep then reads it. A turn is at most
    // each channel's exchange and one repeat of it (a wrong reply is asked
    // for once more; a second failure makes it a failed turn), the exchange
    // measured on COM1.
    double LagBound(hostsim::Block* b, double distance) {
        double exchange = telviotest::ExchangeSeconds(Port(1).Log());
        if (exchange <= 0.0) exchange = 14 * 10.0 / 9600 + 0.002;
        UINT channels = b->record.uOutputs;
        for (int i = 0; i < hostsim::BlockCount(); i++)
            channels += hostsim::BlockAt(i)->record.uOutputs;
        return distance + 2 * channels * exchange;
    }
    // Every output of the block has a sample, read from its own channel, in
    // every slot whose reading the run's end leaves time for.
    void ExpectEverySlot(const hostsim::ExperimentResult& r, hostsim::Block* b, int port,
                         double distance) {
        const double lag = LagBound(b, distance);
        for (UINT k = 0; k < b->record.uOutputs; k++) {
            SCOPED_TRACE(std::string(b->record.szName) + " output " + std::to_string(k));
            std::vector<double> times;
            for (const Sample& s : Delivered(r, b, static_cast<int>(k), port))
                times.push_back(s.time);
            for (int slot = 0; slot * distance + lag < r.endTime; slot++)
                EXPECT_EQ(1,
                          std::count_if(times.begin(), times.end(),
                                        [&](double t) { return fabs(t - slot * distance) < 1e-6; }))
                    << "the slot at " << slot * distance;
        }
    }
    // Checks a block's samples on each output against the channel it reads;
    // answers how many it delivered.
    size_t Check(const hostsim::ExperimentResult& r, hostsim::Block* b, int port,
                 std::vector<double>* times, double distance = kDistance) {
        const double lag = LagBound(b, distance);
        size_t count = 0;
        WORD mask = P(b)->Channel_Mask;
        for (UINT k = 0; k < b->record.uOutputs; k++) {
            int channel = ChannelOfOutput(mask, static_cast<int>(k));
            int identity = Identity(port, P(b)->Module_Address, channel);
            for (const Sample& s : Delivered(r, b, static_cast<int>(k), port)) {
                if (getenv("FM_DEBUG"))
                    printf("%s/%u t=%.3f rel=%.3f id=%d read=%.3f\n", b->record.szName, k, s.time,
                           s.releasedAt, s.identity, s.readAt);
                SCOPED_TRACE(std::string(b->record.szName) + " output " + std::to_string(k) +
                             " at " + std::to_string(s.time));
                EXPECT_EQ(identity, s.identity) << "a sample of another channel";
                // Read within the lag a block may catch up from, no sooner
                // than its stamp; the reading tells its moment to 10 ms.
                EXPECT_LE(s.time, s.releasedAt);
                EXPECT_GE(s.readAt, s.time - 0.01) << "read before its stamp";
                EXPECT_LT(s.readAt, s.time + lag + 0.01) << "read after its lag of " << lag;
                if (times) times->push_back(s.time);
                count++;
            }
        }
        return count;
    }
};

TEST_P(FaultMatrix, DataStaySoundThroughTheFault) {
    const FaultCase& c = GetParam();
    SetUpLine({1, 2}, kBusyTimeOutMs, 1);
    AddModule(1, 1, "6018");
    AddModule(1, 2, "6018");
    AddModule(2, 1, "6018");
    hostsim::Block* faulty = Block("Faulty", 1, 1, 0x3);
    hostsim::Block* neighbour = Block("Neighbour", 1, 2, 0x3);
    hostsim::Block* remote = Block("Remote", 2, 1, 0x1);
    ASSERT_TRUE(faulty && neighbour && remote);

    std::vector<Event> events;
    if (c.portLost) {
        events.push_back({kFaultFrom, [] { ASSERT_EQ(1, WinapiLineSetPresent(1, 0)); }});
        events.push_back({kFaultUntil, [] { ASSERT_EQ(1, WinapiLineSetPresent(1, 1)); }});
    } else {
        events.push_back({kFaultFrom, [this, &c] {
                              Fault f(c.kind, modsim::kAlways);
                              f.delayMs = c.delayMs;
                              f.length = c.at;
                              f.match = "#01";
                              if (c.every > 0) f.every = c.every;
                              if (c.bytes) f.bytes = c.bytes;
                              ASSERT_EQ(1, Port(1).InjectFault(1, f));
                          }});
        if (!c.forGood) events.push_back({kFaultUntil, [this] { Port(1).ClearFaults(1); }});
    }
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(kSeconds, events, &r)) << r.error;
    EXPECT_EQ(0, r.stoppedByPlugin);

    if (getenv("FM_DEBUG"))
        for (const modsim::LogEntry& e : Port(1).Log())
            printf("BUS1 %.3f %s -> %s [%s]\n", e.timeS - offsets[1], e.line.c_str(),
                   e.reply.c_str(), e.fault.c_str());
    std::vector<double> faultyTimes;
    Check(r, faulty, 1, &faultyTimes);
    size_t neighbourCount = Check(r, neighbour, 1, nullptr);
    size_t remoteCount = Check(r, remote, 2, nullptr);

    // The healthy blocks keep at least 80 % of their samples, and where a
    // module that gives no answer takes more by design, all that it leaves;
    // on a lost line only the block on the other port is healthy.
    double due = kSeconds / kDistance;
    double remoteDue = 0.8 * due, neighbourDue = 0.8 * due;
    bool silent = !c.portLost && (c.kind == FaultKind::Silence || c.kind == FaultKind::Late ||
                                  c.kind == FaultKind::NeverEnded);
    if (silent) {
        double until = c.forGood ? kSeconds : kFaultUntil;
        remoteDue =
            std::min(remoteDue, due - SilentModuleTakes(kFaultFrom, until, 1, false, kDistance));
        neighbourDue =
            std::min(neighbourDue, due - SilentModuleTakes(kFaultFrom, until, 1, true, kDistance));
    }
    EXPECT_GE(remoteCount, remoteDue) << "Remote";
    if (!c.portLost) {
        EXPECT_GE(neighbourCount, 2 * neighbourDue) << "Neighbour";
    }
    // Beside a module that answers, however wrongly, the healthy blocks
    // have every sample, slot by slot.
    if (!silent && !c.portLost) {
        ExpectEverySlot(r, remote, 2, kDistance);
        ExpectEverySlot(r, neighbour, 1, kDistance);
    }

    // The faulty block measures again after the fault.
    EXPECT_EQ(!c.forGood, std::any_of(faultyTimes.begin(), faultyTimes.end(), [](double t) {
        return t >= kFaultUntil + 2.0;
    })) << "readings after the fault";

    // What the user was shown: the faulty block's failure once, nothing for
    // the healthy blocks, no flood.
    std::vector<std::string> shown = WarningsShown();
    std::string all;
    for (const std::string& w : shown)
        all += "\n  " + w;
    if (c.shown) {
        EXPECT_EQ(1, std::count(shown.begin(), shown.end(), c.shown)) << all;
    }
    EXPECT_LE(shown.size(), 3u) << all;
    for (const std::string& w : shown) {
        if (c.slowsAll && w.find("cannot be kept") != std::string::npos) continue;
        EXPECT_EQ(std::string::npos, w.find("Remote")) << all;
        if (!c.portLost) {
            EXPECT_EQ(std::string::npos, w.find("Neighbour")) << all;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// Two blocks on one port, every reply to one channel's read past its
// time-out and the guard behind it, for the rest of the run: each late line
// comes while another request waits, perhaps while that one is still on the
// wire, or beside its own reply. No sample of either block is another
// channel's reading or one read outside its sweep.
class LateReplies : public FaultMatrix {};

TEST_P(LateReplies, NoSampleOfEitherBlockIsUnderAWrongChannel) {
    SetUpLine({1}, kBusyTimeOutMs, 0);
    AddModule(1, 1, "6018");
    AddModule(1, 2, "6018");
    hostsim::Block* faulty = Block("Faulty", 1, 1, 0xFF);
    hostsim::Block* neighbour = Block("Neighbour", 1, 2, 0xFF);
    ASSERT_TRUE(faulty && neighbour);
    P(faulty)->Mess.Sample_Distance = 0.5;
    P(neighbour)->Mess.Sample_Distance = 0.5;
    const int delayMs = GetParam().delayMs;
    std::vector<Event> events = {{kFaultFrom, [this, delayMs] {
                                      Fault late(FaultKind::Late, modsim::kAlways);
                                      late.delayMs = delayMs;
                                      late.match = "#013";
                                      ASSERT_EQ(1, Port(1).InjectFault(1, late));
                                  }}};
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(kSeconds, events, &r)) << r.error;
    if (getenv("FM_DEBUG"))
        for (const modsim::LogEntry& e : Port(1).Log())
            printf("BUS1 %.3f %s -> %s [%s]\n", e.timeS - offsets[1], e.line.c_str(),
                   e.reply.c_str(), e.fault.c_str());
    size_t faultyCount = Check(r, faulty, 1, nullptr, 0.5);
    size_t neighbourCount = Check(r, neighbour, 1, nullptr, 0.5);
    EXPECT_GT(faultyCount, 0u);
    EXPECT_GT(neighbourCount, 0u);
    size_t late = 0;
    for (const modsim::LogEntry& e : Port(1).Log())
        late += e.fault == "late";
    EXPECT_GE(late, 2u) << "late replies came";
}

// Late by half as much again as the time-out and its guard (at the default
// time-out of 1500 ms, 2.8 s), by twice the time-out, and by two and a half.
const FaultCase kLateReplies[] = {
    {"PastTheGuard", FaultKind::Late, 600, false, nullptr, false, 0, 0, nullptr, false},
    {"TwiceTheTimeOut", FaultKind::Late, 800, false, nullptr, false, 0, 0, nullptr, false},
    {"TwoAndAHalfTimeOuts", FaultKind::Late, 1000, false, nullptr, false, 0, 0, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, LateReplies, ::testing::ValuesIn(kLateReplies),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// Thermocouple modules, the values of each channel its own: two on COM1
// and a healthy one on COM2. From the second second on every reply of the
// two on COM1 comes twice, the copy a few milliseconds behind (a copy of
// one module's last reading lands on the other's first request). At 9600
// baud a reply to a one-channel read and the next request take 14.6 ms, so
// a copy 15 to 18 ms behind the reply's beginning begins right after the
// next request was heard, ahead of the module's own answer, and is whole
// first. Where it lands depends on how soon the host writes the next
// request, so the rows place it from just before the next request is heard
// to behind the answer. No copy becomes a reading, from the first one on,
// and the healthy module measures on.
class DoubledReplies : public FaultMatrix {};

TEST_P(DoubledReplies, NoCopyBecomesAReadingFromTheFirstOn) {
    SetUpLine({1, 2}, 1500, 0);
    AddModule(1, 1, "6018");
    AddModule(1, 2, "6018");
    AddModule(2, 1, "6018");
    hostsim::Block* a = Block("A", 1, 1, 0x7);
    hostsim::Block* b = Block("B", 1, 2, 0x3);
    hostsim::Block* healthy = Block("Healthy", 2, 1, 0x3);
    ASSERT_TRUE(a && b && healthy);
    for (hostsim::Block* block : {a, b, healthy})
        P(block)->Mess.Sample_Distance = 0.5;
    const int delayMs = GetParam().delayMs;
    const double kFrom = 1.0;
    std::vector<Event> events = {{kFrom, [this, delayMs] {
                                      for (int address : {1, 2}) {
                                          Fault twice(FaultKind::Double, modsim::kAlways);
                                          twice.delayMs = delayMs;
                                          ASSERT_EQ(1, Port(1).InjectFault(address, twice));
                                      }
                                  }}};
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(4.0, events, &r)) << r.error;
    if (getenv("FM_DEBUG"))
        for (const modsim::LogEntry& e : Port(1).Log())
            printf("BUS1 %.3f %s -> %s [%s]\n", e.timeS - offsets[1], e.line.c_str(),
                   e.reply.c_str(), e.fault.c_str());
    Check(r, a, 1, nullptr, 0.5);
    Check(r, b, 1, nullptr, 0.5);
    ExpectEverySlot(r, healthy, 2, 0.5);
    size_t copies = 0;
    for (const modsim::LogEntry& e : Port(1).Log())
        copies += e.fault == "double";
    EXPECT_GE(copies, 2u) << "replies came twice";
}

// The same onset on a line of its own: one block on COM1 whose module
// doubles every reply 16 ms behind from the first second on, a healthy block
// on COM2. A withdrawn copy costs only the values built on it: the healthy
// block has every sample, the one of the onset's second included.
TEST_F(FaultMatrix, ADoubledReplyOnOnePortCostsTheOtherPortNoSample) {
    SetUpLine({1, 2}, 1500, 0);
    AddModule(1, 1, "6018");
    AddModule(2, 1, "6018");
    hostsim::Block* doubled = Block("Doubled", 1, 1, 0x7);
    hostsim::Block* healthy = Block("Healthy", 2, 1, 0x3);
    ASSERT_TRUE(doubled && healthy);
    for (hostsim::Block* block : {doubled, healthy})
        P(block)->Mess.Sample_Distance = 0.5;
    std::vector<Event> events = {{1.0, [this] {
                                      Fault twice(FaultKind::Double, modsim::kAlways);
                                      twice.delayMs = 16;
                                      ASSERT_EQ(1, Port(1).InjectFault(1, twice));
                                  }}};
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(4.0, events, &r)) << r.error;
    Check(r, doubled, 1, nullptr, 0.5);
    ExpectEverySlot(r, healthy, 2, 0.5);
    size_t copies = 0;
    for (const modsim::LogEntry& e : Port(1).Log())
        copies += e.fault == "double";
    EXPECT_GE(copies, 2u) << "replies came twice";
}

// The port of COM1 reports a byte of every reply of its module received
// wrong from the first second on; COM2's line is clean. The errors are
// COM1's own: the block on COM2 has every sample, and none of its requests
// is asked twice; no reply of COM1 becomes a reading.
TEST_F(FaultMatrix, ALineErrorOnOnePortLeavesTheOtherAlone) {
    SetUpLine({1, 2}, 1500, 0);
    AddModule(1, 1, "6018");
    AddModule(2, 1, "6018");
    hostsim::Block* flagged = Block("Flagged", 1, 1, 0x3);
    hostsim::Block* healthy = Block("Healthy", 2, 1, 0x3);
    ASSERT_TRUE(flagged && healthy);
    for (hostsim::Block* block : {flagged, healthy}) {
        P(block)->Mess.Sample_Distance = 0.5;
        P(block)->Mess.Error_Stop = 0;
        P(block)->Mess.Error_Wait_Min = 0;
    }
    std::vector<Event> events = {{1.0, [this] {
                                      Fault wrong(FaultKind::LineError, modsim::kAlways);
                                      ASSERT_EQ(1, Port(1).InjectFault(1, wrong));
                                  }}};
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(4.0, events, &r)) << r.error;
    Check(r, flagged, 1, nullptr, 0.5);
    ExpectEverySlot(r, healthy, 2, 0.5);
    // The readings of the run ("#AAN"; the start asks the name twice).
    std::vector<std::string> remote;
    for (const modsim::LogEntry& e : Port(2).Log())
        if (e.line[0] == '#') remote.push_back(e.line);
    ASSERT_GT(remote.size(), 8u);
    for (size_t i = 1; i < remote.size(); i++)
        EXPECT_NE(remote[i - 1], remote[i]) << "asked twice, the " << i << "th";
    // The reading and its repeat, after which the failing module waits.
    size_t flaggedReplies = 0;
    for (const modsim::LogEntry& e : Port(1).Log())
        flaggedReplies += e.fault == "line-error";
    EXPECT_GE(flaggedReplies, 2u);
}

const FaultCase kDoubledReplies[] = {
    {"Behind14ms", FaultKind::Double, 14, false, nullptr, false, 0, 0, nullptr, false},
    {"Behind16ms", FaultKind::Double, 16, false, nullptr, false, 0, 0, nullptr, false},
    {"Behind17ms", FaultKind::Double, 17, false, nullptr, false, 0, 0, nullptr, false},
    {"Behind18ms", FaultKind::Double, 18, false, nullptr, false, 0, 0, nullptr, false},
    {"Behind20ms", FaultKind::Double, 20, false, nullptr, false, 0, 0, nullptr, false},
    {"Behind22ms", FaultKind::Double, 22, false, nullptr, false, 0, 0, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, DoubledReplies, ::testing::ValuesIn(kDoubledReplies),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
