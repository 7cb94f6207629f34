// A worksheet loaded by the stand-in host into the plug-in of a family, and
// the modules it names simulated on COM1: the fixture of the tests that meet
// module replies where the user meets them.
#ifndef TESTS_REPLIES_WORKSHEET_FIXTURE_H
#define TESTS_REPLIES_WORKSHEET_FIXTURE_H

#include "bus_fixture.h"
#include "example_worksheet.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace repliestest {

class WorksheetTest : public telviotest::BusTest {
  protected:
    // The worksheet at `path` in the plug-in under the file name `plugin`
    // (its family), and a module of the model each block names at its
    // address on COM1, none other.
    void LoadWorksheetWithModules(const std::string& path, const char* plugin = "Telvio.so") {
        for (int a = 0; a < 256; a++)
            if (bus.HasModule(a)) bus.RemoveModule(a);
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
    // The worksheet `file` of the examples with the fields of `block` set to
    // the values given, by schema name, saved into the test's folder; its
    // path.
    std::string Edited(const char* file, const char* block,
                       const std::vector<std::pair<const char*, const char*>>& fields) {
        telviotest::Worksheet w = telviotest::Worksheet::Whole(file);
        for (const auto& f : fields)
            w.Field(block, f.first, f.second);
        std::string path = dir + "/edited.wks";
        std::ofstream(path) << w.Text();
        return path;
    }
    static hostsim::Block* Named(const char* name) {
        for (int i = 0; i < hostsim::BlockCount(); i++)
            if (std::string(hostsim::BlockAt(i)->record.szName) == name) return hostsim::BlockAt(i);
        return nullptr;
    }
};

} // namespace repliestest

#endif
