// Replies of the form a module may give where the protocol has two, where
// the user meets them: the worksheet forms.wks in the plug-in of the family
// "XX03", against the modules it names, simulated on COM1. Three digital
// input modules answer "$AA6" with the four data characters alone, beside a
// healthy neighbour that sends two zeros behind them; every block delivers
// the lines its module reports at every sweep, and every request is answered
// once.
#include "worksheet_fixture.h"

#include <string>
#include <vector>

namespace {

class ReplyForms : public repliestest::WorksheetTest {};

TEST_F(ReplyForms, AnImageOfItsFourDataCharactersAloneIsTakenBesideOneWithTwoZerosBehind) {
    ASSERT_NO_FATAL_FAILURE(LoadWorksheetWithModules(TELVIO_REPLIES "/forms.wks", "xx03.so"));
    // The data characters 0F00: the isolated module's inputs first, lines 0
    // to 3 set; the other module's outputs first, its inputs clear. 2001:
    // lines 0 and 13 of the fourteen-line module, whose byte image holds
    // lines 0 to 7. 8001: lines 0 and 15 of the sixteen-line neighbour.
    for (int address : {7, 1, 10})
        ASSERT_EQ(1, bus.SetShortForm(address, 1));
    bus.SetDigitalInputs(7, 0x0F);
    bus.SetDigitalInputs(1, 0x00);
    bus.EditModule(1, [](modsim::Module& m) { m.digitalOutputs = 0x0F; });
    bus.SetDigitalInputs(10, 0x2001);
    bus.SetDigitalInputs(8, 0x8001);
    const struct {
        const char* block;
        const char* request;
        const char* reply;
        std::vector<float> outputs;
    } blocks[] = {
        {"Isolated", "$076", "!0F00\r", {5, 5, 5, 5, 0, 0, 0, 0}},
        {"Door", "$016", "!0F00\r", {0, 0, 0, 0, 0, 0, 0}},
        {"Switches", "$0A6", "!2001\r", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Panel", "$086", "!800100\r", {5, 0, 0, 5}},
    };

    // Until every block has delivered its sweeps due at 0, 0.5, 1.0, 1.5 and
    // 2.0 s.
    const size_t sweeps = 5;
    std::vector<const hostsim::Block*> all;
    for (const auto& x : blocks) {
        all.push_back(Named(x.block));
        ASSERT_NE(nullptr, all.back()) << x.block;
    }
    hostsim::ExperimentOptions o = Manual(10.0);
    o.until = experimenttest::UntilDelivered(all, sweeps);
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(o, &r)) << r.error;
    EXPECT_EQ(1, r.ended);
    EXPECT_EQ(0, r.stoppedByPlugin);
    EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
    const std::vector<modsim::LogEntry> log = bus.Log();
    for (const auto& x : blocks) {
        SCOPED_TRACE(x.block);
        hostsim::Block* b = Named(x.block);
        ASSERT_NE(nullptr, b);
        ASSERT_EQ(x.outputs.size(), static_cast<size_t>(b->record.uOutputs));
        // Asked once a sweep, and answered in the module's form.
        EXPECT_EQ(sweeps, Starting(x.request).size());
        for (const modsim::LogEntry& e : log) {
            if (e.line != x.request) continue;
            EXPECT_EQ(x.reply, e.reply);
        }
        for (size_t j = 0; j < x.outputs.size(); j++) {
            SCOPED_TRACE("output " + std::to_string(j));
            const std::vector<hostsim::ReleasedBlock> d = Delivered(r, b, static_cast<int>(j));
            ASSERT_EQ(sweeps, d.size());
            for (size_t k = 0; k < d.size(); k++) {
                EXPECT_DOUBLE_EQ(0.5 * static_cast<double>(k), d[k].time);
                EXPECT_EQ(std::vector<float>{x.outputs[j]}, d[k].samples);
            }
        }
    }
}

} // namespace
