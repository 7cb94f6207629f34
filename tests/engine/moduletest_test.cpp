// The module test and the probes against simulated modules on COM1's
// in-process line, on the manual clock: a module with
// checksums, one without, a silent one, wrong types, the channel numbers
// from a mask, and warnings by string id.
#include "engine_fixture.h"

#include "frame/moduletest.h"
#include "serial/startquery.h"

#include "resource.h"

namespace {

using modsim::Fault;
using modsim::FaultKind;

const char kOkay6017[] = "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n"
                         "1. Module type 6017.\n2. Module uses checksums";
const char kNoReply[] = "Module does not reply!\n\xB7 Connected ?\n\xB7 Switched On ?";
const char kOkay7018[] = "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n"
                         "1. Module type 7018.";
const char kUnknown[] = "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n"
                        "1. Module type: Unknown.";

class Probe : public enginetest::EngineLineTest {
  protected:
    void SetUp() override {
        EngineLineTest::SetUp();
        OpenBus();
        ASSERT_EQ(1, bus->AddModule(1, "6017", 1));
        // It answers a line without its checksum with "?01" rather than
        // silence, so the probe needs no time-out to find it.
        bus->EditModule(1, [](modsim::Module& m) { m.answerBadChecksum = 1; });
        ASSERT_EQ(1, bus->AddModule(2, "6050", 0));
        ASSERT_EQ(1, bus->AddModule(3, seven050, 0));
    }
    WinapiMessageBoxCall LastBox() {
        WinapiMessageBoxCall call;
        memset(&call, 0, sizeof call);
        WinapiMessageBoxAt(WinapiMessageBoxCount() - 1, &call);
        return call;
    }
    const modsim::Profile seven050 = {"7050", "B1.0", 0x40, 0, 0, nullptr, nullptr};
};

TEST_F(Probe, ChecksumsArePlainOrAbsentOrThereIsNoReply) {
    EXPECT_EQ(PROBE_CHECKSUMS, ProbeChecksum(1, 1)); // "?01" to the plain query
    EXPECT_EQ(PROBE_PLAIN, ProbeChecksum(1, 2));
    // Nobody at address 9: two plain asks without any line, which every
    // module that uses checksums leaves unanswered too, then the checksummed
    // query and its repeat: four time-outs of 2000 ms on the manual clock,
    // the line's guard after each but the last, and nothing more.
    bus->ClearLog();
    StartQueryBegin();
    const DWORD began = GetTickCount();
    EXPECT_EQ(PROBE_NO_REPLY, ProbeChecksum(1, 9));
    // No later than that: each time-out is over within the millisecond
    // after it, and the next ask goes out as the guard ends.
    const DWORD least = 4 * 2000 + 3 * GuardMs();
    EXPECT_GE(GetTickCount() - began, least);
    EXPECT_LE(GetTickCount() - began, least + 4);
    EXPECT_EQ(4u, bus->Log().size());
}

// A module that answers, but with lines too long for any reply or with
// checksums that never fit, is not reported as silent.
TEST_F(Probe, AReplyThatCannotBeReadIsNoSilence) {
    Fault overlong(FaultKind::Overlong, modsim::kAlways);
    overlong.length = 2000; // without end, as far as the probe's buffer goes
    ASSERT_EQ(1, bus->InjectFault(2, overlong));
    EXPECT_EQ(PROBE_UNREADABLE, ProbeChecksum(1, 2));
    ASSERT_EQ(1, bus->ClearFaults(2));
    ASSERT_EQ(1, bus->InjectFault(1, Fault(FaultKind::BadChecksum, modsim::kAlways)));
    EXPECT_EQ(PROBE_UNREADABLE, ProbeChecksum(1, 1));
}

TEST_F(Probe, TheModelNumberComesOnlyFromACleanReply) {
    EXPECT_EQ(6017, ReadModuleName(1, 1, 1));
    EXPECT_EQ(6050, ReadModuleName(1, 2, 0));
    Fault wrong(FaultKind::WrongFirstChar, 0);
    wrong.firstChar = '>';
    const struct {
        const char* what;
        int address, checksum;
        Fault fault;
        int once, always; // what is read with the fault on the first ask, on every ask
    } cases[] = {
        // A wrong checksum: the module answered, but with nothing to read.
        {"a wrong checksum", 1, 1, Fault(FaultKind::BadChecksum, 0), 6017, MODEL_UNSETTLED},
        // A line that is no '!' reply: the module names no model.
        {"a line of another kind", 2, 0, wrong, 6050, 0},
    };
    for (const auto& c : cases) {
        for (int times : {1, modsim::kAlways}) {
            SCOPED_TRACE(std::string(c.what) + (times == 1 ? " once" : " on every ask"));
            Fault f = c.fault;
            f.times = times;
            ASSERT_EQ(1, bus->InjectFault(c.address, f));
            EXPECT_EQ(times == 1 ? c.once : c.always, ReadModuleName(1, c.address, c.checksum));
            ASSERT_EQ(1, bus->ClearFaults(c.address));
        }
    }
}

// The first answer of a module the PC saw late (the PC busy; the reply
// waited in the port) makes no slow module of it: the second ask's prompt
// answer, the same name, settles the name.
TEST_F(Probe, AFirstAnswerSeenLateMakesNoSlowModule) {
    Fault late(FaultKind::Late, 1);
    late.delayMs = 150;
    ASSERT_EQ(1, bus->InjectFault(2, late));
    EXPECT_EQ(6050, ReadModuleName(1, 2, 0));
}

// "$AAM" of the module at address 5, plain: the model number comes from the
// module's name, "!AA" and any printable characters, the number its digits
// begin with, from two replies that agree. A module that names none (it
// refuses the command or answers with a line that is no '!' reply) is a
// module of no known model; one whose reply is cut, of another module or
// another question on every ask, or that leaves the question without any
// line, gives no name to be sure of. The Test button shows the same.
TEST_F(Probe, TheModelNumberComesFromItsWholeReplyAlone) {
    struct Case {
        const char* what;
        const char* model; // "": the module refuses "$AAM"
        FaultKind fault;   // Silence with `faulty` false: none
        bool faulty;       // on every ask
        int length;        // CutShort
        const char* reply; // the reply on the wire
        int read;
        const char* shown; // the beginning of what the Test button shows
    } cases[] = {
        {"the reply as modules give it", "7018", FaultKind::Silence, false, 0, "!057018\r", 7018,
         kOkay7018},
        {"a five-digit model", "87018", FaultKind::Silence, false, 0, "!0587018\r", 87018,
         "Wrong Module Type: ND-87018."},
        {"cut before the digits", "7018", FaultKind::CutShort, true, 3, "!05\r", MODEL_UNSETTLED,
         kNoReply},
        {"cut in the digits", "7018", FaultKind::CutShort, true, 5, "!0570\r", 70,
         "Wrong Module Type: ND-70."},
        {"of another module", "7018", FaultKind::OtherAddress, true, 0, "!067018\r",
         MODEL_UNSETTLED, kNoReply},
        // It answered the probe: a name lost on both asks is no module
        // without a name.
        {"left without any line", "7018", FaultKind::Silence, true, 0, "", MODEL_UNSETTLED,
         kNoReply},
        // Five characters of the name are read: six digits are a 12345.
        {"six digits", "123456", FaultKind::Silence, false, 0, "!05123456\r", 12345,
         "Wrong Module Type: ND-12345."},
        // A module's name: the model the number its first five characters
        // begin with, blanks before it skipped and its sign taken, letters or
        // anything behind it or none; a name that begins with no number
        // names no model, and one below 0 is shown as no reply.
        {"a name with a letter", "7018P", FaultKind::Silence, false, 0, "!057018P\r", 7018,
         kOkay7018},
        {"a name with a sign and a digit", "7018-1", FaultKind::Silence, false, 0, "!057018-1\r",
         7018, kOkay7018},
        {"a name of another model", "8017SC", FaultKind::Silence, false, 0, "!058017SC\r", 8017,
         "Wrong Module Type: ND-8017."},
        {"a name of two digits", "12AB", FaultKind::Silence, false, 0, "!0512AB\r", 12,
         "Wrong Module Type: ND-12."},
        {"a five-digit model with a letter", "87018M", FaultKind::Silence, false, 0, "!0587018M\r",
         87018, "Wrong Module Type: ND-87018."},
        {"a name of the user's own", "OVEN3", FaultKind::Silence, false, 0, "!05OVEN3\r", 0,
         kUnknown},
        {"a letter before the model", "T7018", FaultKind::Silence, false, 0, "!05T7018\r", 0,
         kUnknown},
        {"a minus before the digits", "-123", FaultKind::Silence, false, 0, "!05-123\r", -123,
         kNoReply},
        {"a plus before the digits", "+7018", FaultKind::Silence, false, 0, "!05+7018\r", 7018,
         kOkay7018},
        {"a blank before the digits", " 7018", FaultKind::Silence, false, 0, "!05 7018\r", 7018,
         kOkay7018},
        {"refused", "", FaultKind::Silence, false, 0, "?05\r", 0, kUnknown},
        {"a line of another kind", "7018", FaultKind::WrongFirstChar, true, 0, ">057018\r", 0,
         kUnknown},
    };
    const int kModels[] = {7018, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const modsim::Profile profile = {c.model, "A1.0", 0x40, 0, 0, nullptr, nullptr};
        bus->RemoveModule(5);
        ASSERT_EQ(1, bus->AddModule(5, profile, 0));
        if (c.faulty) {
            Fault f(c.fault, modsim::kAlways);
            f.match = "$05M";
            f.length = c.length;
            ASSERT_EQ(1, bus->InjectFault(5, f));
        }
        bus->ClearLog();
        EXPECT_EQ(c.read, ReadModuleName(1, 5, 0));
        // Asked twice: a name or a refusal taken when the second agrees,
        // anything else asked once more.
        std::vector<modsim::LogEntry> log = bus->Log();
        ASSERT_EQ(2u, log.size());
        for (const modsim::LogEntry& e : log)
            EXPECT_EQ(c.reply, e.reply);

        CloseCom(1); // the test opens and closes the port itself
        TestModule(1, 5, kModels, 2);
        EXPECT_EQ(0u, std::string(LastBox().text).rfind(c.shown, 0)) << LastBox().text;
        ASSERT_EQ(1, OpenCom(1, "Test"));
    }
}

TEST_F(Probe, TestModuleShowsEachOutcome) {
    const int k6017[] = {6017};
    const int k6050[] = {6050, 4050};
    CloseCom(1); // the test opens and closes the port itself
    EXPECT_EQ(1, TestModule(1, 1, k6017, 1));
    EXPECT_STREQ("Test module: COM1, address 1", LastBox().caption);
    EXPECT_STREQ(kOkay6017, LastBox().text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), LastBox().type & MB_ICONMASK);

    // Another series with the same last digits is another model: the start
    // of a type that does not list it refuses it too.
    EXPECT_EQ(0, TestModule(1, 3, k6050, 2));
    EXPECT_STREQ("Wrong Module Type: ND-7050.", LastBox().text);
    const int k7050[] = {6050, 7050};
    EXPECT_EQ(1, TestModule(1, 3, k7050, 2));
    EXPECT_NE(nullptr, strstr(LastBox().text, "1. Module type 7050.\n2. Module uses no checksums"));

    EXPECT_EQ(0, TestModule(1, 2, k6017, 1));
    EXPECT_STREQ("Wrong Module Type: ND-6050.", LastBox().text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), LastBox().type & MB_ICONMASK);

    EXPECT_EQ(0, TestModule(1, 9, k6050, 2));
    EXPECT_STREQ(kNoReply, LastBox().text);
    EXPECT_STREQ("Test module: COM1, address 9", LastBox().caption);

    // A module that names no model passes only where the type takes such.
    const modsim::Profile nameless = {"", "A", 0, 0, 0, nullptr, nullptr};
    ASSERT_EQ(1, bus->AddModule(4, nameless, 0));
    const int kWithNone[] = {6050, 0};
    EXPECT_EQ(0, TestModule(1, 4, kWithNone, 2));
    EXPECT_NE(nullptr, strstr(LastBox().text, "1. Module type: Unknown."));
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), LastBox().type & MB_ICONMASK);
    EXPECT_EQ(0, TestModule(1, 4, k6050, 2));
    EXPECT_STREQ("Wrong module type connected.", LastBox().text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), LastBox().type & MB_ICONMASK);

    Fault overlong(FaultKind::Overlong, modsim::kAlways);
    ASSERT_EQ(1, bus->InjectFault(2, overlong));
    EXPECT_EQ(0, TestModule(1, 2, k6050, 2));
    EXPECT_STREQ("The module replied, but its reply could not be read.", LastBox().text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), LastBox().type & MB_ICONMASK);
    EXPECT_TRUE(hostsim::Warnings().empty());
}

TEST_F(Probe, TestModuleRefusesABadPortOrAddressAndARunningExperiment) {
    const int k6017[] = {6017};
    EXPECT_EQ(0, TestModule(0, 1, k6017, 1));
    EXPECT_EQ(0, TestModule(1, 0, k6017, 1));
    ASSERT_EQ(2u, hostsim::Warnings().size());
    EXPECT_EQ(" ?", hostsim::Warnings()[0].caption);
    EXPECT_EQ("COM Port ?", hostsim::Warnings()[0].text);
    EXPECT_EQ("Module address ?", hostsim::Warnings()[1].text);
    bExperimentIsRunning = 1;
    EXPECT_EQ(0, TestModule(1, 1, k6017, 1));
    bExperimentIsRunning = 0;
    EXPECT_EQ(0, WinapiMessageBoxCount());
    EXPECT_EQ(2u, hostsim::Warnings().size());
}

// The channel tables lie in the host's packed record (the inputs' at an
// address no int is stored at): they are read here by copy, as the plug-in
// writes them.
std::vector<int> Channels(const void* table, UINT count) {
    std::vector<int> out(count);
    memcpy(out.data(), table, count * sizeof(int));
    return out;
}

TEST_F(Probe, ChannelNumbersFollowTheSetBitsOfTheMask) {
    ModuleRecord m = {};
    m.uOutputs = 2;
    SetOutputChannelsFromMask(&m, 0x8001);
    EXPECT_EQ((std::vector<int>{1, 16}), Channels(m.aiOutputChannel, 2));
    m.uOutputs = 3;
    SetOutputChannelsFromMask(&m, 0x8001);
    EXPECT_EQ((std::vector<int>{1, 16, 17}), Channels(m.aiOutputChannel, 3));
    m.uInputs = 2;
    SetInputChannelsFromMask(&m, 0x0005);
    EXPECT_EQ((std::vector<int>{1, 3}), Channels(m.aiInputChannel, 2));
}

TEST_F(Probe, WarningsByStringId) {
    ShowWarningByIds(IDS_ERROR, IDS_NO_MEMORY);
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ("Error", hostsim::Warnings()[0].caption);
    EXPECT_EQ("Not enough memory!", hostsim::Warnings()[0].text);
}

} // namespace
