// A module slow to answer (45 ms after it has heard a command, as a module
// busy with its conversions does) breaks one acknowledgement of its start.
// The ask that got no reply leaves the port owing a line of that form for a
// while; the module's own acknowledgements of the next writes, of the same
// form and as late as it always answers, are its answers, never that owed
// line: the broken one costs a repeat, never the start. On an in-process
// line on the manual clock, so the run is the same every time.
#include "example_worksheet.h"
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

} // namespace
