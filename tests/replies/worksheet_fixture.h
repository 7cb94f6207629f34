// A worksheet loaded by the stand-in host into the plug-in of a family, and
// the modules it names simulated on COM1: the fixture of the tests that meet
// module replies where the user meets them.
#ifndef TESTS_REPLIES_WORKSHEET_FIXTURE_H
#define TESTS_REPLIES_WORKSHEET_FIXTURE_H

#include "bus_fixture.h"

#include <string>
#include <vector>

namespace repliestest {

class WorksheetTest : public telviotest::BusTest {
  protected:
    // The worksheet at `path` in the plug-in under the file name `plugin`
    // (its family), and a module of the model each block names at its
    // address on COM1.
    void LoadWorksheetWithModules(const std::string& path, const char* plugin = "Telvio.so") {
        ASSERT_EQ(1, Load(plugin));
        std::string error;
        ASSERT_EQ(1, hostsim::LoadWorksheet(path.c_str(), &error)) << error;
        std::vector<hostsim::WorksheetModule> modules;
        ASSERT_EQ(1, hostsim::WorksheetModules(&modules, &error)) << error;
        for (const hostsim::WorksheetModule& m : modules) {
            ASSERT_EQ(telviotest::kPort, m.port);
            ASSERT_EQ(1, bus.AddModule(m.address, m.model, 0)) << m.model;
        }
    }
    // An example worksheet of the family "TELV".
    void LoadExample(const char* worksheet) {
        LoadWorksheetWithModules(std::string(TELVIO_EXAMPLES "/") + worksheet);
    }
    static hostsim::Block* Named(const char* name) {
        for (int i = 0; i < hostsim::BlockCount(); i++)
            if (std::string(hostsim::BlockAt(i)->record.szName) == name) return hostsim::BlockAt(i);
        return nullptr;
    }
};

} // namespace repliestest

#endif
