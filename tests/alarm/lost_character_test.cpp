// A character lost on the line, where the user meets it: the fields that
// modules send at a fixed width (an event count, a decimal count, a preset
// or an alarm limit, a minimum signal width), each as the module sends it,
// one character short, and with one character dropped from its middle. On a
// line without checksums nothing else tells such a reply from a good one,
// yet it is never a value and never a setting the module is taken to hold:
// in the run the request is asked once more, and every slot of the block
// and of a healthy block beside it has its true value; at the start, where
// the read and its repeat both come broken, the setting is written, so the
// module holds the block's value afterwards.
#include "alarm_fixture.h"
#include "experiment_run.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using alarmtest::AlarmTest;
using alarmtest::kND6012;
using alarmtest::kND6080;
using Lines = std::vector<std::string>;

// The reply as the module makes it, or one it breaks: one character short
// (the first `keep` characters), or without the character at `at`.
struct Reply {
    int broken;
    modsim::Fault fault;
};
Reply Whole() {
    return {0, modsim::Fault()};
}
Reply CutTo(int keep) {
    modsim::Fault f(modsim::FaultKind::CutShort, 1);
    f.length = keep;
    return {1, f};
}
Reply Dropped(int at) {
    modsim::Fault f(modsim::FaultKind::Dropped, 1);
    f.length = at;
    return {1, f};
}

// The setting a start reads and writes where the module holds another.
enum Setting { NONE, PRESET, ALARM_LIMIT, WIDTH_LOW };

void Want(ND6080_Param* p, Setting s, unsigned value) {
    switch (s) {
    case PRESET: p->Counter_Value[0] = value; break;
    case ALARM_LIMIT:
        p->Alarm_On[0] = 1;
        p->Alarm_Value[0] = value;
        break;
    case WIDTH_LOW: p->Width_Low = static_cast<int>(value); break;
    case NONE: break;
    }
}

// Where the module keeps the setting; null for none.
unsigned* Held(modsim::Module& m, Setting s) {
    switch (s) {
    case PRESET: return &m.counter.preset[0];
    case ALARM_LIMIT: return &m.counter.alarmLimit[0];
    case WIDTH_LOW: return reinterpret_cast<unsigned*>(&m.counter.widthLow);
    case NONE: break;
    }
    return nullptr;
}

struct LostCase {
    const char* name;
    const char* plugin; // the family
    int menu;
    int address; // the block whose module breaks its reply; a healthy one at address + 1
    WORD channels;
    double input;        // what channel 0 of both modules reads: a voltage, or counts
    const char* command; // the read whose first reply is the case's
    Reply reply;
    const char* sent; // that reply as the module sent it
    // A start's read: the setting, what the modules hold and what the
    // blocks want, and the line the start sends next, the setting written or
    // the step after it. A read of the run: NONE.
    Setting setting;
    unsigned held, wanted;
    const char* next;
    std::vector<float> values; // every output's value at every slot
};

void PrintTo(const LostCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const LostCase kCases[] = {
    // "@AARE": the event count, always five digits. ND6012 at address 3
    // counting 1234, its input at 1.25 V.
    {"EventCountWhole",   "Telvio.so", kND6012, 3, 0x11, 1.25, "@03RE", Whole(),    "!0301234\r",
     NONE, 0, 0, nullptr, {1.25f, 1234.0f}},
    {"EventCountCut",     "Telvio.so", kND6012, 3, 0x11, 1.25, "@03RE", CutTo(7),   "!030123\r",
     NONE, 0, 0, nullptr, {1.25f, 1234.0f}},
    {"EventCountDropped", "Telvio.so", kND6012, 3, 0x11, 1.25, "@03RE", Dropped(5), "!030134\r",
     NONE, 0, 0, nullptr, {1.25f, 1234.0f}},
    // "#AAND": the decimal count of the default family, always ten digits.
    // Counter 0 at 65535.
    {"DecimalCountWhole",   "Plug.so", kND6080, 4, 0x01, 65535, "#040D", Whole(),    ">0000065535\r",
     NONE, 0, 0, nullptr, {65535.0f}},
    {"DecimalCountCut",     "Plug.so", kND6080, 4, 0x01, 65535, "#040D", CutTo(10),  ">000006553\r",
     NONE, 0, 0, nullptr, {65535.0f}},
    {"DecimalCountDropped", "Plug.so", kND6080, 4, 0x01, 65535, "#040D", Dropped(6), ">000005535\r",
     NONE, 0, 0, nullptr, {65535.0f}},
    // "@AAGN": a preset, always eight hexadecimal digits. The start loads
    // it into the counter, whose count of 1000 then comes on top of it.
    {"PresetWhole",   "Telvio.so", kND6080, 4, 0x01, 1000, "@04G0", Whole(),    "!0400000005\r",
     PRESET, 5, 5, "$0460", {1005.0f}},
    {"PresetCut",     "Telvio.so", kND6080, 4, 0x01, 1000, "@04G0", CutTo(10),  "!040000000\r",
     PRESET, 5, 0, "@04P000000000", {1000.0f}},
    {"PresetDropped", "Telvio.so", kND6080, 4, 0x01, 1000, "@04G0", Dropped(7), "!040000234\r",
     PRESET, 0x1234, 0x234, "@04P000000234", {1564.0f}},
    // "@AARP": the alarm limit of counter 0, the same eight digits.
    {"AlarmLimitCut", "Telvio.so", kND6080, 4, 0x01, 1000, "@04RP", CutTo(10),  "!040000001\r",
     ALARM_LIMIT, 0x10, 1, "@04PA00000001", {1000.0f}},
    // "$AA0L": the minimum width of a low level, five digits ("%05d").
    {"WidthWhole",   "Telvio.so", kND6080, 4, 0x01, 1000, "$040L", Whole(),    "!0401000\r",
     WIDTH_LOW, 1000, 1000, "$040H", {1000.0f}},
    {"WidthCut",     "Telvio.so", kND6080, 4, 0x01, 1000, "$040L", CutTo(7),   "!040100\r",
     WIDTH_LOW, 1000, 100, "$040L00100", {1000.0f}},
    {"WidthDropped", "Telvio.so", kND6080, 4, 0x01, 1000, "$040L", Dropped(5), "!040110\r",
     WIDTH_LOW, 1010, 110, "$040L00110", {1000.0f}},
    // The default family writes and reads them in four digits ("%04d").
    {"FourDigitWidthWhole",   "Plug.so", kND6080, 4, 0x01, 1000, "$040L", Whole(),    "!041000\r",
     WIDTH_LOW, 1000, 1000, "$040H", {1000.0f}},
    {"FourDigitWidthCut",     "Plug.so", kND6080, 4, 0x01, 1000, "$040L", CutTo(6),   "!04100\r",
     WIDTH_LOW, 1000, 100, "$040L0100", {1000.0f}},
    {"FourDigitWidthDropped", "Plug.so", kND6080, 4, 0x01, 1000, "$040L", Dropped(4), "!04110\r",
     WIDTH_LOW, 1010, 110, "$040L0110", {1000.0f}},
};
// clang-format on

class LostCharacter : public AlarmTest, public ::testing::WithParamInterface<LostCase> {};

// Four sweeps a second apart.
const double kDistance = 1.0;
const size_t kSlots = 4;

TEST_P(LostCharacter, IsNeverAValueNorASettingTheModuleHolds) {
    const LostCase& c = GetParam();
    Load(c.plugin);
    const int addresses[] = {c.address, c.address + 1};
    std::vector<hostsim::Block*> blocks;
    for (int a : addresses) {
        ASSERT_EQ(1, bus.AddModule(a, c.menu == kND6080 ? "6080" : "6012", 0));
        ASSERT_EQ(1, FamilyWidths(a, c.plugin));
        ASSERT_EQ(1, bus.EditModule(a, [&](modsim::Module& m) {
            if (unsigned* held = Held(m, c.setting)) *held = c.held;
        }));
        bus.SetChannel(a, 0, c.input);
        hostsim::Block* b = NewBlock(c.menu, a);
        ASSERT_NE(nullptr, b);
        Channels(b, c.channels);
        Mess(b)->Sample_Distance = kDistance;
        if (c.setting != NONE) Want(P80(b), c.setting, c.wanted);
        blocks.push_back(b);
    }
    if (c.reply.broken) {
        modsim::Fault f = c.reply.fault;
        f.match = c.command;
        // A start's read is broken on every ask, the first and its repeat:
        // the start learns nothing of the module's setting.
        if (c.next) f.times = modsim::kAlways;
        ASSERT_EQ(1, bus.InjectFault(c.address, f));
    }
    bus.ClearLog();
    hostsim::ExperimentResult r = Run(kDistance * kSlots, [&] {
        // The starts have cleared the event counters.
        if (c.menu == kND6012) {
            for (int a : addresses)
                bus.EditModule(a, [](modsim::Module& m) { m.events = 1234; });
        }
    });
    EXPECT_EQ(0, r.stoppedByPlugin) << LastWarningText();
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();

    // The module sent the case's reply, exactly, to the first read.
    const Lines replies = RepliesTo(c.command);
    ASSERT_FALSE(replies.empty()) << "no read " << c.command;
    EXPECT_EQ(c.sent, replies[0]);
    const std::vector<modsim::LogEntry> log = bus.Log();
    if (c.next) {
        // A start's read: what the start sends next to that module, and
        // what the module holds after it.
        size_t at = 0;
        while (at < log.size() && log[at].line != c.command)
            at++;
        // A broken reply is asked for once more, and broken again.
        const size_t asks = c.reply.broken ? 2 : 1;
        for (size_t i = 0; i < asks; i++) {
            ASSERT_LT(at + i, log.size());
            EXPECT_EQ(c.command, log[at + i].line);
            EXPECT_EQ(c.sent, log[at + i].reply);
        }
        ASSERT_LT(at + asks, log.size());
        EXPECT_EQ(c.next, log[at + asks].line) << "after the reply " << log[at].reply;
        for (int a : addresses) {
            modsim::Module m = ModuleAt(a);
            const unsigned* held = Held(m, c.setting);
            ASSERT_NE(nullptr, held);
            EXPECT_EQ(c.wanted, *held) << "held by the module at " << a;
        }
    } else {
        // A read of the run: a broken reply is asked for once more, and
        // every other reply is whole.
        const size_t reads = static_cast<size_t>(Count(c.command));
        EXPECT_EQ(kSlots + static_cast<size_t>(c.reply.broken), reads);
        for (size_t i = 1; i < replies.size(); i++)
            EXPECT_EQ(replies[c.reply.broken ? 1 : 0], replies[i]) << "reply " << i;
        if (c.reply.broken) {
            EXPECT_NE(c.sent, replies[1]);
        }
    }

    // Every slot of every output of both blocks has its true value.
    for (hostsim::Block* b : blocks) {
        for (size_t j = 0; j < c.values.size(); j++) {
            SCOPED_TRACE(testing::Message() << b->record.szName << " output " << j);
            experimenttest::ExpectEverySlot(Delivered(r, b, static_cast<int>(j)), kSlots, kDistance,
                                            c.values[j]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, LostCharacter, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LostCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
