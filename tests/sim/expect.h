// What a start must leave in each module, worked out from the worksheet and
// the modules as they were before the starts, apart from the plug-in.
#ifndef TESTS_SIM_EXPECT_H
#define TESTS_SIM_EXPECT_H

#include "sim.h"
#include "world.h"

#include <map>
#include <string>

namespace sim {

// 1 for a block type (its menu id) whose start's settings are worked out.
int Covered(int menuId);

// Per module ("COMp:AA"), the settings text its blocks' starts leave it
// with, for the modules whose every block is of a type worked out.
std::map<std::string, std::string>
ExpectedSettings(const Scenario& s, const RunRecord& r,
                 const std::map<std::string, modsim::Module>& before);

} // namespace sim

#endif
