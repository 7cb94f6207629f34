// The blocking query against simulated modules on COM1's in-process line, on
// the manual clock: a good reply, a silent module, a reply cut short or never
// ended, a bad checksum, a reply longer than the buffer, and what the buffer
// holds on each path. The query sleeps while it waits, and a sleep moves the
// clock: the module hears the command and answers as its characters take
// their time on the line.
#include "../common/line_world.h"
#include "modsim.h"
#include "serial_fixture.h"
#include "serial/engine.h"
#include "serial/scan.h"
#include "serial/startquery.h"

namespace {

using modsim::Fault;
using modsim::FaultKind;
using serialtest::SerialTest;

class Query : public SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        // The clock starts anew: nothing the engine saw of an earlier test's
        // line is of this one.
        ScanEngineReset();
        WinapiUseManualClock(100000);
        bus = world.Attach(1);
        ASSERT_NE(nullptr, bus);
        ASSERT_EQ(1, bus->AddModule(1, "6017", 1));
        ASSERT_EQ(1, bus->AddModule(2, "6050", 0));
        ComSettings r = serialtest::Row(1);
        ASSERT_EQ(1, PortTableMerge(&r));
        ASSERT_EQ(1, OpenCom(1, "Test"));
    }
    void TearDown() override {
        CloseCom(1);
        world.Detach();
        ScanEngineReset();
        SerialTest::TearDown();
    }
    int Ask(const char* command, int checksum, int maxlen = 20) {
        snprintf(buffer, sizeof buffer, "%s", command);
        return QueryCom(1, buffer, maxlen, checksum, 0);
    }
    telviotest::LineWorld world;
    modsim::Bus* bus = nullptr;
    char buffer[400];
};

TEST_F(Query, AGoodReply) {
    EXPECT_EQ(COM_OK, Ask("$01M", 1));
    EXPECT_STREQ("!016017", buffer);
    EXPECT_EQ(COM_OK, Ask("$02M", 0));
    EXPECT_STREQ("!026050", buffer);
    ASSERT_EQ(2u, bus->LogCount());
    EXPECT_EQ("$01MD2", bus->Log()[0].line);
}

TEST_F(Query, ASilentModuleTimesOutAfter2000Ms) {
    const DWORD start = GetTickCount();
    EXPECT_EQ(COM_TIMEOUT, Ask("$05M", 1));
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 2000u);
    EXPECT_LE(waited, 2001u) << "over within the millisecond after the time-out";
    // The buffer never passes the command off as a reply.
    EXPECT_STREQ("", buffer);
}

TEST_F(Query, TheTimeOutEndsAcrossATickWrap) {
    WinapiAdvanceClock(0xFFFFFFFFu - 700u - GetTickCount());
    ASSERT_EQ(0xFFFFFFFFu - 700u, GetTickCount());
    EXPECT_EQ(COM_TIMEOUT, Ask("$05M", 1));
    DWORD waited = GetTickCount() - (0xFFFFFFFFu - 700u);
    EXPECT_GE(waited, 2000u);
    EXPECT_LE(waited, 2001u) << "over within the millisecond after the time-out";
}

TEST_F(Query, ABadChecksum) {
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::BadChecksum)));
    EXPECT_EQ(COM_CHECKSUM, Ask("$01M", 1));
}

TEST_F(Query, AReplyCutShort) {
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::CutShort)));
    EXPECT_EQ(COM_CHECKSUM, Ask("$01M", 1));
    ASSERT_EQ(1, bus->InjectFault(2, Fault(FaultKind::CutShort)));
    EXPECT_EQ(COM_OK, Ask("$02M", 0));
    EXPECT_STREQ("!02", buffer);
}

TEST_F(Query, AWrongFirstCharacterIsTheCallersToJudge) {
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::WrongFirstChar)));
    EXPECT_EQ(COM_OK, Ask("$01M", 1));
    EXPECT_EQ('>', buffer[0]);
}

// A NUL byte inside, after or before the module's number: the reply is
// empty, so no caller takes the text before the NUL for the module's answer.
TEST_F(Query, AReplyWithANulIsNoReply) {
    const int positions[] = {5, 7, 3};
    for (int at : positions) {
        Fault f(FaultKind::Inserted);
        f.length = at;
        for (int checksum : {1, 0}) {
            int address = checksum ? 1 : 2;
            ASSERT_EQ(1, bus->InjectFault(address, f));
            EXPECT_EQ(COM_OK, Ask(checksum ? "$01M" : "$02M", checksum)) << at;
            EXPECT_STREQ("", buffer) << at;
        }
    }
}

TEST_F(Query, ReplyLengthAgainstTheBuffer) {
    // "!026050" is 7 characters: it fits 8 bytes, not 7.
    EXPECT_EQ(COM_OK, Ask("$02M", 0, 8));
    EXPECT_STREQ("!026050", buffer);
    // Too long: what came stays, cut to the buffer.
    EXPECT_EQ(COM_FAILED, Ask("$02M", 0, 7));
    EXPECT_STREQ("!02605", buffer);
}

TEST_F(Query, AnOverlongReplyFails) {
    Fault f(FaultKind::Overlong);
    f.length = 60;
    ASSERT_EQ(1, bus->InjectFault(2, f));
    EXPECT_EQ(COM_FAILED, Ask("$02M", 0, 20));
    EXPECT_STREQ("!026050000000000000", buffer);
}

TEST_F(Query, AnUnconfiguredOrClosedPortSendsNothing) {
    snprintf(buffer, sizeof buffer, "$01M");
    EXPECT_EQ(COM_FAILED, QueryCom(3, buffer, 20, 1, 0));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(0u, bus->LogCount());
}

// A line never ended is no reply: the query times out with nothing in
// the buffer.
TEST_F(Query, AReplyNeverEndedTimesOut) {
    ASSERT_EQ(1, bus->InjectFault(2, Fault(FaultKind::NeverEnded)));
    EXPECT_EQ(COM_TIMEOUT, Ask("$02M", 0));
    EXPECT_STREQ("", buffer);
}

TEST_F(Query, TheProgrammingWaitCountsOnlyInTheFamilyXX01) {
    struct {
        int* flag;
        DWORD waited;
    } cases[] = {{&FAMILY_TELV, 0}, {&FAMILY_XX01, 300}, {&FAMILY_ND, 0}};
    for (const auto& c : cases) {
        serialtest::SelectFamily(c.flag);
        WinapiDialogsReset();
        DWORD start = GetTickCount();
        snprintf(buffer, sizeof buffer, "$02M");
        EXPECT_EQ(COM_OK, QueryCom(1, buffer, 20, 0, 300));
        DWORD waited = GetTickCount() - start;
        if (c.waited) {
            EXPECT_GE(waited, c.waited);
        } else {
            EXPECT_LT(waited, 300u);
        }
        // "Module" / "Programming Module..." shows for the wait, and is gone.
        EXPECT_EQ(c.waited != 0, WinapiDialogFound("DLG_PROGRAMMING") == 1);
    }
}

// The test puts the far end's bytes on COM2's in-process line itself, and
// reads what the driver wrote, on the manual clock.
class QueryRaw : public SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        ScanEngineReset();
        WinapiUseManualClock(1000);
        far = world.Attach(2);
        ASSERT_NE(nullptr, far);
        world.onWritten = [this](int port, const std::string& bytes, unsigned long long, bool) {
            if (port == 2) written += bytes;
        };
        ComSettings r = serialtest::Row(2);
        ASSERT_EQ(1, PortTableMerge(&r));
        ASSERT_EQ(1, OpenCom(2, "Test"));
    }
    void TearDown() override {
        CloseCom(2);
        world.Detach();
        ScanEngineReset();
        SerialTest::TearDown();
    }
    // Bytes whose bits were on the line before: whole at the port now.
    void Send(const std::string& bytes) { far->Talk(bytes, WinapiClockMicroseconds()); }
    telviotest::LineWorld world;
    modsim::Bus* far = nullptr;
    std::string written; // what the driver wrote to COM2
    char buffer[40];
};

// A line queued before the query came for an earlier command: it is dropped
// with the query's write, never returned as its reply.
TEST_F(QueryRaw, ALineQueuedBeforeTheQueryIsNotItsReply) {
    Send("!01\r!02\r>+1.0\rXY");
    snprintf(buffer, sizeof buffer, "$01M");
    EXPECT_EQ(COM_TIMEOUT, QueryCom(2, buffer, 20, 0, 0));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ("$01M\r", written);
    char reply[COM_REPLY_SIZE];
    EXPECT_EQ(COM_INCOMPLETE, ReadCom(2, reply, COM_REPLY_SIZE, 0));
}

} // namespace

// The ask of a query is a transaction of the request engine: a line whose
// head the port dropped as the command went out (it came while no request
// waited) arrives as its tail while the command is still on the line. Where
// it began, before the command was heard, it is no reply, even where its
// tail has the reply's form: the module's own reply that follows is taken.
TEST_F(QueryRaw, TheTailOfALineCutByTheWriteIsNoReply) {
    const int kinds[] = {SCAN_AI_READ};
    ASSERT_EQ(1, ScanQueryBegin(2, "#010", 0, 0, kinds, 1, 0));
    int state = ScanQueryStep();
    for (int i = 0; i < 100 && !ScanQueryWritten(); i++) {
        WinapiAdvanceClock(1);
        state = ScanQueryStep();
    }
    ASSERT_EQ(1, ScanQueryWritten());
    EXPECT_EQ("#010\r", written);
    // At once, while "#010" takes its 5 characters on the line.
    Send(">+099.99\r");
    state = ScanQueryStep();
    EXPECT_EQ(SS_BUSY, state);
    // The module's reply, whole once it has heard the command and the
    // reply's 9 characters have taken their time on the line.
    WinapiAdvanceClock(20);
    Send(">+025.30\r");
    for (int i = 0; i < 100 && state == SS_BUSY; i++) {
        WinapiAdvanceClock(1);
        state = ScanQueryStep();
    }
    EXPECT_EQ(SS_READY, state);
    char reply[COM_REPLY_SIZE];
    int form = -1;
    int twice = 1;
    EXPECT_EQ(COM_OK, ScanQueryEnd(reply, sizeof reply, &form, &twice));
    EXPECT_STREQ(">+025.30", reply);
    EXPECT_EQ(0, form);
    EXPECT_EQ(0, twice);
}
