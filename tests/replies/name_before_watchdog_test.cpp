// A start reads the module's name ("$AAM") to pick the commands of the
// module's own watchdog, and the watchdog the user switched on is never left
// out in silence: an alarm module, an analog output, a digital output and a
// counter block of the default family and a digital input block of the
// family TELV (whose start sets up its module's outputs' watchdog), each
// started alone against its module.
//
// A name that never comes (the query unanswered on its ask and its repeat)
// is a lost reply: the start stops and says so under the block's name. Lost
// once, it costs a repeat and the watchdog is set up. A module its user gave
// a name of their own ("!01TANK1", and one character short) names no model:
// it starts, and the user is told that its watchdog was not set up. On an
// in-process line on the manual clock, so the run is the same every time.
#include "example_worksheet.h"
#include "experiment_run.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const char kCommProblem[] = "Communication problem with this module occured.";

// A block of an example worksheet in the plug-in of a family, as its class
// there (null: the example's), with its watchdog on, and the modules it
// talks to.
struct WatchdogBlock {
    const char* plugin;
    const char* worksheet;
    const char* block;
    const char* moduleClass;
    std::vector<std::pair<const char*, const char*>> fields;
    std::vector<std::pair<int, const char*>>
        modules;         // address and model; the first has the watchdog
    int widthDigits = 0; // a counter's minimum widths in the digits its family writes (0: none)
};

// What becomes of the name query of the watched module.
enum class Name {
    Given,      // answered as the module's manual shows it
    LostOnce,   // unanswered on the first ask
    LostAlways, // unanswered on every ask
    OwnName,    // the module carries a name its user gave it
};

struct NameCase {
    const char* name;
    WatchdogBlock block;
    Name reply;
    const char* ownName; // Name::OwnName: the name "$AAM" answers with
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const WatchdogBlock kAlarm = {
    "Ndxx.so", "alarm.wks", "Tank", "ND6011_MODULE", {{"Watchdog_On", "1"}}, {{1, "6011"}}};
const WatchdogBlock kAnalogOut = {
    "Ndxx.so", "analogout.wks", "Heaters", "ND6021_MODULE", {{"Watchdog_On[0]", "1"}},
    {{21, "6021"}, {22, "6021"}}};
const WatchdogBlock kDigitalOut = {
    "Ndxx.so", "digital.wks", "Lamps", "ND6050O_MODULE", {{"Watchdog_On", "1"}}, {{1, "6050"}}};
const WatchdogBlock kCounter = {
    "Ndxx.so", "alarm.wks", "Flow", "ND6080_MODULE", {{"Watchdog_On", "1"}}, {{4, "6080"}}, 4};
const WatchdogBlock kDigitalIn = {
    "Telvio.so", "digital.wks", "Door", nullptr, {{"Watchdog_On", "1"}}, {{1, "7050"}}};
// clang-format on

// clang-format off
const NameCase kCases[] = {
    {"AlarmNameGiven",          kAlarm,      Name::Given,      nullptr},
    {"AlarmNameLostOnce",       kAlarm,      Name::LostOnce,   nullptr},
    {"AlarmNameLost",           kAlarm,      Name::LostAlways, nullptr},
    {"AlarmOwnName",            kAlarm,      Name::OwnName,    "TANK1"},
    {"AlarmOwnNameShort",       kAlarm,      Name::OwnName,    "TANK"},
    {"AnalogOutNameGiven",      kAnalogOut,  Name::Given,      nullptr},
    {"AnalogOutNameLostOnce",   kAnalogOut,  Name::LostOnce,   nullptr},
    {"AnalogOutNameLost",       kAnalogOut,  Name::LostAlways, nullptr},
    {"AnalogOutOwnName",        kAnalogOut,  Name::OwnName,    "TANK1"},
    {"DigitalOutNameGiven",     kDigitalOut, Name::Given,      nullptr},
    {"DigitalOutNameLostOnce",  kDigitalOut, Name::LostOnce,   nullptr},
    {"DigitalOutNameLost",      kDigitalOut, Name::LostAlways, nullptr},
    {"DigitalOutOwnName",       kDigitalOut, Name::OwnName,    "TANK1"},
    {"DigitalOutOwnNameShort",  kDigitalOut, Name::OwnName,    "TANK"},
    {"CounterNameGiven",        kCounter,    Name::Given,      nullptr},
    {"CounterNameLost",         kCounter,    Name::LostAlways, nullptr},
    {"CounterOwnName",          kCounter,    Name::OwnName,    "TANK1"},
    {"DigitalInNameGiven",      kDigitalIn,  Name::Given,      nullptr},
    {"DigitalInNameLost",       kDigitalIn,  Name::LostAlways, nullptr},
    {"DigitalInOwnName",        kDigitalIn,  Name::OwnName,    "TANK1"},
};
// clang-format on

class NameBeforeWatchdog : public telviotest::LineTest,
                           public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameBeforeWatchdog, TheWatchdogIsSetUpOrTheUserIsTold) {
    const NameCase& c = GetParam();
    const WatchdogBlock& b = c.block;
    ASSERT_EQ(1, Bind(b.plugin));
    // The modules use checksums, as in the run this case comes from: the
    // start's probe without them goes unanswered first.
    for (const auto& m : b.modules) {
        ASSERT_EQ(1, bus->AddModule(m.first, m.second, 1));
        if (b.widthDigits)
            bus->EditModule(m.first, [&b](modsim::Module& module) {
                module.counter.widthDigits = b.widthDigits;
            });
    }
    const int watched = b.modules[0].first;
    char nameQuery[8];
    snprintf(nameQuery, sizeof nameQuery, "$%02XM", watched);
    if (c.reply == Name::LostOnce || c.reply == Name::LostAlways) {
        modsim::Fault lost(modsim::FaultKind::Silence,
                           c.reply == Name::LostOnce ? 1 : modsim::kAlways);
        lost.match = nameQuery;
        ASSERT_EQ(1, bus->InjectFault(watched, lost));
    }
    if (c.reply == Name::OwnName) {
        ASSERT_EQ(1, bus->EditModule(watched, [&c](modsim::Module& m) { m.name = c.ownName; }));
    }

    telviotest::Worksheet w = telviotest::Worksheet::Of(b.worksheet, {b.block});
    if (b.moduleClass) w.Set(b.block, "  class", std::string("\"") + b.moduleClass + "\"");
    for (const auto& f : b.fields)
        w.Field(b.block, f.first, f.second);
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    hostsim::ExperimentResult r;
    const int started = Run(1.0, &r);

    int nameAsks = 0;
    for (const Heard& h : heard)
        nameAsks += h.line.compare(0, 4, nameQuery) == 0;
    modsim::Module m;
    ASSERT_EQ(1, bus->GetModule(watched, &m));
    const std::vector<hostsim::Warning>& warnings = hostsim::Warnings();
    switch (c.reply) {
    case Name::Given:
    case Name::LostOnce:
        EXPECT_EQ(1, started);
        for (const hostsim::Warning& shown : warnings)
            ADD_FAILURE() << shown.caption << ": " << shown.text;
        EXPECT_EQ(c.reply == Name::Given ? 2 : 3, nameAsks) << "asked once more when lost";
        EXPECT_EQ(1, m.watchdog.enabled) << "the watchdog the user set";
        break;
    case Name::LostAlways: {
        EXPECT_EQ(0, started);
        EXPECT_EQ(2, nameAsks);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(b.block, warnings[0].caption);
        EXPECT_EQ(kCommProblem, warnings[0].text);
        // Nothing after the name went out.
        EXPECT_EQ(nameQuery, heard.back().line.substr(0, 4));
        break;
    }
    case Name::OwnName: {
        EXPECT_EQ(1, started);
        EXPECT_EQ(0, m.watchdog.enabled);
        char text[160];
        snprintf(text, sizeof text,
                 "%s: the module on COM1, address %d names no model; its watchdog was not set up.",
                 b.block, watched);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(b.block, warnings[0].caption);
        EXPECT_EQ(text, warnings[0].text);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Start, NameBeforeWatchdog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
