// The shipped plug-in in the stand-in host against modules simulated on an
// in-process line on COM1 (9600 baud), everything on the manual clock: the
// fixture every family's tests build on. It owns the test's folder (the
// host's folder, the driver INI file), the modules' bus, the plug-in bound
// under a family's file name, the starts and stops of blocks, and the rule
// for the clock.
//
// The rule for the clock. There is one clock, the manual one, and nothing
// waits in real time: a blocking query (a start's, an action's, the Test
// button's) sleeps between its looks, and its Sleep moves the clock, so the
// module hears the request and answers in simulated time, each character
// taking its time at the port's rate (line_world.h). The host's cycles move
// it as the host's own time would pass (Manual), and a test that processes
// blocks itself moves it a millisecond a turn (ProcessUntil). So the same
// test is the same run on every machine and under any load, and a bound is
// an exact statement in simulated time. Before a case ends (CaseGuard,
// TearDown, Run) the clock moves on until the modules have heard every
// request sent, so no request of one case is answered in the next.
#ifndef TESTS_COMMON_BUS_FIXTURE_H
#define TESTS_COMMON_BUS_FIXTURE_H

#include "experiment_run.h"
#include "line_world.h"
#include "process_until.h"
#include "plugin_fixture.h"

#include "modsim.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace telviotest {

using Lines = std::vector<std::string>;

// Texts of the start failures.
const char kNoReply[] = "Module does not reply!\n\267 Connected ?\n\267 Switched on ?";
const char kWrongModule[] = "Wrong module type connected.";
const char kUsesChecksums[] = "Error. Uses checksums ?";
const char kCommProblem[] = "Communication problem with this module occured.";

// The port the modules are on.
const int kPort = 1;

class BusTest : public PortFolderTest {
  protected:
    // Where the manual clock starts, in ticks.
    static const DWORD kClockStartTicks = 1000000;
    // A cycle of the host's experiment takes this much of the clock; one in
    // which no block delivered is followed by its rest of 1 ms.
    static const DWORD kCycleUs = 200;

    void SetUp() override {
        PortFolderTest::SetUp();
        WinapiUseManualClock(kClockStartTicks);
        // COM1 at 9600 baud, 8 data bits, 1 stop bit, no parity.
        std::ofstream(dir + "/XX02.ini") << "[Com Ports]\nNumComPorts=1\nComPort#0=1,3,8,1,0,1\n";
        sentBefore_ = WinapiCommLinesWritten(kPort);
        ASSERT_EQ(&bus, world.Attach(kPort, &bus));
        bus.SetTrace([this](const modsim::LogEntry& e) { OnHeard(e); });
    }
    void TearDown() override {
        StopStarted();
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        Settle();
        bus.SetTrace(nullptr);
        world.Detach();
        WinapiDialogsReset();
        // Finished as the host finishes it: its window classes go, so a
        // later copy's dialogs never reach this one's code.
        if (plugin.module) hostsim::FinishPlugin(&plugin);
        WinapiUseRealClock();
        PortFolderTest::TearDown();
    }

    // ---- The plug-in ----

    // The plug-in under the file name that selects the family ("Telvio.so":
    // "TELV"; "Plug.so": the default family; "XX03.so": "XX03"; ...). One
    // bound before is finished first, with its blocks, and the host starts
    // afresh. The binding's answer (1).
    int Load(const std::string& name = "Telvio.so") {
        if (plugin.module) {
            StopStarted();
            while (hostsim::BlockCount() > 0)
                hostsim::DeleteBlock(hostsim::BlockAt(0));
            Settle();
            hostsim::FinishPlugin(&plugin);
            EXPECT_TRUE(hostsim::Start());
            hostsim::SetExeFileDir((dir + "/").c_str());
        }
        int answer = Bind(name);
        EXPECT_EQ(1, answer) << "binding " << name;
        return answer;
    }

    // ---- Starts and stops ----

    // The experiment flag the host keeps in the plug-in's variable.
    static void SetRunning(int running) {
        BOOL flag = running ? TRUE : FALSE;
        hostsim::WriteDllVariable("bExperimentIsRunning", &flag, sizeof flag);
    }
    // The start of the block as the host sends it.
    int Start(hostsim::Block* b) { return SendStart(b); }
    // A start that comes to the module at `address` after its first
    // `answered` lines to it, and asks no other after it (the test fails if
    // it never does). *fromMs, when given, gets the milliseconds of the
    // clock from the moment that module heard the first line it did not
    // answer to the end of the start.
    int StartFrom(hostsim::Block* b, int address, int answered = 0, DWORD* fromMs = nullptr) {
        fromAddress_ = address;
        fromSkip_ = answered;
        fromUs_ = kNotHeard;
        int answer = SendStart(b);
        fromAddress_ = -1;
        const unsigned long long end = WinapiClockMicroseconds();
        EXPECT_NE(kNotHeard, fromUs_) << "the start never asked the module at " << address;
        if (fromMs) *fromMs = fromUs_ != kNotHeard ? static_cast<DWORD>((end - fromUs_) / 1000) : 0;
        return answer;
    }
    void Stop(hostsim::Block* b) {
        hostsim::SendClassMessage(b, MODMSG_STOP, 0, 0);
        Forget(b);
        SetRunning(0);
    }
    // Starts the blocks in this order; the first answer that is not 1, or 1.
    int StartAll(const std::vector<hostsim::Block*>& blocks) {
        for (hostsim::Block* b : blocks) {
            int answer = Start(b);
            if (answer != 1) return answer;
        }
        return 1;
    }
    void StopAll(const std::vector<hostsim::Block*>& blocks) {
        for (hostsim::Block* b : blocks)
            Stop(b);
    }

    // ---- Experiments ----

    // The host's cycles for `seconds` of the experiment: each takes kCycleUs
    // of the clock, one that delivered nothing is followed by a rest of 1 ms.
    static hostsim::ExperimentOptions Manual(double seconds) {
        hostsim::ExperimentOptions o;
        o.seconds = seconds;
        o.idleSleepMs = 1;
        o.onStarted = [] {};
        o.onCycle = [](int, int) { WinapiAdvanceClockMicroseconds(kCycleUs); };
        return o;
    }
    // The host's experiment; afterwards the modules have heard every
    // request.
    int Run(const hostsim::ExperimentOptions& options, hostsim::ExperimentResult* result) {
        hostsim::ExperimentOptions o = options;
        o.onStarted = [this, &options] {
            if (options.onStarted) options.onStarted();
            experimentBusS_ = bus.Now();
        };
        int answer = hostsim::RunExperiment(o, result);
        Settle();
        return answer;
    }
    // The experiment time of a moment of the modules' log (LogEntry::timeS)
    // in the last experiment.
    double ExperimentSeconds(double busS) const { return busS - experimentBusS_; }

    // A span of experiment time.
    struct Span {
        double from, to;
    };
    // When the module at `address` held the line failing in the last
    // experiment: from each request it left unanswered going out to that
    // request's reply time-out (`timeOutS`), a request and the repeat right
    // behind it (within half a second of its time-out: the line's guard)
    // taken as one span.
    std::vector<Span> HeldBy(int address, double timeOutS) const {
        const double kChar = 10.0 / 9600;
        std::vector<Span> held;
        for (const modsim::LogEntry& e : bus.Log()) {
            if (e.address != address || !e.reply.empty()) continue;
            const double at = ExperimentSeconds(e.timeS);
            const double sent = at - static_cast<double>(e.line.size() + 1) * kChar;
            if (!held.empty() && sent <= held.back().to + 0.5)
                held.back().to = at + timeOutS;
            else
                held.push_back({sent, at + timeOutS});
        }
        return held;
    }
    // A sweep `distance` apart for `seconds` delivered every slot, each
    // stamped with its slot and none twice, but a slot within which a
    // failing module held the line (`held`).
    static void ExpectEverySlotBut(const std::vector<hostsim::ReleasedBlock>& d, double distance,
                                   double seconds, const std::vector<Span>& held) {
        std::vector<int> got(static_cast<size_t>(seconds / distance + 0.5), 0);
        for (const hostsim::ReleasedBlock& x : d) {
            const double n = x.time / distance;
            const long slot = lround(n);
            EXPECT_NEAR(static_cast<double>(slot), n, 1e-9) << "a slot at " << x.time;
            ASSERT_GE(slot, 0);
            ASSERT_LT(static_cast<size_t>(slot), got.size()) << "a slot at " << x.time;
            EXPECT_EQ(1, ++got[static_cast<size_t>(slot)]) << "the slot at " << x.time << " twice";
        }
        for (size_t k = 0; k < got.size(); k++) {
            const double at = static_cast<double>(k) * distance;
            bool excused = false;
            for (const Span& s : held)
                excused = excused || (s.from < at + distance && at < s.to);
            if (!excused) {
                EXPECT_EQ(1, got[k]) << "the slot at " << at;
            }
        }
    }
    // The experiment for `seconds`; `started` once every block has started.
    hostsim::ExperimentResult Run(double seconds, const std::function<void()>& started = nullptr) {
        hostsim::ExperimentOptions o = Manual(seconds);
        if (started) o.onStarted = started;
        hostsim::ExperimentResult r;
        EXPECT_EQ(1, Run(o, &r)) << r.error << " " << LastWarningText();
        return r;
    }
    static std::vector<hostsim::ReleasedBlock> Delivered(const hostsim::ExperimentResult& r,
                                                         const hostsim::Block* b, int output) {
        return experimenttest::Delivered(r, b, output);
    }
    // The experiment clock from 0, for a test that processes its started
    // blocks itself.
    static void ClockFromZero() { hostsim::StartExperimentClock(); }

    // Turns until `done`, the clock moving 1 ms after each (process_until.h).
    static int TurnUntil(const std::function<void()>& turn, const std::function<bool()>& done,
                         int turns = 2000) {
        return telviotest::TurnUntil(turn, done, turns);
    }
    // Processes the block until `count` data blocks have been delivered in
    // all, or its module has had two seconds.
    int ProcessUntil(hostsim::Block* b, size_t count) {
        return ProcessUntil({b},
                            [count] { return hostsim::ReleasedOutputBlocks().size() >= count; });
    }
    // The blocks processed in turn until `done`.
    int ProcessUntil(const std::vector<hostsim::Block*>& blocks, const std::function<bool()>& done,
                     int turns = 2000) {
        return TurnUntil(
            [&blocks] {
                for (hostsim::Block* b : blocks)
                    hostsim::ProcessBlock(b);
            },
            done, turns);
    }
    // Processes the block until the modules have received `lines` lines
    // since the log was cleared and the block has taken the last reply.
    int ProcessUntilLines(hostsim::Block* b, size_t lines) {
        if (!ProcessUntil({b}, [this, lines] { return bus.LogCount() >= lines; })) return 0;
        return TurnUntil([] {}, [b] { return hostsim::ProcessBlock(b) == 0; });
    }

    // ---- The end of a case ----

    // The blocks started and not stopped are stopped, and the modules have
    // heard every request sent.
    void EndCase() {
        StopStarted();
        Settle();
    }
    // EndCase at the end of the scope it is made in: one at the top of a
    // table's loop ends every case, also one left by an ASSERT.
    class CaseGuard {
      public:
        explicit CaseGuard(BusTest* test) : test_(test) {}
        ~CaseGuard() { test_->EndCase(); }
        CaseGuard(const CaseGuard&) = delete;
        CaseGuard& operator=(const CaseGuard&) = delete;

      private:
        BusTest* test_;
    };
    // The clock moves on until the modules have heard every line sent to
    // them (what is on the wire comes in), two seconds at most.
    void Settle() { WaitHeard(); }
    void WaitHeard() {
        const size_t sent = Sent();
        for (int ms = 0; ms < 2000 && heard_.size() < sent; ms++)
            WinapiAdvanceClock(1);
        EXPECT_GE(heard_.size(), sent)
            << "the modules heard " << heard_.size() << " of the " << sent << " lines sent";
    }
    // Lines written to the modules' port since the test began.
    size_t Sent() const { return static_cast<size_t>(WinapiCommLinesWritten(kPort) - sentBefore_); }

    // ---- What the modules received ----

    // The lines since the log was cleared (a module with checksums: without
    // its two digits).
    Lines Wire(int checksums = 0) const {
        Lines lines;
        for (const modsim::LogEntry& e : bus.Log())
            lines.push_back(checksums && e.line.size() > 2 ? e.line.substr(0, e.line.size() - 2)
                                                           : e.line);
        return lines;
    }
    // The replies the modules gave to `line`, in order (each with its CR).
    Lines RepliesTo(const std::string& line) const {
        Lines replies;
        for (const modsim::LogEntry& e : bus.Log())
            if (e.line == line) replies.push_back(e.reply);
        return replies;
    }
    // The lines after the first one equal to `line`.
    Lines After(const std::string& line, int checksums = 0) const {
        Lines wire = Wire(checksums);
        for (size_t i = 0; i < wire.size(); i++)
            if (wire[i] == line) return Lines(wire.begin() + static_cast<long>(i) + 1, wire.end());
        return {};
    }
    // What the module at `address` received after its model query, whose
    // name is asked until two replies agree: twice on a clean line.
    Lines AfterModel(int address = 1, int checksums = 0) const {
        char model[8];
        snprintf(model, sizeof model, "$%02XM", address & 0xFF);
        Lines after = After(model, checksums);
        size_t asked = 0;
        while (asked < after.size() && after[asked] == model)
            asked++;
        return Lines(after.begin() + static_cast<long>(asked), after.end());
    }
    // The lines from the first one that starts with `head` on.
    Lines WireFrom(const std::string& head) const {
        Lines all = Wire();
        for (size_t i = 0; i < all.size(); i++)
            if (all[i].compare(0, head.size(), head) == 0)
                return Lines(all.begin() + static_cast<long>(i), all.end());
        return {};
    }
    // The lines that start with `head` (a line may carry its checksum).
    Lines Starting(const std::string& head) const {
        Lines out;
        for (const std::string& l : Wire())
            if (l.compare(0, head.size(), head) == 0) out.push_back(l);
        return out;
    }
    int Count(const std::string& line) const {
        Lines wire = Wire();
        return static_cast<int>(std::count(wire.begin(), wire.end(), line));
    }
    int CountStarting(const std::string& head) const {
        return static_cast<int>(Starting(head).size());
    }
    modsim::Module ModuleAt(int address) const {
        modsim::Module m;
        EXPECT_EQ(1, bus.GetModule(address, &m)) << "a module at " << address;
        return m;
    }

    // ---- A worksheet saved and loaded ----

    // The worksheet saved, loaded and saved again: the second text is the
    // first, every value kept as it was saved. The first block of the loaded
    // worksheet, or null.
    static hostsim::Block* ReloadedUnchanged() {
        std::string saved, again, error;
        EXPECT_EQ(1, hostsim::WorksheetToText(&saved, &error)) << error;
        EXPECT_EQ(1, hostsim::WorksheetFromText(saved, &error)) << error;
        EXPECT_EQ(1, hostsim::WorksheetToText(&again, &error)) << error;
        EXPECT_EQ(saved, again);
        if (hostsim::BlockCount() < 1) return nullptr;
        EXPECT_EQ(1, hostsim::BlockAt(0)->afterLoadAnswer);
        return hostsim::BlockAt(0);
    }

    // ---- What the user saw ----

    // What the Test button (the control `testButton`) of the block's setup
    // dialog showed: the text of its message box, "(no message)" for none.
    static std::string TestButton(hostsim::Block* b, int testButton) {
        int boxes = WinapiMessageBoxCount();
        WinapiQueueMessageBoxAnswer(IDOK);
        WinapiQueueClick(testButton);
        WinapiQueueCancel();
        hostsim::SendClassMessage(b, MODMSG_SETUP_DIALOG, 0, 0);
        if (WinapiMessageBoxCount() != boxes + 1) return "(no message)";
        WinapiMessageBoxCall box;
        WinapiMessageBoxAt(boxes, &box);
        return box.text;
    }

    static const hostsim::Warning* LastWarning() {
        const std::vector<hostsim::Warning>& w = hostsim::Warnings();
        return w.empty() ? nullptr : &w.back();
    }
    static std::string LastWarningText() {
        return LastWarning() ? LastWarning()->text : std::string();
    }

    modsim::Bus bus;

  private:
    static constexpr unsigned long long kNotHeard = ~0ull;

    int SendStart(hostsim::Block* b) {
        SetRunning(1);
        if (std::find(started_.begin(), started_.end(), b) == started_.end()) started_.push_back(b);
        return hostsim::SendClassMessage(b, MODMSG_START, 0, 0);
    }
    void Forget(hostsim::Block* b) {
        started_.erase(std::remove(started_.begin(), started_.end(), b), started_.end());
    }
    // The blocks started and not stopped are stopped, those the host still
    // holds.
    void StopStarted() {
        for (hostsim::Block* b : started_)
            for (int i = 0; i < hostsim::BlockCount(); i++)
                if (hostsim::BlockAt(i) == b) hostsim::SendClassMessage(b, MODMSG_STOP, 0, 0);
        started_.clear();
        SetRunning(0);
    }

    // Every line the modules heard, in order: the n-th is the n-th sent.
    void OnHeard(const modsim::LogEntry& e) {
        if (fromAddress_ >= 0 && e.address == fromAddress_) {
            if (fromSkip_ > 0) {
                fromSkip_--;
            } else {
                fromUs_ = world.ReceivingAt();
                fromAddress_ = -1;
            }
        }
        heard_.push_back(e);
    }

    unsigned long sentBefore_ = 0;
    std::vector<hostsim::Block*> started_;
    std::vector<modsim::LogEntry> heard_;
    int fromAddress_ = -1;
    int fromSkip_ = 0;
    unsigned long long fromUs_ = kNotHeard;
    double experimentBusS_ = 0.0;

  protected:
    // Declared after the bus: the line goes before it.
    LineWorld world;
};

} // namespace telviotest

#endif
