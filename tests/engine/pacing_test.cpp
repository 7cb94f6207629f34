// The pause between writes, kept by the processing procedure of a block on
// the manual clock, as a table of families: writes never closer than the
// family's pause and, while calls keep coming, never more than 1 ms later;
// a call during the pause returns without writing; the pause and the reply
// time-out count right across a wrap of the tick counter.
#include "template_fixture.h"

namespace {

using enginetest::MonitorHas;
using templatetest::TemplateLineTest;

struct PaceCase {
    const char* family;
    int* flag;
    FineTime pause; // microseconds
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.family;
}

class Pacing : public TemplateLineTest, public ::testing::WithParamInterface<PaceCase> {
  protected:
    // A block reading all eight channels as fast as it may, started, then
    // run from the tick count `ticks` on. The port runs at 38400 baud, so a
    // reading, its time on the line and the quiet behind it are over before
    // the pause between writes ends.
    hostsim::Block* Running(DWORD ticks) {
        ComSettings fast = enginetest::Row(1, 5);
        EXPECT_EQ(1, PortTableMerge(&fast));
        EXPECT_EQ(1, bus->AddModule(1, "6018", 0));
        hostsim::Block* b = NewBlock();
        if (!b) return nullptr;
        b->record.uOutputs = 8;
        P(b)->Channel_Mask = 0xFF;
        P(b)->Mess.Sample_Distance = 0.001;
        P(b)->Mess.Error_Stop = 0;
        if (hostsim::SendClassMessage(b, MODMSG_START, 0, 0) != 1) return nullptr;
        // Nothing is on the line any more when the clock jumps to `ticks`.
        EXPECT_EQ(1, HearAll());
        WinapiAdvanceClock(10);
        WinapiAdvanceClock(ticks - GetTickCount());
        EXPECT_EQ(ticks, GetTickCount());
        hostsim::StartExperimentClock();
        return b;
    }
    // After a write: the module takes it in and answers, the clock moving
    // 100 us at a time until its whole reply is queued for the driver.
    void Answer() {
        const unsigned long lines = WinapiCommLinesWritten(1) - sentBefore;
        for (int i = 0; i < 1000 && bus->Heard() < lines; i++)
            WinapiAdvanceClockMicroseconds(100);
        ASSERT_EQ(lines, bus->Heard());
        const int bytes = static_cast<int>(bus->Log().back().reply.size());
        for (int i = 0; i < 1000 && ComPendingBytes(1) < bytes; i++)
            WinapiAdvanceClockMicroseconds(100);
        ASSERT_EQ(bytes, ComPendingBytes(1));
    }
};

TEST_P(Pacing, WritesKeepThePauseExactlyAndACallDuringItWritesNothing) {
    const PaceCase& c = GetParam();
    serialtest::SelectFamily(c.flag);
    // The tick counter wraps a few writes into the run.
    hostsim::Block* b = Running(0xFFFFFFFFu - 30u);
    ASSERT_NE(nullptr, b);
    std::vector<FineTime> writes;
    int quietCalls = 0;
    for (int i = 0; i < 100000 && writes.size() < 12; i++) {
        FineTime before = ComPaceLeft();
        int answer = hostsim::ProcessBlock(b);
        FineTime after = ComPaceLeft();
        if (after == c.pause) {
            writes.push_back(FineNow());
            Answer();
        } else if (before > 0) {
            EXPECT_EQ(before, after) << "a call during the pause wrote";
            EXPECT_EQ(1, answer) << "the block keeps its turn";
            quietCalls++;
        }
        WinapiAdvanceClockMicroseconds(100);
    }
    ASSERT_EQ(12u, writes.size());
    EXPECT_GT(quietCalls, 0);
    EXPECT_LT(GetTickCount(), 1000u) << "the tick counter has wrapped";
    for (size_t i = 1; i < writes.size(); i++) {
        FineTime gap = writes[i] - writes[i - 1];
        EXPECT_GE(gap, c.pause) << "write " << i;
        EXPECT_LE(gap, c.pause + 1000) << "write " << i;
    }
    EXPECT_EQ(0, hostsim::StopExperimentCalls());
    hostsim::SendClassMessage(b, MODMSG_STOP, 0, 0);
}

const PaceCase kPaces[] = {
    {"TELV", &FAMILY_TELV, 10000},
    {"XX03", &FAMILY_XX03, 10000},
    {"XX01", &FAMILY_XX01, 50000},
};

INSTANTIATE_TEST_SUITE_P(Families, Pacing, ::testing::ValuesIn(kPaces),
                         [](const ::testing::TestParamInfo<PaceCase>& info) {
                             return std::string(info.param.family);
                         });

// The monitor notes every line written, with debug output that a listening
// debugger may take its time over. However long that takes, the pause runs
// from the moment a line went out: here every other write is followed by
// 3 ms of debug output, and each write still goes out the family's pause
// after the one before, never sooner, within a call's step later.
std::vector<FineTime> writesSeen;
unsigned long linesSeen;
int requestsNoted;

// A write that reached COM1 since the last look, at the time it is seen.
void LookForWrite() {
    if (WinapiCommLinesWritten(1) == linesSeen) return;
    linesSeen = WinapiCommLinesWritten(1);
    writesSeen.push_back(FineNow());
}

void SlowDebugOutput(const char* text) {
    if (text[0] != '#') return;
    LookForWrite();
    if (requestsNoted++ % 2 == 0) WinapiAdvanceClockMicroseconds(3000);
}

TEST_F(Pacing, ThePauseRunsFromTheWriteHoweverLongItsNoteTakes) {
    serialtest::SelectFamily(&FAMILY_TELV);
    MonitorStart();
    hostsim::Block* b = Running(100000);
    ASSERT_NE(nullptr, b);
    writesSeen.clear();
    linesSeen = WinapiCommLinesWritten(1);
    requestsNoted = 0;
    WinapiOnDebugOutput(SlowDebugOutput);
    for (int i = 0; i < 100000 && writesSeen.size() < 12; i++) {
        size_t before = writesSeen.size();
        hostsim::ProcessBlock(b);
        LookForWrite();
        if (writesSeen.size() > before) Answer();
        WinapiAdvanceClockMicroseconds(100);
    }
    WinapiOnDebugOutput(nullptr);
    ASSERT_EQ(12u, writesSeen.size());
    EXPECT_GE(requestsNoted, 11) << "the monitor noted the writes";
    for (size_t i = 1; i < writesSeen.size(); i++) {
        FineTime gap = writesSeen[i] - writesSeen[i - 1];
        EXPECT_GE(gap, 10000) << "write " << i;
        EXPECT_LE(gap, 10000 + 1000) << "write " << i;
    }
    hostsim::SendClassMessage(b, MODMSG_STOP, 0, 0);
}

// A reply time-out begun just before the tick counter wraps ends after
// BusyTimeOut and not before: strictly more, to the millisecond.
TEST_F(Pacing, TheReplyTimeOutCountsAcrossTheTickWrap) {
    serialtest::SelectFamily(&FAMILY_TELV);
    MonitorStart();
    hostsim::Block* b = Running(0xFFFFFFFFu - 700u);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1, bus->InjectFault(1, modsim::Fault(modsim::FaultKind::Silence, modsim::kAlways)));
    FineTime written = 0;
    for (int i = 0; i < 100 && !written; i++) {
        hostsim::ProcessBlock(b);
        if (ComPaceLeft() == 10000) written = FineNow();
        WinapiAdvanceClock(1);
    }
    ASSERT_NE(0, written);
    FineTime repeated = 0;
    FineTime timeout = static_cast<FineTime>(BusyTimeOut) * 1000;
    for (int i = 0; i < 20000 && !repeated; i++) {
        hostsim::ProcessBlock(b);
        if (FineNow() - written >= timeout - 1000 && MonitorHas("Repeat")) repeated = FineNow();
        WinapiAdvanceClockMicroseconds(100);
    }
    ASSERT_NE(0, repeated);
    EXPECT_LT(GetTickCount(), 1000u) << "the tick counter has wrapped";
    EXPECT_GT(repeated - written, timeout);
    EXPECT_LE(repeated - written, timeout + 1000);
    hostsim::SendClassMessage(b, MODMSG_STOP, 0, 0);
}

} // namespace
