// The host's timing of processing calls (`hostsim run --timing`): the
// longest call and which one it was, and the 99.9th percentile of all calls,
// so that one stall of the machine can be told from a path that is slow
// every so often. On the manual clock each call of the fixture block takes
// exactly as long as the case says.
#include "fixture_class.h"
#include "hostsim/internal.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Microseconds the fixture's calls take, by call number from 1; the others
// take kUsualUs.
const DWORD kUsualUs = 5;
std::map<long, DWORD> slowCalls;
long callsMade = 0;

int MODULE_CALL TimedProcess(ModuleRecord*) {
    callsMade++;
    auto slow = slowCalls.find(callsMade);
    WinapiAdvanceClockMicroseconds(slow == slowCalls.end() ? kUsualUs : slow->second);
    return 1;
}

class CallTiming : public ::testing::Test {
  protected:
    void SetUp() override {
        WinapiUseRealClock();
        ASSERT_TRUE(hostsim::Start());
        hostsimtest::RegisterFixtureClass("TIMED_MODULE", TimedProcess);
        ASSERT_NE(nullptr, hostsim::CreateBlock(hostsim::FindClassByName("TIMED_MODULE")));
    }
    void TearDown() override {
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        WinapiUseRealClock();
    }
    // `calls` timed processing calls of the one block on the manual clock.
    static hostsim::CallTimes Timed(long calls) {
        callsMade = 0;
        hostsim::ExperimentOptions o;
        o.seconds = 3600.0;
        o.idleSleepMs = 0;
        o.timeCalls = true;
        o.onStarted = [] { WinapiUseManualClock(100000); };
        o.onCycle = [](int, int) { WinapiAdvanceClock(1); };
        o.until = [calls] { return callsMade >= calls; };
        hostsim::ExperimentResult r;
        EXPECT_EQ(1, hostsim::RunExperiment(o, &r)) << r.error;
        EXPECT_EQ(1, r.ended);
        return r.times;
    }
};

TEST_F(CallTiming, TheLongestCallIsNamedAndThe999thPermilleStandsApartFromIt) {
    const struct Case {
        const char* what;
        long calls;
        std::map<long, DWORD> slow;
        double p999Ms, longestMs;
        long longestCall;
    } cases[] = {
        // The 999th call of 1000 in the order of their durations.
        {"one stall among usual calls", 1000, {{700, 20000}}, 0.005, 20.0, 700},
        {"a stall at the first call", 1000, {{1, 9000}}, 0.005, 9.0, 1},
        {"a path slow now and then", 2000, {{10, 300}, {900, 300}, {1500, 7000}}, 0.300, 7.0, 1500},
        {"slow calls beyond a millisecond", 1000, {{3, 2500}, {4, 2500}}, 2.5, 2.5, 3},
        {"no call slower than the others", 500, {}, 0.005, 0.005, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slowCalls = c.slow;
        hostsim::CallTimes t = Timed(c.calls);
        EXPECT_EQ(c.calls, t.calls);
        EXPECT_NEAR(c.longestMs, t.longestMs, 1e-6);
        EXPECT_EQ(c.longestCall, t.longestCall);
        // To the step the host keeps the durations in: 10 ns up to a
        // millisecond, 10 us beyond.
        EXPECT_NEAR(c.p999Ms, t.p999Ms, c.p999Ms < 1.0 ? 1e-5 : 1e-2);
    }
}

} // namespace
