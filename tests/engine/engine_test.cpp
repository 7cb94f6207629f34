// The transaction engine against simulated modules on COM1's in-process
// line, on the manual clock: a good reply, repeats after a time-out and a wrong reply,
// reopening the port, the error texts, the error policy, a late reply, a
// failed write, and the round robin over several blocks.
#include "engine_fixture.h"

namespace {

using enginetest::EngineTest;
using enginetest::MonitorHas;
using enginetest::NameBlock;
using modsim::Fault;
using modsim::FaultKind;

const char kNoReply[] = "Blk: Module on COM1 , address 1 doesn't reply.";
const char kChecksum[] = "Blk: Check sum error. Module on COM1 , address 1.";
const char kProblem[] = "Blk: Communication problem. Module on COM1, address 1.";

class Engine : public enginetest::EngineLineTest {
  protected:
    void SetUp() override {
        EngineLineTest::SetUp();
        NameBlock(&block, "Blk");
        MonitorStart();
    }
    // A 6017 at address 1 with the given checksum mode, channel c at c + 1.
    void AnalogModule(int checksum) {
        OpenBus();
        ASSERT_EQ(1, bus->AddModule(1, "6017", checksum));
        for (int c = 0; c < 8; c++)
            bus->SetChannel(1, c, c + 1.0);
        ASSERT_EQ(1, ScanListCreate());
        h0 = ScanAddAiRead(1, 1, 0, &cell0, checksum);
        h1 = ScanAddAiRead(1, 1, 1, &cell1, checksum);
    }
    // Moves the clock past the reply time-out and steps. A repeat (or the
    // reopened port's third attempt) waits for the line to stay quiet for
    // its guard: the clock is moved past that too, and the request goes out
    // in a second step.
    int StepAfterTimeOut() {
        WinapiAdvanceClock(static_cast<DWORD>(BusyTimeOut) + 1);
        int state = ScanStep();
        if (state != SS_BUSY) return state;
        WinapiAdvanceClock(GuardMs());
        return ScanStep();
    }
    // Two 6017 modules on COM1, at addresses 1 and 2, and a new scan list.
    void TwoModules() {
        OpenBus();
        ASSERT_EQ(1, bus->AddModule(1, "6017", 0));
        ASSERT_EQ(1, bus->AddModule(2, "6017", 0));
        ASSERT_EQ(1, ScanListCreate());
    }
    // Moves the clock on by a millisecond and steps.
    int Step() {
        WinapiAdvanceClock(1);
        return ScanStep();
    }
    // When the module heard line `i` (from 0) since the test began, in
    // microseconds of the clock.
    unsigned long long HeardAt(size_t i) const { return i < heard.size() ? heard[i].us : 0; }
    // The verdict of the block's one reply numbered `serial`: 1 handed over,
    // 0 open, -1 withdrawn.
    int Verdict(int serial) { return ScanRepliesVerdict(&block, serial - 1, serial); }

    float cell0 = 0, cell1 = 0;
    ScanHandle h0 = -1, h1 = -1;
};

TEST_F(Engine, AGoodReplyIsStoredAndStaysReadyUntilReset) {
    AnalogModule(1);
    EXPECT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_EQ(SS_READY, ScanStep());
    EXPECT_EQ(SS_READY, ScanStep());
    EXPECT_EQ(0, ScanBegin(h0, &block)); // the standing transaction is not replaced
    ScanReset();
    EXPECT_EQ(SS_IDLE, ScanStep());
    ASSERT_EQ(1u, bus->LogCount());
    EXPECT_EQ("#011" + modsim::ChecksumDigits("#011"), bus->Log()[0].line);
    EXPECT_EQ(0, MonitorHas("Repeat"));
}

TEST_F(Engine, BeginRefusesABadHandleAndAStandingTransaction) {
    AnalogModule(0);
    EXPECT_EQ(-1, ScanBegin(-1, &block));
    EXPECT_EQ(-1, ScanBegin(2, &block));
    ASSERT_EQ(2u, hostsim::InternalErrors().size());
    EXPECT_EQ(0u, hostsim::InternalErrors()[0].find("scan handle"));
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence)));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(0, ScanBegin(h1, &block));
    EXPECT_EQ(h0, ScanCurrentEntry());
}

TEST_F(Engine, OneTimeOutIsRepeatedAndThenAnswered) {
    AnalogModule(0);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence)));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    WinapiAdvanceClock(static_cast<DWORD>(BusyTimeOut)); // not yet: strictly more
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(0, MonitorHas("Repeat"));
    EXPECT_EQ(1u, bus->LogCount());
    WinapiAdvanceClock(1);
    int state = ScanStep();
    EXPECT_EQ(1, MonitorHas("Repeat"));
    if (state == SS_BUSY) state = StepUntilDone();
    EXPECT_EQ(SS_READY, state);
    EXPECT_FLOAT_EQ(1.0f, cell0);
    EXPECT_EQ(2u, bus->LogCount());
    // The repeat went out one time-out and the line's guard after the
    // request.
    EXPECT_EQ((static_cast<unsigned long long>(BusyTimeOut) + 1 + GuardMs()) * 1000,
              HeardAt(1) - HeardAt(0));
}

TEST_F(Engine, TwoTimeOutsWithoutReopenGiveTheNoReplyText) {
    AnalogModule(0);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence, modsim::kAlways)));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    EXPECT_EQ(SS_ERROR, StepAfterTimeOut());
    EXPECT_STREQ(kNoReply, ScanErrorText());
    EXPECT_EQ(1, MonitorHas("Repeat"));
    EXPECT_EQ(0, MonitorHas("Reopen COM"));
    EXPECT_EQ(-1, ScanCurrentEntry());
    EXPECT_EQ(SS_ERROR, ScanStep()); // stands until the error policy ran
}

TEST_F(Engine, ASecondTimeOutReopensThePortAndTriesAThirdTime) {
    ReOpenComOnError = 1;
    AnalogModule(0);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence, 2)));
    ASSERT_EQ(1, ScanBegin(h1, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    int state = StepAfterTimeOut();
    EXPECT_EQ(1, MonitorHas("Reopen COM"));
    if (state == SS_BUSY) state = StepUntilDone();
    EXPECT_EQ(SS_READY, state);
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_EQ(3u, bus->LogCount());
}

TEST_F(Engine, ASilentModuleAfterTheReopenGivesTheNoReplyText) {
    ReOpenComOnError = 1;
    AnalogModule(0);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence, modsim::kAlways)));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    EXPECT_EQ(SS_ERROR, StepAfterTimeOut());
    EXPECT_STREQ(kNoReply, ScanErrorText());
    EXPECT_EQ(0, hostsim::StopExperimentCalls());
}

// A port that cannot be reopened fails the transaction without stopping the
// experiment and without a message of its own; the next request tries the
// port again and finds it back.
TEST_F(Engine, AFailedReopenFailsTheTransactionAndTheNextRequestReopens) {
    ReOpenComOnError = 1;
    AnalogModule(0);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence, 2)));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    WinapiAdvanceClock(6); // the repeat heard: both silences used up before the line goes
    ASSERT_EQ(2u, bus->LogCount());
    ASSERT_EQ(1, WinapiLineSetPresent(1, 0));
    EXPECT_EQ(SS_ERROR, StepAfterTimeOut());
    EXPECT_STREQ(kNoReply, ScanErrorText());
    EXPECT_EQ(1, MonitorHas("Reopen COM"));
    EXPECT_EQ(1, MonitorHas("Reopen failed"));
    EXPECT_EQ(0, hostsim::StopExperimentCalls());
    EXPECT_TRUE(hostsim::Warnings().empty());
    ScanReset();

    // Back: the closed port refuses the write, which is shown once, then
    // the write's time-out path reopens the port and the reading comes.
    ASSERT_EQ(1, WinapiLineSetPresent(1, 1));
    EXPECT_EQ(SS_READY, Transact(h1));

    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_EQ(2, MonitorHas("Reopen COM"));
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ("!", hostsim::Warnings()[0].caption);
    EXPECT_EQ("WriteCom (RequestCommand)", hostsim::Warnings()[0].text);
}

TEST_F(Engine, AWrongFirstCharacterIsRepeatedOnceThenAnError) {
    AnalogModule(0);
    Fault wrong(FaultKind::WrongFirstChar, 1);
    wrong.firstChar = '?';
    ASSERT_EQ(1, bus->InjectFault(1, wrong));
    EXPECT_EQ(SS_READY, Transact(h0));
    EXPECT_EQ(1, MonitorHas("Repeat"));
    EXPECT_EQ(2u, bus->LogCount());
    ScanReset();

    wrong.times = 2;
    ASSERT_EQ(1, bus->InjectFault(1, wrong));
    EXPECT_EQ(SS_ERROR, Transact(h1));
    EXPECT_STREQ(kProblem, ScanErrorText());
    EXPECT_EQ(h1, ScanCurrentEntry());
    EXPECT_EQ(4u, bus->LogCount());
}

TEST_F(Engine, AReplyShorterThanItsParserReadsIsAWrongReply) {
    OpenBus();
    ASSERT_EQ(1, bus->AddModule(1, "6050", 0));
    ASSERT_EQ(1, bus->SetDigitalInputs(1, 0xC3));
    ASSERT_EQ(1, ScanListCreate());
    BYTE image = 0;
    ScanHandle h = ScanAddDiRead(1, 1, &image, 0);
    Fault cut(FaultKind::CutShort, 1);
    cut.length = 4; // "!00C" of "!00C300"
    ASSERT_EQ(1, bus->InjectFault(1, cut));
    EXPECT_EQ(SS_READY, Transact(h));
    EXPECT_EQ(0xC3, image);
    EXPECT_EQ(1, MonitorHas("Repeat"));
}

// A NUL byte inside, after or before the number: the reply is a wrong one,
// asked for once more and then the communication problem; the value before
// the NUL never reaches the cell.
TEST_F(Engine, AReplyWithANulIsAWrongReply) {
    AnalogModule(1);
    const int positions[] = {4, 99, 1};
    for (int at : positions) {
        SCOPED_TRACE(at);
        Fault nul(FaultKind::Inserted, 1);
        nul.length = at;
        ASSERT_EQ(1, bus->InjectFault(1, nul));
        cell0 = 0.0f;
        size_t lines = bus->LogCount();
        EXPECT_EQ(SS_READY, Transact(h0));
        EXPECT_FLOAT_EQ(1.0f, cell0);
        EXPECT_EQ(lines + 2, bus->LogCount()) << "asked once more";
        ScanReset();

        nul.times = 2;
        ASSERT_EQ(1, bus->InjectFault(1, nul));
        cell1 = 0.0f;
        EXPECT_EQ(SS_ERROR, Transact(h1));
        EXPECT_STREQ(kProblem, ScanErrorText());
        EXPECT_FLOAT_EQ(0.0f, cell1);
        ScanReset();
    }
}

TEST_F(Engine, AChecksumErrorFailsAtOnce) {
    AnalogModule(1);
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::BadChecksum)));
    EXPECT_EQ(SS_ERROR, Transact(h0));
    EXPECT_STREQ(kChecksum, ScanErrorText());
    EXPECT_EQ(0, MonitorHas("Repeat"));
    EXPECT_EQ(1u, bus->LogCount());
    EXPECT_FLOAT_EQ(0.0f, cell0);
}

TEST_F(Engine, ALateReplyIsNeverTakenForTheNextRequestsReply) {
    // The module answers channel 0 only after the transaction has timed
    // out, the request and its repeat alike.
    AnalogModule(0);
    Fault late(FaultKind::Late, 2);
    late.delayMs = 4000;
    late.match = "#010";
    ASSERT_EQ(1, bus->InjectFault(1, late));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
    EXPECT_EQ(SS_ERROR, StepAfterTimeOut());
    int waiting = 0;
    double resume = 0;
    MessParam goOn;
    InitMessParam(&goOn);
    goOn.Error_Stop = 0;
    ScanErrorAction(&goOn, &waiting, &resume);
    // Now both replies to channel 0 arrive, late, each in its time on the
    // line; the clock stops as the last is whole at the port.
    ASSERT_EQ(2u, bus->LogCount());
    const int replied = static_cast<int>(ReplyBytes(*bus));
    for (int i = 0; i < 5000 && ComPendingBytes(1) < replied; i++)
        WinapiAdvanceClock(1);
    ASSERT_EQ(replied, ComPendingBytes(1));

    // They came while no request waited: dropped, counted, and the line
    // must then be quiet for its guard before channel 1 is asked.
    ASSERT_EQ(1, ScanBegin(h1, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(1, ScanDroppedLines());
    EXPECT_EQ(1, MonitorHas("Late reply dropped"));
    const unsigned long written = WinapiCommLinesWritten(1);
    const unsigned long long dropped = WinapiClockMicroseconds();
    int state = SS_BUSY;
    for (int i = 0; i < 1000 && state == SS_BUSY && WinapiCommLinesWritten(1) == written; i++)
        state = Step();
    EXPECT_EQ(GuardMs() * 1000ull, WinapiClockMicroseconds() - dropped)
        << "the request went out as the guard ended, nothing into it";
    state = StepUntilDone();
    EXPECT_EQ(SS_READY, state);
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_FLOAT_EQ(0.0f, cell0);
}

// A module that answers twice. On a line where nothing was amiss the first
// answer is taken as soon as it is whole; the copy behind it, which no
// request waited for, is dropped and puts the line under watch: then a
// second answer within the quiet behind a reply makes it a wrong reply,
// repeated once, and twice is a failure with no value kept. The module is
// served from this thread, so its lines come as the engine steps.
TEST_F(Engine, TwoAnswersToOneRequestAreNoReplyOnceTheLineHasShownOne) {
    AnalogModule(0);
    Fault twice(FaultKind::Double, 3);
    twice.delayMs = 3;
    ASSERT_EQ(1, bus->InjectFault(1, twice));
    EXPECT_EQ(SS_READY, Transact(h0));
    EXPECT_FLOAT_EQ(1.0f, cell0);
    ScanReset();
    int dropped = ScanDroppedLines();
    cell0 = 0.0f;
    EXPECT_EQ(SS_ERROR, Transact(h0));
    EXPECT_STREQ(kProblem, ScanErrorText());
    EXPECT_FLOAT_EQ(0.0f, cell0);
    EXPECT_EQ(1, MonitorHas("Repeat"));
    EXPECT_GT(ScanDroppedLines(), dropped) << "the first copy dropped";
    ScanReset();
    // Once it answers once again, its reading is taken.
    EXPECT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1);
}

// A copy of the reply to #010 that begins right after #011 was heard, ahead
// of the module's own answer, is whole first: it is taken as #011's reply,
// but the line shows the answer right behind it before anything of it is
// handed over, and the reply is withdrawn; the reply to #010 before it is
// handed over. On a clean line a reply the port did not give lately is
// handed over at once; one that repeats a recent reply's text is handed
// over once the line has shown the next request's reply, while that
// request goes out as soon as the reply is taken.
TEST_F(Engine, ACopyAheadOfTheAnswerIsWithdrawnBeforeItIsHandedOver) {
    AnalogModule(0);
    ASSERT_EQ(SS_READY, Transact(h0));
    EXPECT_EQ(1, Verdict(ScanLatestReply())) << "a reply the port did not give lately";
    ScanReset();
    ASSERT_EQ(SS_READY, Transact(h0));
    const int again = ScanLatestReply();
    EXPECT_EQ(0, Verdict(again)) << "the same text again: handed over once the line has shown";
    ScanReset();
    ASSERT_EQ(1, ScanBegin(h1, &block));
    const unsigned long written = WinapiCommLinesWritten(1);
    EXPECT_EQ(SS_BUSY, ScanStep());
    EXPECT_EQ(written + 1, WinapiCommLinesWritten(1)) << "the next request goes out at once";
    for (int i = 0; i < 20 && Verdict(again) == 0; i++)
        Step();
    EXPECT_EQ(1, Verdict(again));
    for (int i = 0; i < 2000 && ScanState() == SS_BUSY; i++)
        Step();
    ASSERT_EQ(SS_READY, ScanState());
    EXPECT_FLOAT_EQ(2.0f, cell1);
    ScanReset();
    for (int i = 0; i < 50; i++)
        Step();

    // Each reply doubled, the copy 16 ms after the reply began: 5 + 9
    // characters (14.6 ms) after its request was heard the next request is
    // heard, so the copy begins within two milliseconds after it.
    Fault twice(FaultKind::Double, modsim::kAlways);
    twice.delayMs = 16;
    ASSERT_EQ(1, bus->InjectFault(1, twice));
    cell0 = cell1 = 0.0f;
    ASSERT_EQ(SS_READY, Transact(h0));
    EXPECT_FLOAT_EQ(1.0f, cell0);
    const int first = ScanLatestReply();
    ScanReset();
    ASSERT_EQ(SS_READY, Transact(h1));
    const int copy = ScanLatestReply();
    EXPECT_FLOAT_EQ(1.0f, cell1) << "the copy was whole first";
    EXPECT_EQ(1, Verdict(first)) << "#010's own reply";
    ScanReset();
    for (int i = 0; i < 20 && Verdict(copy) == 0; i++)
        Step();
    EXPECT_EQ(-1, Verdict(copy)) << "the copy is never handed over";
    EXPECT_EQ(1, Verdict(first));
    ModuleRecord other = {};
    EXPECT_EQ(1, ScanRepliesVerdict(&other, first - 1, copy))
        << "another block's values keep theirs";
    EXPECT_EQ(1, MonitorHas("Reply withdrawn"));
}

// While the port owes a line (the module at 2 gave no answer), a line of
// the reply's form comes where a prompt answer would, and the module's own
// answer 40 ms late, well behind the quiet after that line: the line is
// taken, but it may be the line owed. It is handed over only once the next
// request's reply is taken alone; here the late answer comes first, and it
// is never handed over. A reply taken while the port owes a line with
// nothing else behind it is handed over by the next reply, or by the
// line's silence for the guard after a time-out.
TEST_F(Engine, AReplyTakenWhileThePortOwesALineWaitsForWhatFollowsIt) {
    BusyTimeOut = 400;
    AnalogModule(0);
    ASSERT_EQ(1, bus->AddModule(2, "6017", 0));
    float cell2 = 0.0f;
    const ScanHandle h2 = ScanAddAiRead(1, 2, 0, &cell2, 0);
    ASSERT_EQ(SS_READY, Transact(h0));
    ASSERT_FLOAT_EQ(1.0f, cell0);
    const std::string answer = bus->Log().back().reply; // channel 0's reading of 1
    ScanReset();

    Fault quiet(FaultKind::Silence, modsim::kAlways);
    ASSERT_EQ(1, bus->InjectFault(2, quiet));
    ASSERT_EQ(SS_ERROR, Transact(h2));
    EXPECT_STREQ("Blk: Module on COM1 , address 2 doesn't reply.", ScanErrorText());
    ScanReset();

    // Another reading of the reply's form, whole 17 ms after the request
    // came in (begun after it was heard), then the module's own.
    std::string other = answer.substr(0, answer.size() - 1);
    ASSERT_NE(std::string::npos, other.find('1'));
    other[other.find('1')] = '9';
    Fault stray(FaultKind::Stray);
    stray.match = "#010";
    stray.bytes = other;
    stray.delayMs = 17;
    stray.replyDelayMs = 40;
    ASSERT_EQ(1, bus->InjectFault(1, stray));
    cell0 = cell1 = 0.0f;
    ASSERT_EQ(SS_READY, Transact(h0));
    const int taken = ScanLatestReply();
    EXPECT_FLOAT_EQ(9.0f, cell0) << "the line ahead was whole alone long enough to be taken";
    EXPECT_EQ(0, Verdict(taken)) << "held while the port owes a line";
    ScanReset();
    ASSERT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_EQ(-1, Verdict(taken)) << "the module's own answer came behind it";
    ScanReset();

    // Nothing behind the reply: the next reply, taken alone, hands it over;
    // the last one is handed over by the line's silence.
    ASSERT_EQ(SS_READY, Transact(h0));
    const int clean = ScanLatestReply();
    EXPECT_FLOAT_EQ(1.0f, cell0);
    EXPECT_EQ(0, Verdict(clean));
    ScanReset();
    ASSERT_EQ(SS_READY, Transact(h1));
    const int last = ScanLatestReply();
    EXPECT_EQ(1, Verdict(clean));
    EXPECT_EQ(0, Verdict(last));
    ScanReset();
    for (int i = 0; i < 500 && Verdict(last) == 0; i++)
        Step();
    EXPECT_EQ(1, Verdict(last));
}

// Module 2 answers 30 ms after it hears a request. Module 1's reply comes
// again 20 ms after it began, a few milliseconds after module 2's request
// was heard, and module 2 leaves that request unanswered: sooner than module
// 2 answers, a copy of a reply the port gave lately is no answer of module
// 2. It is dropped, the request times out and its repeat is answered; module
// 2's cell never holds module 1's reading. A line the port owes, begun that
// soon, goes the same way.
TEST_F(Engine, ACopySoonerThanASlowModuleAnswersIsNoAnswerOfIt) {
    BusyTimeOut = 400;
    OpenBus();
    ASSERT_EQ(1, bus->AddModule(1, "6017", 0));
    ASSERT_EQ(1, bus->AddModule(2, "6017", 0));
    bus->EditModule(2, [](modsim::Module& m) { m.turnaroundUs = 30000; });
    ASSERT_EQ(1, bus->SetChannel(1, 0, 1.0));
    ASSERT_EQ(1, bus->SetChannel(2, 0, 2.0));
    ASSERT_EQ(1, ScanListCreate());
    float one = 0.0f, two = 0.0f;
    const ScanHandle h1 = ScanAddAiRead(1, 1, 0, &one, 0);
    const ScanHandle h2 = ScanAddAiRead(1, 2, 0, &two, 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(SS_READY, Transact(h2)) << "module 2's answers, " << i;
        ScanReset();
    }
    Fault copy(FaultKind::Double);
    copy.delayMs = 20;
    ASSERT_EQ(1, bus->InjectFault(1, copy));
    Fault silent(FaultKind::Silence);
    ASSERT_EQ(1, bus->InjectFault(2, silent));
    ASSERT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(1.0f, one);
    ScanReset();
    const int dropped = ScanDroppedLines();
    two = 0.0f;
    ASSERT_EQ(SS_READY, Transact(h2));
    EXPECT_FLOAT_EQ(2.0f, two) << "module 1's reading taken for module 2's";
    EXPECT_EQ(dropped + 1, ScanDroppedLines());
    EXPECT_EQ(1, MonitorHas("Repeat"));
}

// Module 2 answers 30 ms after it hears a request. Once, its last reading
// comes again, whole 16 ms after the request came in, and its own answer not
// within the time-out. Sooner than the module has been answering, the line
// is its own reading: a module whose answers come unevenly soon gives such
// answers, and nothing follows it while the module may still answer, so it
// is the answer, taken without a repeat; the cell holds module 2's reading.
TEST_F(Engine, ASlowModulesOwnCopyAheadOfASilenceIsItsOwnReading) {
    BusyTimeOut = 400;
    OpenBus();
    ASSERT_EQ(1, bus->AddModule(2, "6017", 0));
    bus->EditModule(2, [](modsim::Module& m) { m.turnaroundUs = 30000; });
    ASSERT_EQ(1, bus->SetChannel(2, 0, 2.0));
    ASSERT_EQ(1, ScanListCreate());
    float two = 0.0f;
    const ScanHandle h2 = ScanAddAiRead(1, 2, 0, &two, 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(SS_READY, Transact(h2)) << "module 2's answers, " << i;
        ScanReset();
    }
    Fault copy(FaultKind::Stray, 1); // the reading as it was, then the answer much later
    copy.delayMs = 16;
    copy.replyDelayMs = 5000;
    ASSERT_EQ(1, bus->InjectFault(2, copy));
    const int dropped = ScanDroppedLines();
    two = 0.0f;
    ASSERT_EQ(SS_READY, Transact(h2));
    EXPECT_FLOAT_EQ(2.0f, two);
    EXPECT_EQ(dropped, ScanDroppedLines());
    EXPECT_EQ(0, MonitorHas("Repeat"));
    ScanReset();
    // Then a request left unanswered: its repeat is answered as the module
    // always answers, 30 ms late, while the port owes the first ask's line:
    // that is the answer, never taken for the owed line.
    ASSERT_EQ(1, bus->InjectFault(2, Fault(FaultKind::Silence)));
    ASSERT_EQ(1, bus->SetChannel(2, 0, 3.0));
    ASSERT_EQ(SS_READY, Transact(h2));
    EXPECT_FLOAT_EQ(3.0f, two);
    EXPECT_EQ(1, MonitorHas("Repeat"));
}

// Channel 0's reply comes again 13 ms after it began, while channel 1's
// request is on the line, and channel 1's own answer comes only after the
// reply time-out. The copy began before the request was heard: held as a
// line that came too soon, it is not taken at the time-out, since its text
// is one the port gave lately. The request is asked again and channel 1
// gets its own reading.
TEST_F(Engine, ACopyThatCameTooSoonIsNotTakenAtTheTimeOut) {
    BusyTimeOut = 400;
    AnalogModule(0);
    ASSERT_EQ(SS_READY, Transact(h1));
    ScanReset();
    Fault copy(FaultKind::Double);
    copy.delayMs = 13;
    copy.match = "#010";
    ASSERT_EQ(1, bus->InjectFault(1, copy));
    Fault late(FaultKind::Late);
    late.delayMs = 450;
    late.match = "#011";
    ASSERT_EQ(1, bus->InjectFault(1, late));
    ASSERT_EQ(SS_READY, Transact(h0));
    EXPECT_FLOAT_EQ(1.0f, cell0);
    ScanReset();
    cell1 = 0.0f;
    EXPECT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1) << "channel 0's reading taken for channel 1's";
    EXPECT_EQ(1, MonitorHas("Repeat"));
}

// A write the port refuses takes the path of a time-out: repeated once, then
// the no-reply text; it is shown once for the port, not at every attempt.
TEST_F(Engine, AFailedWriteIsATimeOutShownOncePerPort) {
    AnalogModule(0);
    CloseCom(1); // the port refuses every write now
    for (ScanHandle h : {h0, h1}) {
        ASSERT_EQ(1, ScanBegin(h, &block));
        EXPECT_EQ(SS_ERROR, StepUntilDone());
        EXPECT_STREQ(kNoReply, ScanErrorText());
        ScanReset();
    }
    EXPECT_EQ(2, MonitorHas("Repeat"));
    EXPECT_EQ(0u, bus->LogCount());
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ("!", hostsim::Warnings()[0].caption);
    EXPECT_EQ("WriteCom (RequestCommand)", hostsim::Warnings()[0].text);
    // A write that goes through again ends the silence of the warning.
    ASSERT_EQ(1, OpenCom(1, "Test"));
    EXPECT_EQ(SS_READY, Transact(h0));
    ScanReset();
    CloseCom(1);
    ASSERT_EQ(1, ScanBegin(h1, &block));
    EXPECT_EQ(SS_ERROR, StepUntilDone());
    EXPECT_EQ(2u, hostsim::Warnings().size());
}

// A port that refuses the write (its adapter pulled): the monitor lists no
// line as sent that never went out.
TEST_F(Engine, AWriteThePortRefusedIsNotListedAsSent) {
    AnalogModule(0);
    MonitorStart();
    ASSERT_EQ(1, WinapiLineSetPresent(1, 0));
    ASSERT_EQ(1, ScanBegin(h0, &block));
    EXPECT_EQ(SS_ERROR, StepUntilDone());
    ScanReset();
    for (const std::string& line : enginetest::MonitorLines())
        EXPECT_EQ(std::string::npos, line.find("+ #")) << line;
    EXPECT_GE(enginetest::MonitorHas("Repeat"), 1);
    MonitorStop();
    ASSERT_EQ(1, WinapiLineSetPresent(1, 1));
}

TEST_F(Engine, ALineCutShortOnOnePortIsNotJoinedToAReplyOnAnother) {
    AnalogModule(0);
    modsim::Bus* other = world.Attach(2);
    ASSERT_NE(nullptr, other);
    ASSERT_EQ(1, other->AddModule(1, "6050", 0));
    ASSERT_EQ(1, other->InjectFault(1, Fault(FaultKind::NeverEnded)));
    ComSettings r = enginetest::Row(2);
    ASSERT_EQ(1, PortTableMerge(&r));
    ASSERT_EQ(1, OpenCom(2, "Test"));
    BYTE image = 0;
    ScanHandle h2 = ScanAddDiRead(2, 1, &image, 0);

    // COM2's reply never ends; its bytes are held for COM2.
    ASSERT_EQ(1, ScanBegin(h2, &block));
    EXPECT_EQ(SS_BUSY, ScanStep());
    UntilRepliesWait(*other, 2);
    ASSERT_EQ(1u, other->LogCount());
    ASSERT_EQ(static_cast<int>(ReplyBytes(*other)), ComPendingBytes(2));
    EXPECT_EQ(SS_BUSY, ScanStep());
    ScanReset();
    char reply[COM_REPLY_SIZE];
    // COM1 answers whole and clean.
    ASSERT_EQ(1, WriteCom(1, "#010", 0));
    EXPECT_EQ(COM_OK, ReadWhole(1, reply, sizeof reply));
    EXPECT_STREQ(">+01.000", reply);
    CloseCom(2);
}

// The bytes of a line cut short that the port held when it was closed are
// gone with it: the first reply after it is opened again comes whole and
// alone, not behind them.
TEST_F(Engine, ALineCutShortIsNotJoinedToTheFirstReplyAfterThePortIsOpenedAgain) {
    OpenBus();
    ASSERT_EQ(1, bus->AddModule(1, "6050", 0));
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::NeverEnded)));
    char reply[COM_REPLY_SIZE];
    ASSERT_EQ(1, WriteCom(1, "$016", 0));
    UntilRepliesWait(*bus, 1);
    ASSERT_EQ(1u, bus->LogCount());
    ASSERT_EQ(static_cast<int>(ReplyBytes(*bus)), ComPendingBytes(1));
    EXPECT_EQ(COM_INCOMPLETE, ReadCom(1, reply, sizeof reply, 0));
    CloseCom(1);
    ASSERT_EQ(1, OpenCom(1, "Test"));
    ASSERT_EQ(1, WriteCom(1, "$016", 0));
    EXPECT_EQ(COM_OK, ReadWhole(1, reply, sizeof reply));
    ASSERT_EQ(2u, bus->LogCount());
    const std::string whole = bus->Log()[1].reply;
    EXPECT_EQ(whole.substr(0, whole.size() - 1), reply);
}

// The faults of a reply, each as the module gives it and when, against the
// request for channel 1 (reading 2.0), on the manual clock by which the
// module's lines take their time on the wire. A late line is one of the
// request for channel 0 let time out before. Verdicts: the reply is taken;
// it is a wrong reply, asked for once more and then taken from the repeat;
// or a line that is no answer to the request is dropped as late and the
// request's own reply taken.
enum Verdict { TAKEN, WRONG_REPLY, LATE_DROPPED };

struct ReplyCase {
    const char* name;
    int lateMs;     // channel 0's request times out first, its reply this late; 0: none
    FaultKind kind; // the fault of channel 1's reply
    int delayMs;
    int length;
    const char* bytes;
    Verdict verdict;
    int repeats; // requests of channel 1 sent once more
};

TEST_F(Engine, EveryReplyFaultHasItsVerdict) {
    const int kTimeOutMs = 400;                // its line guard: 100 ms
    const FaultKind kNone = FaultKind::Unplug; // no fault on channel 1
    const ReplyCase cases[] = {
        {"ItsOwnReply", 0, kNone, 0, 0, nullptr, TAKEN, 0},
        // Late by more than the time-out and its guard, after channel 1's
        // own reply: dropped when the next request is due.
        {"LateByMoreThanTheGuard", 650, kNone, 0, 0, nullptr, TAKEN, 0},
        // Late, alone in the wait of a request that gets no reply at first:
        // not its reply, for the port owes a line and this one began long
        // after a module answers. The request's repeat is answered.
        {"LateAloneInASilentWait", 600, FaultKind::Silence, 0, 0, nullptr, LATE_DROPPED, 1},
        // A line of another module, whole 1 ms after the request came in,
        // while the request was still on the wire.
        {"ALineDuringTheRequest", 0, FaultKind::Stray, 1, 0, ">+09.999", LATE_DROPPED, 0},
        {"ASecondLineBehindTheReply", 0, FaultKind::Double, 1, 0, nullptr, WRONG_REPLY, 1},
        {"ACutValue", 0, FaultKind::CutShort, 0, 5, nullptr, WRONG_REPLY, 1},
        {"AValueTooMany", 0, FaultKind::Inserted, 0, 99, "+09.999", WRONG_REPLY, 1},
        {"EveryChannelToAOneChannelRead", 0, FaultKind::AllChannels, 0, 0, nullptr, WRONG_REPLY, 1},
    };
    BusyTimeOut = kTimeOutMs;
    AnalogModule(0);
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lateMs > 0) {
            Fault late(FaultKind::Late, 1);
            late.delayMs = c.lateMs;
            late.match = "#010";
            ASSERT_EQ(1, bus->InjectFault(1, late));
            ASSERT_EQ(1, ScanBeginRetry(h0, &block));
            ASSERT_EQ(SS_ERROR, StepUntilDone()) << "channel 0 times out";
            ScanReset();
        }
        MonitorClear();
        int dropped = ScanDroppedLines();
        if (c.kind != kNone) {
            Fault f(c.kind, 1);
            f.delayMs = c.delayMs;
            f.length = c.length;
            f.bytes = c.bytes ? c.bytes : "";
            f.match = "#011";
            ASSERT_EQ(1, bus->InjectFault(1, f));
        }
        cell1 = 0.0f;
        ASSERT_EQ(1, ScanBegin(h1, &block));
        EXPECT_EQ(SS_READY, StepUntilDone());
        EXPECT_FLOAT_EQ(2.0f, cell1) << "channel 1's own reading";
        EXPECT_EQ(c.repeats, MonitorHas("Repeat"));
        if (c.verdict != WRONG_REPLY) {
            // (The rest of a wrong reply's line is dropped before its repeat.)
            EXPECT_EQ(dropped + (c.verdict == LATE_DROPPED), ScanDroppedLines())
                << "dropped as late";
        }
        ScanReset();
        // Whatever is left comes while no request waits, and is dropped
        // before the next request, which reads its own channel.
        WinapiAdvanceClock(static_cast<DWORD>(c.lateMs + kTimeOutMs));
        cell0 = 0.0f;
        EXPECT_EQ(SS_READY, Transact(h0));
        EXPECT_FLOAT_EQ(1.0f, cell0);
        ScanReset();
        if (c.lateMs > 0 && c.verdict == TAKEN) {
            EXPECT_EQ(dropped + 1, ScanDroppedLines()) << "the late line dropped at last";
        }
    }
}

// The line a module owes after its request timed out, and the replies of
// the others meanwhile. Module 1's reading of channel 3 comes twice the
// time-out late, to the request and to its repeat; module 2 then answers
// its first request 30 ms after hearing it (slower than a module answers,
// as a loaded port or adapter may hand it on) and its later ones at once.
// Module 2's readings are all its own: its slow reply is not taken for the
// line module 1 owes, and module 1's late lines, when they come, are never
// taken for module 2's reply.
TEST_F(Engine, ALateLineIsNeverAnotherModulesReplyNorASlowReplyTheLateLine) {
    BusyTimeOut = 400;
    TwoModules();
    ASSERT_EQ(1, bus->SetChannel(1, 3, 4.0));
    ASSERT_EQ(1, bus->SetChannel(2, 0, 2.0));
    float late = 0.0f, other = 0.0f;
    ScanHandle h13 = ScanAddAiRead(1, 1, 3, &late, 0);
    ScanHandle h20 = ScanAddAiRead(1, 2, 0, &other, 0);
    // The late lines land anywhere in module 2's transactions, a
    // millisecond further on each time: while no request waits, while one
    // is on the line, beside a reply and right behind it.
    for (int delayMs = 800; delayMs < 830; delayMs++) {
        SCOPED_TRACE(delayMs);
        bus->ClearLog();
        const int dropped = ScanDroppedLines();
        Fault lateLines(FaultKind::Late, 2);
        lateLines.delayMs = delayMs;
        ASSERT_EQ(1, bus->InjectFault(1, lateLines));
        EXPECT_EQ(SS_ERROR, Transact(h13));
        EXPECT_STREQ(kNoReply, ScanErrorText());
        ScanReset();
        Fault slow(FaultKind::Late, 1);
        slow.delayMs = 30;
        ASSERT_EQ(1, bus->InjectFault(2, slow));
        const FineTime until = FineNow() + 1500 * FINE_PER_MS;
        int transactions = 0;
        while (FineNow() < until) {
            other = 0.0f;
            ASSERT_EQ(SS_READY, Transact(h20)) << "transaction " << transactions;
            EXPECT_FLOAT_EQ(2.0f, other) << "transaction " << transactions;
            ScanReset();
            transactions++;
        }
        EXPECT_FLOAT_EQ(0.0f, late);
        size_t lateSent = 0;
        for (const modsim::LogEntry& e : bus->Log())
            lateSent += e.fault == "late" && e.address == 1;
        EXPECT_EQ(2u, lateSent);
        EXPECT_GE(ScanDroppedLines(), dropped + 2) << "both late lines came and were dropped";
        // Nothing is owed any more when the next round begins.
        WinapiAdvanceClock(4 * 400 + 100);
    }
}

// A module that has not been answering is tried again while another owes a
// line: module 1's reading comes 600 ms late (its repeat is answered), and
// arrives alone while the retry of the silent module 2 waits. It is not
// module 2's reading: the retry fails and keeps its cell.
TEST_F(Engine, ALateLineIsNotTheReplyOfASilentModulesRetry) {
    BusyTimeOut = 400;
    TwoModules();
    ASSERT_EQ(1, bus->SetChannel(1, 0, 1.0));
    float first = 0.0f, silent = -5.0f;
    ScanHandle h10 = ScanAddAiRead(1, 1, 0, &first, 0);
    ScanHandle h20 = ScanAddAiRead(1, 2, 0, &silent, 0);
    Fault late(FaultKind::Late, 1);
    late.delayMs = 600;
    ASSERT_EQ(1, bus->InjectFault(1, late));
    ASSERT_EQ(1, bus->InjectFault(2, Fault(FaultKind::Silence, modsim::kAlways)));
    EXPECT_EQ(SS_READY, Transact(h10)) << "the repeat answered";
    EXPECT_FLOAT_EQ(1.0f, first);
    ScanReset();
    int dropped = ScanDroppedLines();
    ASSERT_EQ(1, ScanBeginRetry(h20, &block));
    EXPECT_EQ(SS_ERROR, StepUntilDone());
    EXPECT_STREQ("Blk: Module on COM1 , address 2 doesn't reply.", ScanErrorText());
    EXPECT_FLOAT_EQ(-5.0f, silent);
    EXPECT_EQ(dropped + 1, ScanDroppedLines()) << "the late line came in the retry's wait";
}

// A link faster than its rate (a virtual null-modem pair, a USB device): its
// replies come sooner than 9600 baud allows, so their times cannot tell
// where they began. The first such reply, alone until its time-out, is
// taken then; the second shows the link fast, noted once, and from then on
// every reply is taken as soon as it is whole. What does not depend on time
// stays: a second line behind a reply makes it a wrong reply.
TEST_F(Engine, ALinkFasterThanItsRateIsServedAndNotedOnce) {
    BusyTimeOut = 400;
    bus->SetWireTime(0);
    AnalogModule(0);
    const FineTime timeout = BusyTimeOut * FINE_PER_MS;
    FineTime began = FineNow();
    EXPECT_EQ(SS_READY, Transact(h0));
    EXPECT_FLOAT_EQ(1.0f, cell0);
    EXPECT_EQ(timeout + FINE_PER_MS, FineNow() - began)
        << "the first taken at the first step past its time-out";
    ScanReset();
    EXPECT_EQ(0, ComLinkFast(1));
    began = FineNow();
    EXPECT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_LT(FineNow() - began, timeout / 4) << "the second once it shows the link fast";
    ScanReset();
    EXPECT_EQ(1, ComLinkFast(1));
    for (int i = 0; i < 3; i++) {
        cell0 = 0.0f;
        began = FineNow();
        EXPECT_EQ(SS_READY, Transact(h0));
        EXPECT_FLOAT_EQ(1.0f, cell0);
        EXPECT_LT(FineNow() - began, timeout / 4);
        ScanReset();
    }
    EXPECT_EQ(1, MonitorHas("COM1 faster than rate"));
    EXPECT_EQ(0, MonitorHas("Repeat"));
    Fault stray(FaultKind::Stray, 1);
    stray.delayMs = 1;
    stray.bytes = ">+09.999";
    ASSERT_EQ(1, bus->InjectFault(1, stray));
    cell1 = 0.0f;
    EXPECT_EQ(SS_READY, Transact(h1));
    EXPECT_FLOAT_EQ(2.0f, cell1);
    EXPECT_EQ(1, MonitorHas("Repeat")) << "two lines to one request";
}

// After a wrong reply that came whole, the repeat waits only as long as a
// line right behind it could still show; after a time-out or a checksum
// error the line keeps its guard (a quarter of the reply time-out), for a
// reply behind its time-out to show up.
TEST_F(Engine, OnlyATimeOutOrABrokenLineHoldsTheLineForItsGuard) {
    struct Case {
        const char* name;
        FaultKind kind;
        int length;
        int checksum;
        bool guarded;
    } cases[] = {
        {"ACutReply", FaultKind::CutShort, 5, 0, false},
        {"EveryChannel", FaultKind::AllChannels, 0, 0, false},
        {"AWrongFirstCharacter", FaultKind::WrongFirstChar, 0, 0, false},
        {"ACheckSumError", FaultKind::BadChecksum, 0, 1, true},
        {"ATimeOut", FaultKind::Silence, 0, 0, true},
    };
    AnalogModule(0);
    // The same requests to the module using checksums.
    ScanHandle plain0 = h0, plain1 = h1;
    ScanHandle summed0 = ScanAddAiRead(1, 1, 0, &cell0, 1);
    ScanHandle summed1 = ScanAddAiRead(1, 1, 1, &cell1, 1);
    const FineTime guard = ScanLineGuard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, bus->SetChecksum(1, c.checksum));
        h0 = c.checksum ? summed0 : plain0;
        h1 = c.checksum ? summed1 : plain1;
        Fault f(c.kind, 1);
        f.length = c.length;
        ASSERT_EQ(1, bus->InjectFault(1, f));
        // The time from the fault to the next request on the line.
        unsigned long written = WinapiCommLinesWritten(1);
        ASSERT_EQ(1, ScanBegin(h1, &block));
        int state = ScanStep();
        FineTime faultAt = 0;
        for (int i = 0; i < 3000 && WinapiCommLinesWritten(1) < written + 2; i++) {
            if (state == SS_ERROR) {
                ScanReset();
                ASSERT_EQ(1, ScanBegin(h0, &block));
            }
            if (!faultAt && (state == SS_ERROR || MonitorHas("Repeat") > 0)) faultAt = FineNow();
            state = Step();
        }
        ASSERT_GT(faultAt, 0);
        FineTime held = FineNow() - faultAt;
        if (c.guarded) {
            EXPECT_EQ(guard, held) << "the repeat goes out as the guard ends";
        } else {
            EXPECT_LT(held, guard / 4);
        }
        if (state == SS_BUSY) state = StepUntilDone();
        EXPECT_EQ(SS_READY, state);
        ScanReset();
        MonitorClear();
    }
}

// Every kind whose reply names the module: a reply from another address is
// a wrong reply, asked for once more, then the communication problem; the
// cell keeps what it had.
struct AddressCase {
    int* family;
    const char* model;
    int kind;
    int param;
    float value; // what a write sends; reads start from 0
};

TEST_F(Engine, AReplyFromAnotherAddressIsAWrongReplyOfEveryKindThatNamesItsModule) {
    const AddressCase cases[] = {
        {&FAMILY_TELV, "6011", SCAN_DIO_READ, -1, 0},
        {&FAMILY_TELV, "6011", SCAN_EVENT_READ, -1, 0},
        {&FAMILY_TELV, "6014", SCAN_EVENT_READ_6014, -1, 0},
        {&FAMILY_TELV, "6016", SCAN_EVENT_READ_6016, -1, 0},
        {&FAMILY_TELV, "6080", SCAN_DI_READ_6080, -1, 0},
        {&FAMILY_TELV, "6005", SCAN_DI_READ_6005I, -1, 0},
        {&FAMILY_TELV, "6024", SCAN_DI_READ_6024DI, -1, 0},
        {&FAMILY_TELV, "6016", SCAN_EXCITATION_WRITE_6016, -1, 5.0f},
        {&FAMILY_TELV, "6016", SCAN_DO1_WRITE_6016, -1, 0},
        {&FAMILY_TELV, "6014", SCAN_DO0_WRITE, -1, 0},
        {&FAMILY_XX01, "6024", SCAN_AO_WRITE_6024, 0, 1.0f},
    };
    BusyTimeOut = 400;
    OpenBus();
    ASSERT_EQ(1, ScanListCreate());
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " kind " + std::to_string(c.kind));
        serialtest::SelectFamily(c.family);
        ASSERT_EQ(1, bus->AddModule(1, c.model, 0));
        union {
            float f;
            BYTE b[4];
        } cell;
        cell.f = c.value;
        ScanHandle h = ScanListAdd(c.kind, 1, 1, c.param, &cell, 0);
        ASSERT_EQ(1, ScanBegin(h, &block));
        EXPECT_EQ(SS_READY, StepUntilDone()) << "answered as asked";
        ScanReset();
        const float before = cell.f;
        ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::OtherAddress, 2)));
        ASSERT_EQ(1, ScanBegin(h, &block));
        EXPECT_EQ(SS_ERROR, StepUntilDone());
        EXPECT_STREQ(kProblem, ScanErrorText());
        EXPECT_EQ(before, cell.f) << "nothing of a wrong reply is kept";
        EXPECT_EQ(0u, bus->PendingFaults(1));
        ScanReset();
        WinapiAdvanceClock(GuardMs());
    }
    serialtest::SelectFamily(&FAMILY_TELV);
}

struct PolicyCase {
    int stop, setVar, varNr, waitMin;
    int stopCalls;
    std::string globalString3;
    int waiting;
    double resume;
    const char* note;
};

TEST_F(Engine, EveryBranchOfTheErrorPolicy) {
    AnalogModule(0);
    const PolicyCase cases[] = {
        {1, 1, 3, 2, 1, "", 0, -1, nullptr},             // stop: nothing else
        {0, 1, 3, 2, 0, kNoReply, 1, 130.0, "Waiting!"}, // string 3, wait 2 min
        {0, 0, 3, 2, 0, "", 1, 130.0, "Waiting!"},       // wait without the string
        {0, 1, 3, 0, 0, kNoReply, 0, -1, "Continue!"},   // string, retry at once
        {0, 0, 3, 0, 0, "", 0, -1, "Continue!"},         // retry at once
    };
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::Silence, modsim::kAlways)));
    for (const PolicyCase& c : cases) {
        hostsim::Start();
        MonitorClear();
        hostsim::StartExperimentClock();
        WinapiAdvanceClock(10000); // experiment time 10 s
        ASSERT_EQ(1, ScanBegin(h0, &block));
        EXPECT_EQ(SS_BUSY, ScanStep());
        EXPECT_EQ(SS_BUSY, StepAfterTimeOut());
        ASSERT_EQ(SS_ERROR, StepAfterTimeOut());
        // The error came two time-outs and the repeat's guard later; the
        // resume time counts from then.
        double now = 10.0 + 2 * (BusyTimeOut + 1) / 1000.0 + GuardMs() / 1000.0;
        MessParam p;
        InitMessParam(&p);
        p.Error_Stop = c.stop;
        p.Error_Set_Var = c.setVar;
        p.Error_Var_Nr = c.varNr;
        p.Error_Wait_Min = c.waitMin;
        int waiting = 0;
        double resume = -1;
        ScanErrorAction(&p, &waiting, &resume);
        EXPECT_EQ(c.stopCalls, hostsim::StopExperimentCalls());
        EXPECT_EQ(c.globalString3, hostsim::GlobalString(3));
        EXPECT_EQ(c.waiting, waiting);
        if (c.resume < 0) {
            EXPECT_EQ(-1.0, resume);
        } else {
            EXPECT_NEAR(now + 120.0, resume, 1e-6);
        }
        if (c.note) {
            EXPECT_EQ(1, MonitorHas(c.note)) << c.note;
        }
        if (c.stop) {
            ASSERT_EQ(1u, hostsim::Warnings().size());
            EXPECT_EQ("Error", hostsim::Warnings()[0].caption);
            EXPECT_EQ(kNoReply, hostsim::Warnings()[0].text);
        } else {
            EXPECT_TRUE(hostsim::Warnings().empty());
        }
        EXPECT_EQ(SS_IDLE, ScanState());
        EXPECT_EQ(-1, ScanCurrentEntry());
    }
}

// The turn of the processing procedures, reduced to the engine: the block at
// the cursor begins its request, steps it, takes the value and passes on.
int Turn(ModuleRecord* self, ScanHandle handle, int* delivered) {
    if (ModuleTableCurrent() != self) return 0;
    int state = ScanStep();
    if (state == SS_IDLE) {
        if (ScanBegin(handle, self) == 1) state = ScanStep();
    }
    if (state == SS_READY) {
        (*delivered)++;
        ScanReset();
        ModuleTableNext();
    }
    return 1;
}

TEST_F(Engine, TheRoundRobinGivesEveryBlockItsTurnInTableOrder) {
    OpenBus();
    ModuleRecord blocks[3] = {};
    MessParam settings[3];
    float cells[3] = {};
    ScanHandle handles[3];
    ASSERT_EQ(1, ScanListCreate());
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(1, bus->AddModule(i + 1, "6017", 0));
        bus->SetChannel(i + 1, 0, 10.0 * (i + 1));
        InitMessParam(&settings[i]);
        ASSERT_EQ(1, ModuleTableAdd(&blocks[i], &settings[i], 6017));
        handles[i] = ScanAddAiRead(1, i + 1, 0, &cells[i], 0);
    }
    ModuleTableResetCursor();
    int delivered[3] = {};
    for (int cycle = 0; cycle < 20000 && delivered[0] < 2; cycle++) {
        int any = 0;
        for (int i = 0; i < 3 && delivered[0] < 2; i++)
            any |= Turn(&blocks[i], handles[i], &delivered[i]);
        EXPECT_EQ(1, any);
        WinapiAdvanceClockMicroseconds(100);
    }
    EXPECT_EQ(2, delivered[0]);
    EXPECT_EQ(1, delivered[1]);
    EXPECT_EQ(1, delivered[2]);
    EXPECT_FLOAT_EQ(10.0f, cells[0]);
    EXPECT_FLOAT_EQ(20.0f, cells[1]);
    EXPECT_FLOAT_EQ(30.0f, cells[2]);
    std::vector<std::string> wire = Wire();
    std::vector<std::string> expected = {"#010", "#020", "#030", "#010"};
    EXPECT_EQ(expected, wire);
}

} // namespace
