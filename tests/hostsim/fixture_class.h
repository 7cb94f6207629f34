// A module class of the test's own in the stand-in host: its blocks take
// every class message of their life and process with the test's procedure.
#ifndef TESTS_HOSTSIM_FIXTURE_CLASS_H
#define TESTS_HOSTSIM_FIXTURE_CLASS_H

#include "hostsim/hostsim.h"

#include <gtest/gtest.h>

#include <string.h>

namespace hostsimtest {

inline int MODULE_CALL FixtureClassProc(ModuleRecord*, int msg, int, int) {
    return msg == MODMSG_CREATE || msg == MODMSG_START || msg == MODMSG_STOP ||
           msg == MODMSG_AFTER_LOAD || msg == MODMSG_CHANNEL_TIMING;
}

// Registers the class `name`, its blocks processed by `process`.
inline void RegisterFixtureClass(const char* name, ModuleProcessProc process) {
    ModuleClassRecord r;
    memset(&r, 0, sizeof r);
    r.pszClassName = name;
    r.pszDefaultName = name;
    r.pszDescription = "Fixture";
    r.uParamSize = 4;
    r.pfnClassProc = FixtureClassProc;
    r.pfnProcess = process;
    ASSERT_EQ(1, hostsim::RegisterClassRecord(&r));
}

} // namespace hostsimtest

#endif
