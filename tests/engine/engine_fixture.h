// What the engine tests share: a temporary folder that is the host's folder
// and the COM-port folder, the plug-in's sources bound to the stand-in host,
// a module bus on COM1's in-process line, on the manual clock, and helpers
// that step the engine.
#ifndef TESTS_ENGINE_FIXTURE_H
#define TESTS_ENGINE_FIXTURE_H

#include "host/driver.h"
#include "host/host.h"
#include "frame/messparam.h"
#include "line_world.h"
#include "process_until.h"
#include "hostsim/hostsim.h"
#include "modsim.h"
#include "serial/engine.h"
#include "serial/modtable.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/scan.h"
#include "serial/sercomm.h"
#include "serial_fixture.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

using serialtest::Row;
using serialtest::SelectFamily;

// The notes and lines of the RS-232 monitor, one text each.
inline std::vector<std::string> MonitorLines() {
    std::vector<std::string> lines;
    char text[128];
    for (int i = 0; MonitorFormatEntry(i, 1, text, sizeof text); i++)
        lines.push_back(text);
    return lines;
}

inline int MonitorHas(const std::string& what) {
    int n = 0;
    for (const std::string& line : MonitorLines())
        if (line.size() >= what.size() &&
            line.compare(line.size() - what.size(), what.size(), what) == 0)
            n++;
    return n;
}

// The poll engine against a bus of simulated modules on COM1's in-process
// line, everything on the manual clock in the test's own thread: a request
// is heard as its carriage return comes in, the reply is at the port as its
// characters take their time at 9600 baud, and a step of the engine is a move
// of the clock. The clock starts at 5 s.
class EngineLineTest : public serialtest::SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        MinModuleAddress = 1;
        bExperimentIsRunning = 0;
        BusyTimeOut = 1500;
        ReOpenComOnError = 0;
        WinapiDialogsReset();
        WinapiUseManualClock(5000);
        bus = world.Attach(1);
        ASSERT_NE(nullptr, bus);
        sentBefore = WinapiCommLinesWritten(1);
        bus->SetTrace([this](const modsim::LogEntry& e) {
            heard.push_back({world.ReceivingAt(), e.line, e.reply});
        });
        LetThePaceLapse();
    }
    void TearDown() override {
        hostsim::CloseWorksheet();
        ScanListFree();
        ScanEngineReset();
        while (ModuleTableCount() > 0)
            ModuleTableRemoveFirst();
        for (int port = 1; port <= MAX_COM_PORTS; port++)
            CloseCom(port);
        world.Detach();
        WinapiDialogsReset();
        WinapiUseRealClock();
        SerialTest::TearDown();
    }
    // COM1 configured (9600 baud, 8N1) and opened on its line.
    void OpenBus() {
        ComSettings r = Row(1);
        ASSERT_EQ(1, PortTableMerge(&r));
        ASSERT_EQ(1, OpenCom(1, "Test"));
    }
    // Moves the clock by 1 ms and steps until the engine leaves SS_BUSY, for
    // two seconds of the clock at most.
    int StepUntilDone() {
        int state = ScanStep();
        for (int i = 0; i < 2000 && state == SS_BUSY; i++) {
            WinapiAdvanceClock(1);
            state = ScanStep();
        }
        return state;
    }
    static int ModuleTableRemoveFirst() {
        ModuleTableResetCursor();
        return ModuleTableRemove(ModuleTableCurrent());
    }
    // The line's guard after a time-out or a wrong reply, in milliseconds.
    static DWORD GuardMs() { return static_cast<DWORD>(ScanLineGuard() / FINE_PER_MS); }
    // One transaction of the entry, stepped to its end.
    int Transact(ScanHandle handle) {
        if (ScanBegin(handle, &block) != 1) return -1;
        return StepUntilDone();
    }
    // Turns until `done`, the clock moving 1 ms after each (process_until.h).
    static int TurnUntil(const std::function<void()>& turn, const std::function<bool()>& done,
                         int turns = 2000) {
        return telviotest::TurnUntil(turn, done, turns);
    }
    // The bytes the modules sent in reply since the log was cleared.
    static size_t ReplyBytes(const modsim::Bus& on) {
        size_t n = 0;
        for (const modsim::LogEntry& e : on.Log())
            n += e.reply.size();
        return n;
    }
    // Moves the clock until `on` has answered and every byte of its replies
    // waits at COMn, 100 ms at most.
    static void UntilRepliesWait(const modsim::Bus& on, int port) {
        for (int i = 0; i < 100 && (on.LogCount() < 1 || ComPendingBytes(port) < 1 ||
                                    ComPendingBytes(port) < static_cast<int>(ReplyBytes(on)));
             i++)
            WinapiAdvanceClock(1);
    }
    // Reads COMn, the clock moving 1 ms between looks, until a line is whole
    // or refused, 2 s at most: what ReadCom last answered.
    static int ReadWhole(int port, char* reply, int size) {
        int result = COM_INCOMPLETE;
        for (int i = 0; i < 2000 && result == COM_INCOMPLETE; i++) {
            WinapiAdvanceClock(1);
            result = ReadCom(port, reply, size, 0);
        }
        return result;
    }
    // Moves the clock until the modules on COM1 have heard every line
    // written to it (a line is heard as its carriage return comes in), 100 ms
    // at most; 1 when they have.
    int HearAll() {
        for (int i = 0; i < 100 && bus->Heard() < WinapiCommLinesWritten(1) - sentBefore; i++)
            WinapiAdvanceClock(1);
        return bus->Heard() == WinapiCommLinesWritten(1) - sentBefore ? 1 : 0;
    }
    // Lines the module received since the log was last cleared.
    std::vector<std::string> Wire() const {
        std::vector<std::string> lines;
        for (const modsim::LogEntry& e : bus->Log())
            lines.push_back(e.line);
        return lines;
    }

    struct Heard {
        unsigned long long us; // the clock when the module heard the line
        std::string line, reply;
    };

    telviotest::LineWorld world;
    modsim::Bus* bus = nullptr;
    std::vector<Heard> heard; // every line the modules heard, in order
    ModuleRecord block = {};
    unsigned long sentBefore = 0; // lines written to COM1 before the test
};

// The tests of the engine's tables and settings, which ask no module, take
// the same fixture.
using EngineTest = EngineLineTest;

inline void NameBlock(ModuleRecord* block, const char* name) {
    snprintf(block->szName, sizeof block->szName, "%s", name);
}

} // namespace enginetest

#endif
