// A module that breaks its replies, where the user meets it: an example
// worksheet loaded by the stand-in host and measured through the shipped
// plug-in against the modules it names, simulated on COM1, each channel at a
// constant value. From one second on, the module of one block answers one of
// its requests twice in a row with a broken reply: cut, with a character put
// in, padded, of another module. Neither is ever delivered as a reading: the
// block delivers its channels' true values only. The block's policy follows:
// the request is asked once more, then it fails, and the block stops the
// experiment or goes on as its settings say. A healthy block beside it keeps
// its share of the line.
#include "example_worksheet.h"
#include "worksheet_fixture.h"

#include <math.h>

#include <fstream>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using telviotest::kPort;

// One reply family: the worksheet, the block whose module breaks its replies,
// the request whose two replies are broken and how, what the module sends
// then, and the true value of each output of the block.
struct BrokenCase {
    const char* name;
    const char* worksheet;
    const char* block;
    int address;
    const char* request; // the start of the request whose replies break
    std::vector<modsim::Fault> faults;
    std::vector<std::string> sent; // how the broken replies as sent begin
    std::function<void(modsim::Bus&)> truth;
    std::vector<float> outputs; // the true value of each output of the block
    bool stops;                 // the block's settings stop the experiment at a failure
    const char* neighbour;      // a healthy block on the line; null: none checked
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

modsim::Fault Broken(modsim::FaultKind kind, int length = 0, const char* bytes = "") {
    modsim::Fault f(kind, 1);
    f.length = length;
    f.bytes = bytes;
    return f;
}

const BrokenCase kCases[] = {
    // ND6019 "Mixed", channels 0 (+/-10 V), 1 (type K) and 3 (+/-20 mA):
    // "+02.450" cut.
    {"AnalogReading",
     "analogin.wks",
     "Mixed",
     15,
     "#0F0",
     {Broken(modsim::FaultKind::CutShort, 5), Broken(modsim::FaultKind::CutShort, 4)},
     {">+02.\r", ">+02\r"},
     [](modsim::Bus& bus) {
         bus.SetChannel(15, 0, 2.45);
         bus.SetChannel(15, 1, -1.5);
         bus.SetChannel(15, 3, 12.25);
     },
     {2.45f, -1.5f, 12.25f},
     false,
     "Supply"},
    // ND6050I "Door", lines 0 to 2 of the inputs 0x7A: a character put in
    // ("!m027A00", "!0s27A00" while "Lamps" holds the outputs at 02).
    {"Digital",
     "digital.wks",
     "Door",
     1,
     "$016",
     {Broken(modsim::FaultKind::Inserted, 1, "m"), Broken(modsim::FaultKind::Inserted, 2, "s")},
     {"!m0", "!0s"},
     [](modsim::Bus& bus) { bus.SetDigitalInputs(1, 0x7A); },
     {0.0f, 5.0f, 0.0f},
     true,
     nullptr},
    // ND6080 "Flow", both counters at 3 and both outputs clear: the eight
    // digits of the count cut.
    {"Counter",
     "alarm.wks",
     "Flow",
     4,
     "#040",
     {Broken(modsim::FaultKind::CutShort, 6), Broken(modsim::FaultKind::CutShort, 2)},
     {">00000\r", ">0\r"},
     [](modsim::Bus& bus) {
         bus.SetChannel(4, 0, 3.0);
         bus.SetChannel(4, 1, 3.0);
     },
     {3.0f, 3.0f, 0.0f, 0.0f},
     false,
     "Tank"},
    // ND6012 "Supply", its input and its event count of 42: the count of
    // another module, then padded to more digits than a count has.
    {"EventCount",
     "alarm.wks",
     "Supply",
     3,
     "@03RE",
     {Broken(modsim::FaultKind::OtherAddress), Broken(modsim::FaultKind::Overlong, 12)},
     {"!0400042\r", "!03000420000\r"},
     [](modsim::Bus& bus) {
         bus.SetChannel(3, 0, 1.25);
         bus.EditModule(3, [](modsim::Module& m) { m.events = 42; });
     },
     {1.25f, 42.0f},
     false,
     "Tank"},
    // ND6050O "Lamps": the acknowledgement of its write padded, then noise.
    {"WriteAcknowledgement",
     "digital.wks",
     "Lamps",
     1,
     "#0100",
     {Broken(modsim::FaultKind::Overlong, 8), Broken(modsim::FaultKind::Garbage)},
     {">0000000\r", ">12abc\r"},
     [](modsim::Bus&) {},
     {},
     true,
     nullptr},
};

using ExampleWorksheet = repliestest::WorksheetTest;

class BrokenReplies : public ExampleWorksheet, public ::testing::WithParamInterface<BrokenCase> {};

// The broken replies come from one second on; the run ends at four.
const double kBreakAt = 1.0;
const double kSeconds = 4.0;

TEST_P(BrokenReplies, AreNeverReadingsAndTheBlocksPolicyFollows) {
    const BrokenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadExample(c.worksheet));
    c.truth(bus);
    hostsim::Block* b = Named(c.block);
    ASSERT_NE(nullptr, b);
    const UINT outputs = b->record.uOutputs; // a copy: the host's record is packed
    ASSERT_EQ(c.outputs.size(), outputs);

    hostsim::ExperimentOptions o = Manual(kSeconds);
    auto started = o.onStarted;
    o.onStarted = [&] {
        started();
        // Once more: the starts have cleared the event counters.
        c.truth(bus);
    };
    auto cycle = o.onCycle;
    double brokeAt = -1.0;
    o.onCycle = [&](int n, int busy) {
        cycle(n, busy);
        if (brokeAt >= 0.0 || hostsim::ExperimentTime() < kBreakAt) return;
        brokeAt = hostsim::ExperimentTime();
        for (modsim::Fault f : c.faults) {
            f.match = c.request;
            bus.InjectFault(c.address, f);
        }
    };
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(o, &r)) << r.error;
    ASSERT_GE(brokeAt, kBreakAt);

    // The module broke the replies to the request and its repeat: two in a
    // row, nothing between them.
    const std::vector<modsim::LogEntry> log = bus.Log();
    size_t first = log.size();
    for (size_t i = 0; i < log.size() && first == log.size(); i++)
        if (!log[i].fault.empty()) first = i;
    ASSERT_LT(first + 1, log.size()) << "the module broke no reply";
    EXPECT_EQ(0u, log[first].line.rfind(c.request, 0)) << log[first].line;
    EXPECT_EQ(log[first].line, log[first + 1].line) << "asked once more";
    EXPECT_FALSE(log[first + 1].fault.empty());
    for (size_t i = 0; i < c.sent.size(); i++)
        EXPECT_EQ(0u, log[first + i].reply.rfind(c.sent[i], 0)) << log[first + i].reply;
    for (size_t i = first + 2; i < log.size(); i++)
        EXPECT_TRUE(log[i].fault.empty()) << "only two replies broken";

    // Every reading the block delivered is its channel's true value, and it
    // delivered some before the broken replies.
    for (size_t j = 0; j < c.outputs.size(); j++) {
        SCOPED_TRACE("output " + std::to_string(j));
        size_t before = 0;
        for (const hostsim::ReleasedBlock& x : Delivered(r, b, static_cast<int>(j))) {
            ASSERT_FALSE(x.samples.empty());
            for (float v : x.samples)
                EXPECT_FLOAT_EQ(c.outputs[j], v) << "a sample of " << x.time << " s";
            before += x.releasedAt < brokeAt;
        }
        EXPECT_GE(before, 1u);
    }

    // The policy: the failure stops the experiment and shows its text, or
    // it shows the text once under the block's name and the block's module
    // is tried again later, while the others go on.
    char text[96];
    snprintf(text, sizeof text, "%s: Communication problem. Module on COM1, address %d.", c.block,
             c.address);
    ASSERT_EQ(1u, hostsim::Warnings().size());
    EXPECT_EQ(text, LastWarningText());
    EXPECT_EQ(c.stops ? "Error" : c.block, LastWarning()->caption);
    EXPECT_EQ(c.stops ? 1 : 0, r.stoppedByPlugin);

    // A healthy block on the line keeps every sweep but one due while the
    // failing request held the line: from the first broken request going
    // out, through the second broken reply and the guard of a quarter of the
    // 1.5 s reply time-out behind it. Slot by slot: each delivered once,
    // stamped with its slot and read within its own sweep, and a slot is
    // missed only where that hold falls within it.
    if (c.neighbour) {
        hostsim::Block* n = Named(c.neighbour);
        ASSERT_NE(nullptr, n);
        const double distance = 0.5;
        const double kChar = 10.0 / 9600;
        const modsim::LogEntry& ask = log[first];
        const modsim::LogEntry& repeat = log[first + 1];
        const double turnaround = static_cast<double>(ModuleAt(c.address).turnaroundUs) / 1e6;
        const Span held = {ExperimentSeconds(ask.timeS) -
                               static_cast<double>(ask.line.size() + 1) * kChar,
                           ExperimentSeconds(repeat.timeS) + turnaround +
                               static_cast<double>(repeat.reply.size()) * kChar + 1.5 / 4};
        std::vector<hostsim::ReleasedBlock> d = Delivered(r, n, 0);
        ExpectEverySlotBut(d, distance, kSeconds, {held});
        // Two exchanges and a guard are under a second, within which at
        // most two of its half-second sweeps fall due; all is steady a sweep
        // after that.
        const double hold = 2 * (1.5 / 4 + 0.05);
        const size_t due = static_cast<size_t>(kSeconds / distance);
        const size_t skipped = static_cast<size_t>(floor(hold / distance)) + 1;
        EXPECT_GE(d.size(), due - skipped);
        experimenttest::ExpectSweepsKeptOrSkipped(d, distance, brokeAt + 2 * distance + hold);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, BrokenReplies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& i) {
                             return std::string(i.param.name);
                         });

// A reply a start reads, answered broken on every ask, the first and its
// repeat: a reading that the start must have stops the experiment with the
// communication problem (the model number with the text of a module that
// gives no clean reply); a setting it may write without knowing the
// module's is written. A doubled reply's copy lands on the command after,
// whose own reply is held back behind it: that command is asked once more,
// and the start goes on as a clean one.
struct StartCase {
    const char* name;
    const char* worksheet;
    const char* block;
    int address;
    const char* command; // the start's read, broken on every answer after `skip`
    int skip;            // answers to the command that come whole first (the probe)
    modsim::Fault fault;
    const char* sent; // how the broken reply as sent begins
    // Null: the start fails; else what the start sends next, once the
    // command (or the command the copy landed on) has been asked.
    const char* written;
    // The command the copy of a doubled reply lands on; null: `command`.
    const char* victim = nullptr;
    // Fields of the block as the user set them in its dialog, by schema name.
    std::vector<std::pair<const char*, const char*>> fields = {};
    // The module before the start, and what it holds after one that wrote.
    std::function<void(modsim::Module&)> before = nullptr;
    std::function<void(const modsim::Module&)> after = nullptr;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

modsim::Fault Doubled(int copyMs) {
    modsim::Fault f(modsim::FaultKind::Double, 1);
    f.delayMs = copyMs;
    return f;
}

// The copy of a doubled reply comes this long after it, the reply of the
// command it lands on later still, well within the reply time-out.
const int kCopyMs = 300;
const int kHeldBackMs = 1500;

const StartCase kStarts[] = {
    // "$AA2": "!AATTCCFF".
    {"ConfigurationWithALetterPutIn", "analogin.wks", "Supply", 11, "$0B2", 1,
     Broken(modsim::FaultKind::Inserted, 5, "x"), "!0B08x", nullptr},
    {"ConfigurationOfAnOutputModuleWithADigitMore", "analogout.wks", "Drives", 24, "$182", 1,
     Broken(modsim::FaultKind::Inserted, 99, "5"), "!183306005\r", nullptr},
    {"ConfigurationOfACounterPadded", "alarm.wks", "Flow", 4, "$042", 1,
     Broken(modsim::FaultKind::Overlong, 10), "!045006000\r", nullptr},
    // "$AA8Cn": "!AACnRtt".
    {"ChannelTypeOfAnotherModule", "analogin.wks", "Mixed", 15, "$0F8C0", 0,
     Broken(modsim::FaultKind::OtherAddress), "!10C0R", nullptr},
    // The type of channel 0, of the code the block wants for channel 1, given
    // to the question for channel 1.
    {"ChannelTypeOfAnotherChannel", "analogin.wks", "Mixed", 15, "$0F8C1", 0,
     Broken(modsim::FaultKind::Garbage, 0, "0FC0R0F"), "!0FC0R0F\r", nullptr},
    // "$AA6" of an analog input module: "!AAMM".
    {"ChannelEnablesWithABlankBehind", "analogin.wks", "Supply", 11, "$0B6", 0,
     Broken(modsim::FaultKind::Inserted, 99, " "), "!0BFF \r", nullptr},
    // "@AADI" of an alarm input module: "!AAMOOII".
    {"AlarmStateOfAnotherModule", "alarm.wks", "Tank", 1, "@01DI", 0,
     Broken(modsim::FaultKind::OtherAddress), "!02", nullptr},
    // "$AA9N" of the two-channel output module: "!AATS".
    {"OutputTypeWithALetterPutIn", "analogout.wks", "Dampers", 23, "$1790", 0,
     Broken(modsim::FaultKind::Inserted, 3, "x"), "!17x00\r", nullptr},
    // "@AAGN" of the counter: "!AA" and eight digits. A preset the start
    // cannot read is written.
    {"PresetCut", "alarm.wks", "Flow", 4, "@04G0", 0, Broken(modsim::FaultKind::CutShort, 3),
     "!04\r", "@04P000000000"},
    // "@AARH" of an alarm input module: "!AA" and the limit in the format
    // of the module's readings ("+2.5000"). The module holds 2.5 where "Tank" wants 2.0: cut to
    // "+2." the
    // reply is no 2.0, and the block's limit is written.
    {"AlarmLimitCut",
     "alarm.wks",
     "Tank",
     1,
     "@01RH",
     0,
     Broken(modsim::FaultKind::CutShort, 6),
     "!01+2.\r",
     "@01HI+2.0000",
     nullptr,
     {},
     [](modsim::Module& m) { m.alarm.high = 2.5; },
     [](const modsim::Module& m) { EXPECT_DOUBLE_EQ(2.0, m.alarm.high); }},
    // Another module's limit, the one the block wants, is none of this
    // module's: the limit is written.
    {"AlarmLimitOfAnotherModule",
     "alarm.wks",
     "Tank",
     1,
     "@01RH",
     0,
     Broken(modsim::FaultKind::OtherAddress),
     "!02+2.0000\r",
     "@01HI+2.0000",
     nullptr,
     {},
     [](modsim::Module& m) { m.alarm.high = 2.0; },
     [](const modsim::Module& m) { EXPECT_DOUBLE_EQ(2.0, m.alarm.high); }},
    // "$AAF" of a 6000-series module whose watchdog is on: "!AA" and the
    // firmware, whose second character gives the time base ("A1.0": units of
    // 53 ms). Cut before it on every ask, it gives none: no time-out goes
    // out in units the module may not count in. Another reply's copy is
    // asked once more, and the time-out goes out in the module's units
    // (6 s: 113, 0x71).
    {"TimebaseCut",
     "alarm.wks",
     "Tank",
     1,
     "$01F",
     0,
     Broken(modsim::FaultKind::CutShort, 4),
     "!01A\r",
     nullptr,
     nullptr,
     {{"Watchdog_On", "1"}}},
    {"TimebaseDoubled",
     "alarm.wks",
     "Tank",
     1,
     "@01CE",
     0,
     Doubled(kCopyMs),
     "!01\r",
     "~01217100",
     "$01F",
     {{"Watchdog_On", "1"}}},
    // "$AAM": "!AA" and the module's name. Cut, or another module's, on
    // every ask, it names no model: the communication problem. The probe's
    // reply doubled onto it is a name no second reply agrees with: the name
    // is asked until two agree, and the start goes on.
    {"ModelCut", "alarm.wks", "Tank", 1, "$01M", 0, Broken(modsim::FaultKind::CutShort, 3), "!01\r",
     nullptr},
    {"ModelOfAnotherModule", "alarm.wks", "Tank", 1, "$01M", 0,
     Broken(modsim::FaultKind::OtherAddress), "!026011\r", nullptr},
    {"ModelDoubled", "alarm.wks", "Tank", 1, "$012", 0, Doubled(kCopyMs), "!010E0600\r", "~011",
     "$01M"},
    // Acknowledgements "!AA": cut, another module's, on every ask; another
    // reply's copy, once.
    {"AcknowledgementCut", "alarm.wks", "Tank", 1, "~011", 0,
     Broken(modsim::FaultKind::CutShort, 1), "!\r", nullptr},
    {"AcknowledgementOfAnotherModule", "alarm.wks", "Tank", 1, "@01EAM", 0,
     Broken(modsim::FaultKind::OtherAddress), "!02\r", nullptr},
    {"AcknowledgementDoubled", "alarm.wks", "Tank", 1, "@01DI", 0, Doubled(kCopyMs), "!0100000\r",
     "@01RH", "@01EAM"},
};

class BrokenStartReplies : public ExampleWorksheet,
                           public ::testing::WithParamInterface<StartCase> {};

TEST_P(BrokenStartReplies, AreAskedOnceMoreThenStopTheStartOrHaveTheSettingWritten) {
    const StartCase& c = GetParam();
    if (c.fields.empty())
        ASSERT_NO_FATAL_FAILURE(LoadExample(c.worksheet));
    else
        ASSERT_NO_FATAL_FAILURE(LoadWorksheetWithModules(Edited(c.worksheet, c.block, c.fields)));
    hostsim::Block* b = Named(c.block);
    ASSERT_NE(nullptr, b);
    if (c.before) {
        ASSERT_EQ(1, bus.EditModule(c.address, c.before));
    }
    if (c.skip) {
        modsim::Fault pass(modsim::FaultKind::Late, c.skip);
        pass.match = c.command;
        ASSERT_EQ(1, bus.InjectFault(c.address, pass));
    }
    modsim::Fault broken = c.fault;
    broken.match = c.command;
    // Every reply broken, but a doubled reply's: its copy lands once.
    if (!c.victim) broken.times = modsim::kAlways;
    ASSERT_EQ(1, bus.InjectFault(c.address, broken));
    if (c.victim) {
        modsim::Fault held(modsim::FaultKind::Late, 1);
        held.match = c.victim;
        held.delayMs = kHeldBackMs;
        ASSERT_EQ(1, bus.InjectFault(c.address, held));
    }

    int answer = Start(b);
    Settle();
    const std::vector<modsim::LogEntry> log = bus.Log();
    size_t at = log.size();
    for (size_t i = 0; i < log.size() && at == log.size(); i++)
        if (log[i].fault == modsim::FaultName(c.fault.kind)) at = i;
    ASSERT_LT(at, log.size()) << "the module broke no reply";
    EXPECT_EQ(c.command, log[at].line);
    EXPECT_EQ(0u, log[at].reply.rfind(c.sent, 0)) << log[at].reply;
    // The command whose reply was refused, and how often it was asked.
    const char* asked = c.command;
    if (c.victim) {
        // The copy is what the next command was answered with.
        asked = c.victim;
        at++;
    }
    size_t asks = 0;
    while (at + asks < log.size() && log[at + asks].line == asked)
        asks++;
    EXPECT_GE(asks, 2u) << asked << ": asked once more";
    if (!c.victim) {
        EXPECT_EQ(2u, asks) << asked;
        for (size_t i = 0; i < asks && at + i < log.size(); i++)
            EXPECT_EQ(0u, log[at + i].reply.rfind(c.sent, 0))
                << "broken again: " << log[at + i].reply;
    }
    if (c.written) {
        EXPECT_EQ(1, answer) << LastWarningText();
        EXPECT_EQ(0, hostsim::StopExperimentCalls());
        ASSERT_LT(at + asks, log.size());
        EXPECT_EQ(c.written, log[at + asks].line) << "sent after the broken replies";
        if (c.after) c.after(ModuleAt(c.address));
    } else {
        EXPECT_EQ(0, answer);
        EXPECT_EQ(1, hostsim::StopExperimentCalls());
        ASSERT_NE(nullptr, LastWarning());
        EXPECT_EQ(c.block, LastWarning()->caption);
        EXPECT_EQ(telviotest::kCommProblem, LastWarning()->text);
        EXPECT_EQ(at + asks, log.size()) << "nothing asked after the broken replies";
    }
    Stop(b);
}

INSTANTIATE_TEST_SUITE_P(Replies, BrokenStartReplies, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
