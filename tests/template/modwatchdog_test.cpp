// The set-up sequences of the modules' own output watchdogs, against a
// simulated digital output module on COM1's in-process line, on the manual
// clock: the exact command lines of both
// module series, the keep-alive armed when the watchdog is on, and a wrong
// reply that ends the sequence and stops the experiment.
#include "frame/modwatchdog.h"
#include "serial/watchdog.h"
#include "template_fixture.h"

namespace {

using TemplateTest = templatetest::TemplateLineTest;

// The type descriptor handed to every watchdog call below; only its identity and notes are taken
// from the thermocouple descriptor.
constexpr TemplateType kType = ND6018_Descriptor({.type = "WD", .restartNote = "Restart WD"});

class ModuleWatchdog : public TemplateTest {
  protected:
    // Each test starts with an empty watchdog table, so the checks of WatchdogTable[0].Interval
    // see only what the test's own call armed, and with COM1 open under the name "WD".
    void SetUp() override {
        TemplateTest::SetUp();
        WatchdogReset();
        block = NewBlock();
        ASSERT_NE(nullptr, block);
        ASSERT_EQ(1, OpenCom(1, "WD"));
    }
    // The port is closed before the table is reset, in the reverse order of SetUp.
    void TearDown() override {
        CloseCom(1);
        WatchdogReset();
        TemplateTest::TearDown();
    }
    // A zeroed MessParam with only the two watchdog fields set, so no other setting of the block
    // steers the sequence.
    static MessParam Watch(int on, int seconds) {
        MessParam m;
        memset(&m, 0, sizeof m);
        m.Watchdog_On = on;
        m.Watchdog_Time = seconds;
        return m;
    }
    // The command lines the bus heard, in the order sent; replies are not included.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const modsim::LogEntry& e : bus->Log())
            out.push_back(e.line);
        return out;
    }
    hostsim::Block* block = nullptr;
};

// The code is the whole number of units in the seconds, clamped to 1..255: 2 s in 53 ms units is
// 2000 / 53 = 37.7, so 37; 30 s in 100 ms units would be 300, so 255; zero and negative times give
// 1.
TEST(WatchdogTimeoutCode, IsWholeUnitsLimitedToOneByte) {
    struct Case {
        int seconds, unitMs, code;
    } cases[] = {{2, 53, 37},    {2, 100, 20},  {13, 100, 130}, {6, 53, 113},
                 {30, 100, 255}, {13, 50, 255}, {0, 100, 1},    {-3, 100, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, WatchdogTimeoutCode(c.seconds, c.unitMs))
            << c.seconds << " s in " << c.unitMs << " ms";
}

// The timeout in the last command is the code in hex: 2 s at 53 ms gives 37, "25"; at 100 ms gives
// 20, "14". With the watchdog off, the time base is never asked.
TEST_F(ModuleWatchdog, TheSixThousandSeriesAsksItsTimeBaseAndArmsThePort) {
    struct Case {
        // Firmware "A1.0" of the 6050 gives '1' as fifth character, from
        // two replies that agree.
        const char* model;
        int on;
        std::vector<std::string> lines;
    } cases[] = {
        {"6050", 1, {"$01F", "$01F", "~012125FF"}},
        {"7050", 1, {"$01F", "$01F", "~012114FF"}}, // firmware "A2.0": units of 100 ms
        {"6050", 0, {"~01200000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.on ? " on" : " off"));
        // A fresh module of the case's model each pass, with the log cleared and the table reset,
        // so each case is checked alone.
        bus->RemoveModule(1);
        ASSERT_EQ(1, bus->AddModule(1, c.model, 0));
        bus->ClearLog();
        WatchdogReset();
        MessParam watch = Watch(c.on, 2);
        EXPECT_EQ(1, ModuleWatchdog6000(&kType, &block->record, 0, 1, &watch, "FF", 0, "0000", 0));
        EXPECT_EQ(c.lines, Lines());
        EXPECT_EQ(c.on != 0, WatchdogTable[0].Interval > 0.0);
    }
    EXPECT_EQ(0, hostsim::StopExperimentCalls());
}

// With 13 s in 100 ms units the code is 130, "82" in the timeout command; off writes "000". The
// clear step comes first only with WATCHDOG7_CLEAR_FIRST, and WATCHDOG7_TIMEOUT_FIRST moves the
// timeout before the safe-value steps.
TEST_F(ModuleWatchdog, TheSevenThousandSeriesInBothOrders) {
    ASSERT_EQ(1, bus->AddModule(1, "7050", 0));
    WatchdogStep safe[2];
    ASSERT_EQ(1, WatchdogStepFormat(&safe[0], REPLY_ACK_OUTPUT, 0, "#%02X00%02X", 1, 0x05));
    ASSERT_EQ(1, WatchdogStepFormat(&safe[1], REPLY_ACK, 0, "~%02X5S", 1));
    struct Case {
        int flags, on;
        std::vector<std::string> lines;
    } cases[] = {
        {WATCHDOG7_CLEAR_FIRST, 1, {"~011", "#010005", "~015S", "~013182"}},
        {WATCHDOG7_CLEAR_FIRST | WATCHDOG7_TIMEOUT_FIRST,
         1,
         {"~011", "~013182", "#010005", "~015S"}},
        {WATCHDOG7_CLEAR_FIRST, 0, {"~011", "~013000"}},
        {0, 1, {"#010005", "~015S", "~013182"}},
        {0, 0, {"~013000"}},
    };
    for (const Case& c : cases) {
        // A number that tells the cases apart in the failure trace: flags times ten plus the on
        // switch.
        SCOPED_TRACE(c.flags * 10 + c.on);
        bus->ClearLog();
        WatchdogReset();
        MessParam watch = Watch(c.on, 13);
        EXPECT_EQ(1,
                  ModuleWatchdog7000(&kType, &block->record, 0, 1, &watch, c.flags, safe, 2, 10));
        EXPECT_EQ(c.lines, Lines());
        EXPECT_EQ(c.on != 0, WatchdogTable[0].Interval > 0.0);
    }
}

// The failing step is sent twice and then the sequence ends: the second safe step is never sent,
// the experiment is stopped once and one warning is shown.
TEST_F(ModuleWatchdog, AWrongReplyEndsTheSequenceAndStopsTheExperiment) {
    // An analog input module knows no output byte: "?01" to the safe value,
    // asked once more.
    ASSERT_EQ(1, bus->AddModule(1, "6018", 0));
    WatchdogStep safe[2];
    ASSERT_EQ(1, WatchdogStepFormat(&safe[0], REPLY_ACK_OUTPUT, 0, "#%02X00%02X", 1, 0xFF));
    ASSERT_EQ(1, WatchdogStepFormat(&safe[1], REPLY_ACK, 0, "~%02X5S", 1));
    MessParam watch = Watch(1, 6);
    EXPECT_EQ(0, ModuleWatchdog7000(&kType, &block->record, 0, 1, &watch, WATCHDOG7_CLEAR_FIRST,
                                    safe, 2, 0));
    EXPECT_EQ((std::vector<std::string>{"~011", "#0100FF", "#0100FF"}), Lines());
    EXPECT_EQ(1, hostsim::StopExperimentCalls());
    ASSERT_NE(nullptr, LastWarning());
    EXPECT_EQ("Communication problem with this module occured.", LastWarning()->text);
}

// WatchdogStepFormat returns 0 for a command of 60 characters or more after the address, and a
// sequence holding that step sends nothing at all yet still stops the experiment.
TEST_F(ModuleWatchdog, ACommandThatDoesNotFitIsNeverSent) {
    ASSERT_EQ(1, bus->AddModule(1, "7050", 0));
    WatchdogStep step;
    EXPECT_EQ(0, WatchdogStepFormat(&step, REPLY_ACK_OUTPUT, 0, "#%02X%s", 1,
                                    std::string(60, '7').c_str()));
    MessParam watch = Watch(1, 6);
    EXPECT_EQ(0, ModuleWatchdog7000(&kType, &block->record, 0, 1, &watch, 0, &step, 1, 0));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(1, hostsim::StopExperimentCalls());
}

} // namespace
