// A module slow to answer (45 ms after it has heard a command, as a module
// busy with its conversions does) breaks one acknowledgement of its start.
// The ask that got no reply leaves the port owing a line of that form for a
// while; the module's own acknowledgements of the next writes, of the same
// form and as late as it always answers, are its answers, never that owed
// line: the broken one costs a repeat, never the start. And a prompt module
// that looked slow for a while, its replies seen late, is not lost once its
// prompt answers repeat them. On an in-process line on the manual clock, so
// the run is the same every time.
#include "example_worksheet.h"
#include "experiment_run.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <string>
#include <vector>

namespace {

// The RTD module "Rack" of the example worksheet, at address 13 (0x0D).
const int kRack = 13;

struct SlowCase {
    const char* name;
    int checksum;           // the module uses checksums: the start's probe
                            // without them goes unanswered twice first
    modsim::FaultKind kind; // what becomes of the first configuration's acknowledgement
    int length;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SlowCase kSlow[] = {
    // "!0D" and its checksum cut to "!0".
    {"CutWithChecksums",   1, modsim::FaultKind::CutShort,   2},
    // "!0D" without its carriage return: the ask times out.
    {"NeverEnded",         0, modsim::FaultKind::NeverEnded, 0},
    {"NeverEndedWithChecksums", 1, modsim::FaultKind::NeverEnded, 0},
    // No reply at all.
    {"Silent",             0, modsim::FaultKind::Silence,    0},
};
// clang-format on

class SlowModule : public telviotest::LineTest, public ::testing::WithParamInterface<SlowCase> {
  protected:
    // The Rack started and run for a second against its module, 45 ms slow;
    // with `fault` on the first configuration write's reply when `broken`.
    // 1 when it started; the lines the module heard in `lines`, the
    // settings it was left with in `writes`.
    int StartRack(const SlowCase& c, bool broken, std::vector<std::string>* lines,
                  std::vector<std::string>* writes) {
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        if (bus->HasModule(kRack)) bus->RemoveModule(kRack);
        EXPECT_EQ(1, bus->AddModule(kRack, "7015", c.checksum));
        bus->EditModule(kRack, [](modsim::Module& m) { m.turnaroundUs = 45000; });
        if (broken) {
            modsim::Fault f(c.kind, 1);
            f.match = "%";
            f.length = c.length;
            EXPECT_EQ(1, bus->InjectFault(kRack, f));
        }
        telviotest::Worksheet w = telviotest::Worksheet::Of("analogin.wks", {"Rack"});
        std::string error;
        EXPECT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
        heard.clear();
        hostsim::ExperimentResult r;
        const int started = Run(1.0, &r);
        lines->clear();
        for (const Heard& h : heard)
            lines->push_back(h.line);
        modsim::Module m;
        EXPECT_EQ(1, bus->GetModule(kRack, &m));
        *writes = m.writes;
        return started;
    }
};

TEST_P(SlowModule, OneBrokenAcknowledgementCostsARepeatNeverTheStart) {
    const SlowCase& c = GetParam();
    ASSERT_EQ(1, Bind("Telvio.so"));
    std::vector<std::string> clean, cleanWrites;
    ASSERT_EQ(1, StartRack(c, false, &clean, &cleanWrites));
    ASSERT_TRUE(hostsim::Warnings().empty()) << hostsim::Warnings()[0].text;
    // The start writes more than the configuration, each acknowledged in
    // the same form.
    ASSERT_GE(cleanWrites.size(), 2u) << ::testing::PrintToString(clean);

    std::vector<std::string> once, onceWrites;
    EXPECT_EQ(1, StartRack(c, true, &once, &onceWrites));
    for (const hostsim::Warning& w : hostsim::Warnings())
        ADD_FAILURE() << w.caption << ": " << w.text;
    // The same start, the configuration asked once more.
    size_t at = 0;
    while (at < once.size() && once[at].compare(0, 1, "%") != 0)
        at++;
    ASSERT_LT(at + 1, once.size());
    EXPECT_EQ(once[at], once[at + 1]) << "asked once more";
    once.erase(once.begin() + static_cast<long>(at));
    // The start's own lines alike; the run's reads after them may differ.
    ASSERT_GE(once.size(), clean.size());
    size_t start = 0;
    while (start < clean.size() && clean[start].compare(0, 1, "#") != 0)
        start++;
    EXPECT_EQ(std::vector<std::string>(clean.begin(), clean.begin() + static_cast<long>(start)),
              std::vector<std::string>(once.begin(), once.begin() + static_cast<long>(start)));
    // The module took the configuration twice, the same both times.
    std::vector<std::string> writes = onceWrites;
    for (size_t i = 0; i < writes.size(); i++)
        if (writes[i].compare(0, 1, "%") == 0) {
            writes.erase(writes.begin() + static_cast<long>(i));
            break;
        }
    EXPECT_EQ(cleanWrites, writes) << "the module left as a clean start leaves it";
}

INSTANTIATE_TEST_SUITE_P(Starts, SlowModule, ::testing::ValuesIn(kSlow),
                         [](const ::testing::TestParamInfo<SlowCase>& i) { return i.param.name; });

// A prompt module the PC saw answering late for a while (the PC busy with
// something else: a reply that waits in the port is seen late) is not lost
// when the PC sees its answers in time again: a prompt answer that repeats a
// recent reading costs at most a repeat, and from then on every reading is
// delivered.
class SeenLate : public telviotest::LineTest {};

TEST_F(SeenLate, AfterABusySpellEveryReadingIsDeliveredAgain) {
    ASSERT_EQ(1, Bind("Telvio.so"));
    ASSERT_EQ(1, bus->AddModule(kRack, "7015", 0));
    // Both channels are read twice a second: for its first minute every
    // reading is seen 100 ms late. Channel 0 changes for 50 s, then stays,
    // as channel 2 always does: from then on every reply repeats a recent one.
    const double spell = 60.0;
    modsim::Fault late(modsim::FaultKind::Late, 4 * static_cast<int>(spell));
    late.match = "#0D";
    late.delayMs = 100;
    ASSERT_EQ(1, bus->InjectFault(kRack, late));
    telviotest::Worksheet w = telviotest::Worksheet::Of("analogin.wks", {"Rack"});
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(spell + 20.0, &r, 200, [this](double t) {
                  if (t < 50.0) bus->SetChannel(kRack, 0, t);
              }));
    for (const hostsim::Warning& w : hostsim::Warnings())
        ADD_FAILURE() << w.caption << ": " << w.text;
    // From five seconds after the spell on, every slot of both channels has
    // its reading: the readings go on twice a second.
    const float values[] = {50.0f, 0.0f};
    for (int output = 0; output < 2; output++) {
        SCOPED_TRACE("output " + std::to_string(output));
        std::vector<hostsim::ReleasedBlock> d;
        for (const hostsim::ReleasedBlock& x :
             experimenttest::Delivered(r, hostsim::BlockAt(0), output))
            if (x.time >= spell + 5.0) d.push_back(x);
        ASSERT_EQ(30u, d.size());
        for (size_t i = 0; i < d.size(); i++) {
            EXPECT_DOUBLE_EQ(spell + 5.0 + 0.5 * static_cast<double>(i), d[i].time);
            ASSERT_FALSE(d[i].samples.empty());
            EXPECT_FLOAT_EQ(values[output], d[i].samples[0]);
        }
    }
}

} // namespace
