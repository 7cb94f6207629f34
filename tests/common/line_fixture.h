// The shipped plug-in in the stand-in host against modules on an in-process
// line (line_world.h), everything on the manual clock: starts, blocking
// queries and cycles alike, with no thread and no pseudo-terminal, so a test
// is the same run every time. COM1 runs at 9600 baud, 8 data bits, 1 stop
// bit, no parity. Every line a module heard is logged with the moment it
// heard it and what it sent back.
#ifndef TESTS_COMMON_LINE_FIXTURE_H
#define TESTS_COMMON_LINE_FIXTURE_H

#include "line_world.h"
#include "plugin_fixture.h"

#include "modsim.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace telviotest {

class LineTest : public PluginTest {
  protected:
    struct Heard {
        double at; // experiment seconds (before the experiment: from the clock's start)
        std::string line, reply;
    };

    void SetUp() override {
        WinapiDialogsReset();
        WinapiUseManualClock(1000000);
        PluginTest::SetUp();
        std::ofstream(dir + "/XX02.ini") << "[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n";
        bus = world.Attach(1);
        ASSERT_NE(nullptr, bus);
        bus->SetTrace([this](const modsim::LogEntry& e) {
            heard.push_back({Seconds(world.ReceivingAt()), e.line, e.reply});
        });
    }
    void TearDown() override {
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        if (plugin.module) hostsim::FinishPlugin(&plugin);
        world.Detach();
        WinapiDialogsReset();
        WinapiUseRealClock();
        PluginTest::TearDown();
    }

    // Experiment seconds of a moment of the clock.
    double Seconds(unsigned long long us) const {
        return (static_cast<double>(us) - static_cast<double>(experimentUs)) / 1e6;
    }

    // The worksheet's experiment for `seconds`: each cycle takes the host
    // `cycleUs` of the clock, a cycle that delivered nothing is followed by
    // the host's rest of 1 ms. 1 when every block started.    // `onCycle`, when given, is called
    // after every cycle with the experiment time.
    int Run(double seconds, hostsim::ExperimentResult* result, DWORD cycleUs = 200,
            const std::function<void(double)>& onCycle = nullptr) {
        hostsim::ExperimentOptions o;
        o.seconds = seconds;
        o.idleSleepMs = 1;
        o.realSecondsLimit = 60.0;
        o.onStarted = [this] {
            experimentUs = WinapiClockMicroseconds();
            heardBeforeRun = heard.size();
        };
        o.onCycle = [cycleUs, onCycle](int, int) {
            WinapiAdvanceClockMicroseconds(cycleUs);
            if (onCycle) onCycle(hostsim::ExperimentTime());
        };
        return hostsim::RunExperiment(o, result);
    }

    LineWorld world;
    modsim::Bus* bus = nullptr;
    std::vector<Heard> heard;
    size_t heardBeforeRun = 0; // of `heard`, the lines the blocks' starts sent
    unsigned long long experimentUs = 0;
};

} // namespace telviotest

#endif
