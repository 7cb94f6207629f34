// Modules whose answers do not all come equally soon: a module busy with a
// conversion or with its memory answers one command later than another, and
// an adapter that passes bytes on in bursts shows the same reply a few
// milliseconds sooner or later. Their starts acknowledge every write with the
// same "!AA", and a steady input gives the same reading every time, so reply
// after reply repeats a recent one. None of that is a stray line: the start
// asks what a module of steady answers is asked, once each, and the run
// delivers every slot the same. On an in-process line on the manual clock.
#include "example_worksheet.h"
#include "experiment_run.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <string>
#include <vector>

namespace {

struct UnevenModule {
    int address;
    const char* model;
};

struct UnevenCase {
    const char* name;
    const char* worksheet;
    std::vector<std::string> blocks;
    std::vector<UnevenModule> modules;
    long long turnaroundUs; // the soonest a module answers
    long long spreadUs;     // each answer up to this much later again
};

void PrintTo(const UnevenCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<UnevenModule> kAlarmModules = {
    {1, "6011"}, {2, "7011"}, {3, "6012"}, {4, "6080"}};
const std::vector<std::string> kAlarmBlocks = {"Tank", "Furnace", "Supply", "Flow"};
const std::vector<UnevenModule> kDoorModule = {{1, "7050"}};
const std::vector<std::string> kDoorBlocks = {"Door", "Lamps"};

// clang-format off
const UnevenCase kUneven[] = {
    // Answers from 10 to 25 ms after the command, and so on.
    {"AlarmModules10To25ms", "alarm.wks", kAlarmBlocks, kAlarmModules, 10000, 15000},
    {"AlarmModules2To30ms",  "alarm.wks", kAlarmBlocks, kAlarmModules, 2000,  28000},
    {"AlarmModules20To30ms", "alarm.wks", kAlarmBlocks, kAlarmModules, 20000, 10000},
    // A steady digital input read and its outputs written.
    {"DigitalModule5To20ms", "digital.wks", kDoorBlocks, kDoorModule, 5000, 15000},
    {"DigitalModule1To16ms", "digital.wks", kDoorBlocks, kDoorModule, 1000, 15000},
};
// clang-format on

struct Outcome {
    int started = 0;
    std::vector<std::string> startLines; // what the modules heard before the experiment
    std::vector<std::string> warnings;
    std::vector<hostsim::ReleasedBlock> delivered;
};

class UnevenAnswers : public telviotest::LineTest,
                      public ::testing::WithParamInterface<UnevenCase> {
  protected:
    Outcome RunWith(const UnevenCase& c, long long turnaroundUs, long long spreadUs) {
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        for (const UnevenModule& m : c.modules) {
            if (bus->HasModule(m.address)) bus->RemoveModule(m.address);
            EXPECT_EQ(1, bus->AddModule(m.address, m.model, 0));
            bus->SetChannel(m.address, 0, 2.25);
            bus->SetDigitalInputs(m.address, 0x5);
            const long long turnaround = turnaroundUs;
            bus->EditModule(m.address, [turnaround, spreadUs, &m](modsim::Module& module) {
                module.turnaroundUs = turnaround;
                module.turnaroundSpreadUs = spreadUs;
                module.spreadState = static_cast<unsigned long long>(m.address);
            });
        }
        telviotest::Worksheet w = telviotest::Worksheet::Of(c.worksheet, c.blocks);
        std::string error;
        EXPECT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
        heard.clear();
        hostsim::ExperimentResult r;
        Outcome o;
        o.started = Run(4.0, &r);
        for (size_t i = 0; i < heardBeforeRun && i < heard.size(); i++)
            o.startLines.push_back(heard[i].line);
        for (const hostsim::Warning& x : hostsim::Warnings())
            o.warnings.push_back(x.caption + ": " + x.text);
        const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
        o.delivered.assign(all.begin() + static_cast<long>(r.firstOutputBlock), all.end());
        return o;
    }
};

TEST_P(UnevenAnswers, AreNeverTakenForStrays) {
    const UnevenCase& c = GetParam();
    ASSERT_EQ(1, Bind("Telvio.so"));
    // Steady answers as late as the uneven ones come at the latest: the line
    // has room for every slot at that.
    const Outcome steady = RunWith(c, c.turnaroundUs + c.spreadUs, 0);
    ASSERT_EQ(1, steady.started);
    ASSERT_TRUE(steady.warnings.empty()) << steady.warnings[0];
    ASSERT_FALSE(steady.delivered.empty());

    const Outcome uneven = RunWith(c, c.turnaroundUs, c.spreadUs);
    EXPECT_EQ(1, uneven.started);
    EXPECT_TRUE(uneven.warnings.empty()) << uneven.warnings[0];
    // Every command of the start asked once, as for steady answers.
    EXPECT_EQ(steady.startLines, uneven.startLines);
    // Every slot of every output delivered, stamped and valued alike.
    ASSERT_EQ(steady.delivered.size(), uneven.delivered.size());
    for (size_t i = 0; i < steady.delivered.size(); i++) {
        const hostsim::ReleasedBlock& a = steady.delivered[i];
        const hostsim::ReleasedBlock& b = uneven.delivered[i];
        EXPECT_EQ(a.output, b.output) << "block " << i;
        EXPECT_DOUBLE_EQ(a.time, b.time) << "block " << i;
        EXPECT_EQ(a.samples, b.samples) << "block " << i << " at " << a.time;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, UnevenAnswers, ::testing::ValuesIn(kUneven),
                         [](const ::testing::TestParamInfo<UnevenCase>& i) {
                             return i.param.name;
                         });

} // namespace
