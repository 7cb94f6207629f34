// One character lost at a start, where the user meets it: an example
// worksheet of its family loaded by the stand-in host, one block started
// through the shipped plug-in against the modules it names, simulated on
// COM1, whose module breaks one reply of the start: a character dropped from
// its middle, the line cut one character short, or its carriage return lost.
//
// On the first ask only, it costs a repeat: the start goes on and sends what
// a clean start sends, with that one request asked once more, and leaves the
// module as a clean start does. On every ask, the start stops with the
// failure that request has, or writes the setting it could not read.
//
// Replies of free length, a module's firmware and its name, decide only
// where two agree: whole, one character short or with one dropped on the
// first ask, the start sends the watchdog's time-out in the units the module
// counts in, and the model check takes the module's name. A name is read as
// the module gives it: any printable characters, the model the number its
// digits begin with.
#include "worksheet_fixture.h"

#include "resource.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<const char*, const char*>>;

const char kUnreadable[] = "The module replied, but its reply could not be read.";

// An example worksheet in the plug-in of its family, and the block of it
// that starts.
struct BlockStart {
    const char* worksheet;
    const char* plugin;
    const char* block;
    int address;
    Fields fields;
};

// A case's name as the test's.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A module's reply broken: a character dropped (`at`; 0: the one in the
// middle), the line cut to `keep` characters, or its carriage return lost.
modsim::Fault DroppedAt(int at = 0) {
    modsim::Fault f(modsim::FaultKind::Dropped, 1);
    f.length = at;
    return f;
}
modsim::Fault CutTo(int keep) {
    modsim::Fault f(modsim::FaultKind::CutShort, 1);
    f.length = keep;
    return f;
}
modsim::Fault NeverEnded() {
    return modsim::Fault(modsim::FaultKind::NeverEnded, 1);
}

class StartTest : public repliestest::WorksheetTest {
  protected:
    // The start's worksheet loaded afresh, with its fields set, and its
    // modules.
    void LoadStart(const BlockStart& s) {
        ASSERT_NO_FATAL_FAILURE(
            LoadWorksheetWithModules(Edited(s.worksheet, s.block, s.fields), s.plugin));
        ASSERT_EQ(1, hostsim::MonitorSwitchOn());
    }
    // A fault on `command`, the first `skip` answers to it left whole.
    void Break(int address, const char* command, modsim::Fault fault, int skip = 0) {
        if (skip) {
            modsim::Fault pass(modsim::FaultKind::Late, skip);
            pass.match = command;
            ASSERT_EQ(1, bus.InjectFault(address, pass));
        }
        fault.match = command;
        ASSERT_EQ(1, bus.InjectFault(address, fault));
    }
    // The block started and stopped: its answer, the lines its start sent
    // and, in `module`, its module as the start left it; the monitor's
    // "Repeat" notes in `repeats`.
    int StartAndStop(const BlockStart& s, Lines* lines, modsim::Module* module, int* repeats) {
        hostsim::Block* b = Named(s.block);
        EXPECT_NE(nullptr, b);
        if (b == nullptr) return -1;
        bus.ClearLog();
        int answer = Start(b);
        Settle();
        *lines = Wire();
        *module = ModuleAt(s.address);
        hostsim::MonitorCounts counts;
        counts.keepLines = true;
        EXPECT_EQ(1, hostsim::MonitorRead(&counts, true));
        *repeats = counts.repeats;
        monitor = counts.listed;
        Stop(b);
        return answer;
    }
    // The monitor's lines of the last start ("COMp t sec d text").
    std::vector<std::string> monitor;
    int MonitorHas(const std::string& text) const {
        int n = 0;
        for (const std::string& line : monitor)
            n += line.find(text) != std::string::npos;
        return n;
    }
};

// ---- The repeat of every request of a start ----

struct RepeatCase {
    const char* name;
    BlockStart start;
    const char* command; // the request whose reply breaks
    int skip;            // its answers that come whole first (the probe's)
    modsim::Fault fault;
    const char* sent; // the broken reply as the module sent it
    // Broken on every ask: what the start shows, or (a setting it reads)
    // the line it sends next.
    const char* shown;
    const char* next;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

const char kWatchdogOn[] = "1";

// clang-format off
const RepeatCase kRepeats[] = {
    // The checksum probe "$AA2" of the thermocouple module "Oven" (family
    // TELV): "!010E0600" without its middle character, the type code cut.
    {"Probe", {"thermocouples.wks", "Telvio.so", "Oven", 1, {}},
     "$012", 0, DroppedAt(), "!0100600\r", kUnreadable, nullptr},
    // The name "$AAM" of the 15-line input module of the default family,
    // one character short. The same name cut on every ask is one the model
    // check refuses.
    {"Name", {"digital-default.wks", "Plug.so", "Fifteen", 1, {}},
     "$01M", 0, CutTo(6), "!01605\r", telviotest::kWrongModule, nullptr},
    // The configuration "$AA2" of the four-channel output module of the
    // default family, read after the probe: without its carriage return.
    {"ConfigurationRead", {"analogout-default.wks", "Plug.so", "Outputs", 1, {}},
     "$012", 1, NeverEnded(), "!01330600", telviotest::kCommProblem, nullptr},
    // The channel enables "$AA6" of the voltage module "Supply".
    {"ChannelEnablesRead", {"analogin.wks", "Telvio.so", "Supply", 11, {}},
     "$0B6", 0, DroppedAt(), "!0FF\r", telviotest::kCommProblem, nullptr},
    // The high alarm limit "@AARH" of the alarm input module "Tank", which
    // holds 0.0: "!01+0.0000" without its point. A read that only decides
    // whether the block's limit (2.0) is written.
    {"AlarmLimitRead", {"alarm.wks", "Telvio.so", "Tank", 1, {}},
     "@01RH", 0, DroppedAt(), "!01+00000\r", nullptr, "@01HI+2.0000"},
    // The acknowledgement "!AA" of the latched alarm cleared ("@AACA"),
    // without its carriage return.
    {"SettingWritten", {"alarm.wks", "Telvio.so", "Tank", 1, {}},
     "@01CA", 0, NeverEnded(), "!01", telviotest::kCommProblem, nullptr},
    // The watchdog command of the 16-line output module of the default
    // family, 6000 form: "!02" cut to "!0".
    {"WatchdogCommand",
     {"digital-default.wks", "Plug.so", "Sixteen", 2, {{"Watchdog_On", kWatchdogOn}}},
     "~0221710000", 0, CutTo(2), "!0\r", telviotest::kCommProblem, nullptr},
    // The 7000 form of the 8-line output module: "~AA31" and the time-out,
    // "!01" without its middle character.
    {"WatchdogCommandSevenThousand",
     {"digital.wks", "Telvio.so", "Lamps", 1, {{"Watchdog_On", kWatchdogOn}}},
     "~01313C", 0, DroppedAt(), "!1\r", telviotest::kCommProblem, nullptr},
};
// clang-format on

class StartRepeat : public StartTest, public ::testing::WithParamInterface<RepeatCase> {};

// What the module was told, with one of the writes of `command` taken out.
std::vector<std::string> WithoutOne(std::vector<std::string> writes, const std::string& command) {
    auto at = std::find(writes.begin(), writes.end(), command);
    if (at != writes.end()) writes.erase(at);
    return writes;
}

TEST_P(StartRepeat, OneBrokenReplyCostsARepeatAndOnEveryAskTheStart) {
    const RepeatCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    Lines clean;
    modsim::Module cleanModule;
    int repeats = -1;
    ASSERT_EQ(1, StartAndStop(c.start, &clean, &cleanModule, &repeats)) << LastWarningText();
    EXPECT_EQ(0, repeats);
    const int asks = Count(c.command);
    ASSERT_GT(asks, c.skip) << ::testing::PrintToString(clean);

    // On the first ask only: the same start, the request asked once more.
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    ASSERT_NO_FATAL_FAILURE(Break(c.start.address, c.command, c.fault, c.skip));
    Lines once;
    modsim::Module onceModule;
    EXPECT_EQ(1, StartAndStop(c.start, &once, &onceModule, &repeats)) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    EXPECT_EQ(1, repeats) << "noted in the monitor";
    EXPECT_EQ(asks + 1, Count(c.command));
    const std::vector<modsim::LogEntry> log = bus.Log();
    size_t at = 0;
    while (at < log.size() && log[at].fault != modsim::FaultName(c.fault.kind))
        at++;
    ASSERT_LT(at + 1, log.size()) << "the module broke no reply";
    EXPECT_EQ(c.command, log[at].line);
    EXPECT_EQ(c.sent, log[at].reply) << "the broken reply";
    EXPECT_EQ(c.command, log[at + 1].line) << "asked once more";
    EXPECT_EQ("", log[at + 1].fault);
    once.erase(once.begin() + static_cast<long>(at));
    EXPECT_EQ(clean, once);
    EXPECT_EQ(cleanModule.writes, WithoutOne(onceModule.writes, c.command));
    EXPECT_EQ(cleanModule.watchdog.enabled, onceModule.watchdog.enabled);
    EXPECT_EQ(cleanModule.watchdog.timeoutTenths, onceModule.watchdog.timeoutTenths);

    // On every ask: the failure of the request, or the setting written.
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    modsim::Fault always = c.fault;
    always.times = modsim::kAlways;
    ASSERT_NO_FATAL_FAILURE(Break(c.start.address, c.command, always, c.skip));
    Lines every;
    modsim::Module everyModule;
    const int answer = StartAndStop(c.start, &every, &everyModule, &repeats);
    const Lines broken = RepliesTo(c.command);
    ASSERT_GE(broken.size(), static_cast<size_t>(c.skip) + 2);
    for (size_t i = static_cast<size_t>(c.skip); i < broken.size(); i++)
        EXPECT_EQ(c.sent, broken[i]) << "ask " << i;
    if (c.next) {
        EXPECT_EQ(1, answer) << LastWarningText();
        const Lines after = After(c.command);
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(c.command, after[0]) << "asked once more";
        EXPECT_EQ(c.next, after[1]);
    } else {
        EXPECT_EQ(0, answer);
        ASSERT_NE(nullptr, LastWarning());
        EXPECT_EQ(c.start.block, LastWarning()->caption);
        EXPECT_EQ(c.shown, LastWarning()->text);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, StartRepeat, ::testing::ValuesIn(kRepeats), CaseName<RepeatCase>);

// ---- Every bundled worksheet ----

struct Example {
    const char* worksheet;
    const char* plugin;
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.worksheet;
}

const Example kExamples[] = {
    {"alarm.wks", "Telvio.so"},         {"analogin.wks", "Telvio.so"},
    {"analogout.wks", "Telvio.so"},     {"analogout-default.wks", "Plug.so"},
    {"digital.wks", "Telvio.so"},       {"digital-default.wks", "Plug.so"},
    {"multi.wks", "Telvio.so"},         {"multi-6058.wks", "Plug.so"},
    {"thermocouples.wks", "Telvio.so"},
};

class EveryExample : public StartTest, public ::testing::WithParamInterface<Example> {};

// Every third reply of each module loses its middle character, from its
// first, second or third reply on, so that each reply of every start is
// broken in one of the three runs; no request loses a character twice in a
// row. Every block starts, and the experiment goes on without a warning.
TEST_P(EveryExample, StartsWhicheverReplyLosesACharacter) {
    const Example& e = GetParam();
    const std::string path = std::string(TELVIO_EXAMPLES "/") + e.worksheet;
    for (int phase = 0; phase < 3; phase++) {
        SCOPED_TRACE(testing::Message() << "from reply " << 3 - phase << " on");
        ASSERT_NO_FATAL_FAILURE(LoadWorksheetWithModules(path, e.plugin));
        int broken = 0;
        for (int a = 0; a < 256; a++) {
            if (!bus.HasModule(a)) continue;
            modsim::Fault f = DroppedAt();
            f.times = modsim::kAlways;
            f.every = 3;
            f.seen = phase;
            ASSERT_EQ(1, bus.InjectFault(a, f));
            broken++;
        }
        ASSERT_GT(broken, 0);
        hostsim::ExperimentResult r;
        EXPECT_EQ(1, Run(Manual(0.5), &r)) << r.error << " " << LastWarningText();
        EXPECT_EQ(0, r.stoppedByPlugin);
        for (const hostsim::Warning& w : hostsim::Warnings())
            ADD_FAILURE() << w.caption << ": " << w.text;
        size_t faults = 0;
        for (const modsim::LogEntry& l : bus.Log())
            faults += !l.fault.empty();
        EXPECT_GE(faults, static_cast<size_t>(broken));
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, EveryExample, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& i) {
                             std::string name = i.param.worksheet;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// ---- Replies of free length ----

struct FreeCase {
    const char* name;
    BlockStart start;
    const char* command;
    const char* moduleName; // null: the module's own
    modsim::Fault fault;    // on the first ask; Silence with times 0: none
    const char* sent;       // the first reply as the module sent it
    const char* next;       // what the start sends after the replies agree; null: nothing
};

void PrintTo(const FreeCase& c, std::ostream* os) {
    *os << c.name;
}

modsim::Fault Whole() {
    return modsim::Fault(modsim::FaultKind::Silence, 0);
}

// The 16-line output module of the default family, its watchdog on for 6 s:
// firmware "A1.0" counts in units of 53 ms, so the time-out is 113 (0x71),
// never 60 (0x3C) in units of 100 ms. The 16-line input module named 87051:
// a 7051 or an 8705 is another model.
const BlockStart kSixteen = {
    "digital-default.wks", "Plug.so", "Sixteen", 2, {{"Watchdog_On", "1"}}};
const BlockStart kRack = {"digital.wks", "Telvio.so", "Rack", 9, {}};

// clang-format off
const FreeCase kFree[] = {
    {"FirmwareWhole",   kSixteen, "$02F", nullptr, Whole(),      "!02A1.0\r", "~0221710000"},
    {"FirmwareShort",   kSixteen, "$02F", nullptr, CutTo(6),     "!02A1.\r",  "~0221710000"},
    {"FirmwareDropped", kSixteen, "$02F", nullptr, DroppedAt(3), "!021.0\r",  "~0221710000"},
    {"NameWhole",   kRack, "$09M", "87051", Whole(),      "!0987051\r", nullptr},
    {"NameShort",   kRack, "$09M", "87051", CutTo(7),     "!098705\r",  nullptr},
    {"NameDropped", kRack, "$09M", "87051", DroppedAt(3), "!097051\r",  nullptr},
};
// clang-format on

class FreeLength : public StartTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeLength, DecidesOnlyWhereTwoRepliesAgree) {
    const FreeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    if (c.moduleName) {
        ASSERT_EQ(1, bus.SetName(c.start.address, c.moduleName));
    }
    if (c.fault.times) {
        ASSERT_NO_FATAL_FAILURE(Break(c.start.address, c.command, c.fault));
    }
    Lines lines;
    modsim::Module module;
    int repeats = -1;
    EXPECT_EQ(1, StartAndStop(c.start, &lines, &module, &repeats)) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    EXPECT_EQ(c.fault.times ? 1 : 0, repeats);
    const Lines replies = RepliesTo(c.command);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(c.sent, replies[0]);
    // Twice when whole; a broken first once more, then twice alike.
    EXPECT_EQ(c.fault.times ? 3u : 2u, replies.size());
    const Lines after = After(c.command);
    size_t asked = 0;
    while (asked < after.size() && after[asked] == c.command)
        asked++;
    if (c.next) {
        ASSERT_LT(asked, after.size());
        EXPECT_EQ(c.next, after[asked]);
    } else {
        EXPECT_EQ(asked, after.size()) << ::testing::PrintToString(after);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, FreeLength, ::testing::ValuesIn(kFree), CaseName<FreeCase>);

// ---- Names ----

struct NameCase {
    const char* name;
    BlockStart start;
    const char* moduleName;
    const char* reply; // "$AAM" answered so
    int started;
    const char* warned; // the start's warning when it stopped
    const char* shown;  // the beginning of the Test button's text
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// The voltage module "Supply" (ND6017) at address 11 (0x0B), or moved to 10
// (0x0A).
const BlockStart kSupply = {"analogin.wks", "Telvio.so", "Supply", 11, {}};
const BlockStart kSupplyAt10 = {
    "analogin.wks", "Telvio.so", "Supply", 10, {{"Module_Address", "10"}}};

// clang-format off
const char kOkay7017[] =
    "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n1. Module type 7017.";
const NameCase kNames[] = {
    {"ModelWithASuffix", kSupply, "7017-1", "!0B7017-1\r", 1, nullptr, kOkay7017},
    {"TwoDigitsAndLetters", kSupplyAt10, "12AB", "!0A12AB\r", 0, telviotest::kWrongModule,
     "Wrong Module Type: ND-12."},
    {"ALetterFirst", kSupply, "T7017", "!0BT7017\r", 1, nullptr,
     "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n1. Module type: Unknown."},
    {"FiveDigits", kRack, "87051", "!0987051\r", 1, nullptr,
     "Status: OKAY\n\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\n1. Module type 87051."},
    // The number is read with the blanks before it and its sign.
    {"ABlankFirst", kSupply, " 7017", "!0B 7017\r", 1, nullptr, kOkay7017},
    {"APlusFirst", kSupply, "+7017", "!0B+7017\r", 1, nullptr, kOkay7017},
    // A model below 0: the voltage type shows it as no reply, and so does
    // the Test button.
    {"AMinusFirst", kSupply, "-123", "!0B-123\r", 0,
     "Module does not reply!\n\xB7 Connected ?\n\xB7 Switched on ?",
     "Module does not reply!\n\xB7 Connected ?\n\xB7 Switched On ?"},
};
// clang-format on

class ModuleNames : public StartTest, public ::testing::WithParamInterface<NameCase> {};

// The start and the Test button read the name alike; a model the type does
// not take gets the model check's own message, never a communication
// problem.
TEST_P(ModuleNames, AreReadAsTheModuleGivesThem) {
    const NameCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    ASSERT_EQ(1, bus.SetName(c.start.address, c.moduleName));
    Lines lines;
    modsim::Module module;
    int repeats = -1;
    EXPECT_EQ(c.started, StartAndStop(c.start, &lines, &module, &repeats)) << LastWarningText();
    EXPECT_EQ(0, repeats);
    char model[8];
    snprintf(model, sizeof model, "$%02XM", c.start.address);
    EXPECT_EQ(Lines({c.reply, c.reply}), RepliesTo(model));
    if (c.started) {
        EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    } else {
        ASSERT_NE(nullptr, LastWarning());
        EXPECT_EQ(c.warned, LastWarning()->text);
    }
    const std::string shown = TestButton(Named(c.start.block), IDC_SETUP_TEST);
    EXPECT_EQ(0u, shown.rfind(c.shown, 0)) << shown;
}

INSTANTIATE_TEST_SUITE_P(Starts, ModuleNames, ::testing::ValuesIn(kNames), CaseName<NameCase>);

// ---- Late lines ----

struct LateCase {
    const char* name;
    BlockStart start;
    const char* command; // its first reply comes late
    int late;            // ms past the query's time-out of 2000 ms
    // The module's settings beforehand, other than the block's; and whether
    // it holds the block's afterwards.
    void (*before)(modsim::Module&);
    bool (*holds)(const modsim::Module&);
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

// The counter module "Flow" (ND6080, address 4; the block wants widths of 4
// and 4, input type 0 and gate mode 2) and the alarm module "Tank" (ND6011,
// address 1; the block wants the limits 2.0 and 0.5). Each pair of reads
// shares one form, so the reply to the one could be taken for the other's.
const BlockStart kFlow = {"alarm.wks", "Telvio.so", "Flow", 4, {}};
const BlockStart kTank = {"alarm.wks", "Telvio.so", "Tank", 1, {}};
void WidthHigh20(modsim::Module& m) {
    m.counter.widthHigh = 20;
}
bool Widths4(const modsim::Module& m) {
    return m.counter.widthLow == 4 && m.counter.widthHigh == 4;
}
void InputAndGateOther(modsim::Module& m) {
    m.counter.inputType = 1;
    m.counter.gateMode = 0;
}
bool InputAndGateTheBlocks(const modsim::Module& m) {
    return m.counter.inputType == 0 && m.counter.gateMode == 2;
}
void LimitsOther(modsim::Module& m) {
    m.alarm.high = 5.0;
    m.alarm.low = 1.0;
}
bool LimitsTheBlocks(const modsim::Module& m) {
    return m.alarm.high > 1.9999 && m.alarm.high < 2.0001 && m.alarm.low > 0.4999 &&
           m.alarm.low < 0.5001;
}

// clang-format off
const LateCase kLate[] = {
    {"WidthsJustPast",     kFlow, "$040L", 10,   WidthHigh20,       Widths4},
    {"WidthsPastTheGuard", kFlow, "$040L", 600,  WidthHigh20,       Widths4},
    {"WidthsSecondLate",   kFlow, "$040L", 1200, WidthHigh20,       Widths4},
    {"InputJustPast",      kFlow, "$04B",  10,   InputAndGateOther, InputAndGateTheBlocks},
    {"InputPastTheGuard",  kFlow, "$04B",  600,  InputAndGateOther, InputAndGateTheBlocks},
    {"InputSecondLate",    kFlow, "$04B",  1200, InputAndGateOther, InputAndGateTheBlocks},
    {"LimitsJustPast",     kTank, "@01RH", 10,   LimitsOther,       LimitsTheBlocks},
    {"LimitsPastTheGuard", kTank, "@01RH", 600,  LimitsOther,       LimitsTheBlocks},
    {"LimitsSecondLate",   kTank, "@01RH", 1200, LimitsOther,       LimitsTheBlocks},
};
// clang-format on

class LateReply : public StartTest, public ::testing::WithParamInterface<LateCase> {};

// A reply that comes after the start's query has timed out is no answer to
// any later query: not to the repeat's of its command beyond that repeat's
// own, and never to the next read of the same form. It costs a repeat, the
// start goes on, and the module ends up holding the block's settings.
TEST_P(LateReply, CostsARepeatAndNeverASetting) {
    const LateCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadStart(c.start));
    ASSERT_EQ(1, bus.EditModule(c.start.address, c.before));
    modsim::Fault late(modsim::FaultKind::Late, 1);
    late.delayMs = 2000 + c.late;
    ASSERT_NO_FATAL_FAILURE(Break(c.start.address, c.command, late));
    Lines lines;
    modsim::Module module;
    int repeats = -1;
    EXPECT_EQ(1, StartAndStop(c.start, &lines, &module, &repeats)) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    EXPECT_GE(repeats, 1);
    EXPECT_TRUE(c.holds(module)) << ::testing::PrintToString(module.writes);
    // Where the late line came while the start still asked (the last line
    // the module heard came after it), it was taken for no reply; nor does a
    // late line make the link look faster than its rate.
    const std::vector<modsim::LogEntry> log = bus.Log();
    double askedAt = -1.0;
    for (const modsim::LogEntry& e : log)
        if (e.line == c.command && askedAt < 0) askedAt = e.timeS;
    if (askedAt >= 0 && log.back().timeS > askedAt + (2000 + c.late + 50) / 1000.0) {
        EXPECT_GE(MonitorHas("Late reply dropped") + MonitorHas("Reply withdrawn"), 1)
            << ::testing::PrintToString(monitor);
    }
    EXPECT_EQ(0, MonitorHas("faster than rate")) << ::testing::PrintToString(monitor);
}

INSTANTIATE_TEST_SUITE_P(Starts, LateReply, ::testing::ValuesIn(kLate), CaseName<LateCase>);

// A module slow once, within the time-out: its probe answered 50 ms late,
// the first ask of its name 210 ms late. The second ask's reply comes at
// once and is the module's own: it costs no repeat.
TEST_F(StartTest, ASlowAnswerWithinTheTimeOutCostsNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadStart(kTank));
    modsim::Fault probe(modsim::FaultKind::Late, 1);
    probe.delayMs = 50;
    ASSERT_NO_FATAL_FAILURE(Break(1, "$012", probe));
    modsim::Fault name(modsim::FaultKind::Late, 1);
    name.delayMs = 210;
    ASSERT_NO_FATAL_FAILURE(Break(1, "$01M", name));
    Lines lines;
    modsim::Module module;
    int repeats = -1;
    EXPECT_EQ(1, StartAndStop(kTank, &lines, &module, &repeats)) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    EXPECT_EQ(0, repeats) << ::testing::PrintToString(monitor);
    EXPECT_EQ(0, MonitorHas("Late reply dropped")) << ::testing::PrintToString(monitor);
}

// ---- A refusal decides nothing alone ----

// "?01" once to "$01M", as a request garbled on the line gets it: it is
// asked again, the module names its model, and the watchdog the user set is
// set up as in a clean start.
TEST_F(StartTest, ARefusalOfTheNameOnceSkipsNoWatchdog) {
    const BlockStart lamps = {"digital.wks", "Telvio.so", "Lamps", 1, {{"Watchdog_On", "1"}}};
    ASSERT_NO_FATAL_FAILURE(LoadStart(lamps));
    Lines clean;
    modsim::Module cleanModule;
    int repeats = -1;
    ASSERT_EQ(1, StartAndStop(lamps, &clean, &cleanModule, &repeats)) << LastWarningText();
    ASSERT_EQ(1, cleanModule.watchdog.enabled);

    ASSERT_NO_FATAL_FAILURE(LoadStart(lamps));
    ASSERT_NO_FATAL_FAILURE(Break(1, "$01M", modsim::Fault(modsim::FaultKind::Refused, 1)));
    Lines once;
    modsim::Module onceModule;
    EXPECT_EQ(1, StartAndStop(lamps, &once, &onceModule, &repeats)) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    EXPECT_EQ(Lines({"?01\r", "!017050\r", "!017050\r"}), RepliesTo("$01M"));
    EXPECT_EQ(After("$01M"),
              Lines(clean.end() - static_cast<long>(After("$01M").size()), clean.end()));
    EXPECT_EQ(cleanModule.writes, onceModule.writes);
    EXPECT_EQ(1, onceModule.watchdog.enabled);
    EXPECT_EQ(cleanModule.watchdog.timeoutTenths, onceModule.watchdog.timeoutTenths);
}

// ---- A module gone silent ----

// A module that answers until it falls silent: the thermocouple module
// "Oven" of the family TELV after its probe, and the counter module "Flow"
// in the plug-in of the family "XX01" (its pause between writes 50 ms) after
// its probe, its name and its configuration. Every query is asked twice,
// and after two asks without any line each further query of the start asks
// once: Oven's name, never answered, is no name (its watchdog would be left
// out on it), and Flow's input type, never read, is written, asked once. The
// start stops with the communication problem, within those asks'
// time-outs, the line's guard between them and the pauses.
TEST_F(StartTest, AModuleGoneSilentIsAskedOnceAQuery) {
    telviotest::Worksheet flow = telviotest::Worksheet::Of("alarm.wks", {"Flow"});
    flow.Set("Flow", "  class", "\"4080_MODULE\"");
    const std::string xx01 = dir + "/xx01.wks";
    std::ofstream(xx01) << flow.Text();
    const struct {
        std::string worksheet;
        const char* plugin;
        const char* block;
        int address;
        int answered; // lines answered before the module falls silent
        Lines wire;
        DWORD pause;
    } cases[] = {
        {std::string(TELVIO_EXAMPLES "/thermocouples.wks"),
         "Telvio.so",
         "Oven",
         1,
         1,
         {"$012", "$01M", "$01M"},
         10},
        {xx01,
         "XX01.so",
         "Flow",
         4,
         4,
         {"$042", "$04M", "$04M", "$042", "$04B", "$04B", "$04B0"},
         50},
    };
    // The line's guard after a time-out: a quarter of the reply time-out of
    // 1500 ms.
    const DWORD guard = 1500 / 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        ASSERT_NO_FATAL_FAILURE(LoadWorksheetWithModules(c.worksheet, c.plugin));
        modsim::Fault silent(modsim::FaultKind::Silence, modsim::kAlways);
        silent.after = c.answered;
        ASSERT_EQ(1, bus.InjectFault(c.address, silent));
        hostsim::Block* b = Named(c.block);
        ASSERT_NE(nullptr, b);
        bus.ClearLog();
        DWORD silentMs = 0;
        EXPECT_EQ(0, StartFrom(b, c.address, c.answered, &silentMs));
        EXPECT_EQ(c.wire, Wire());
        ASSERT_NE(nullptr, LastWarning());
        EXPECT_EQ(telviotest::kCommProblem, LastWarning()->text);
        // Each silent ask's time-out waited out (from the first silent ask
        // whole at the module, less its time on the wire), none longer.
        const DWORD asks = static_cast<DWORD>(c.wire.size()) - static_cast<DWORD>(c.answered);
        EXPECT_GE(silentMs, asks * 2000 + (asks - 1) * guard - 10);
        EXPECT_LE(silentMs, asks * 2000 + (asks - 1) * guard + asks * c.pause);
        Stop(b);
    }
}

} // namespace
