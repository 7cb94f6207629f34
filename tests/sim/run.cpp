// One seed's run in this process: the manual clock, the host and its folder,
// the plug-in under the family's name, the worksheet, the modules on their
// lines, the experiment, and what it showed.
#include "child.h"
#include "expect.h"
#include "sim.h"
#include "world.h"
#include "worksheet_text.h"

#include "hostsim/hostsim.h"
#include "resource.h"
#include "winapi_headless.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// The class names each family registers, by the menu id of their type:
// learnt once per family, in a process of its own that loads the plug-in
// under the family's name, so the run's own process loads it only once its
// driver INI file is written.
std::map<std::string, std::map<int, std::string>> g_classes;
const std::map<int, std::string>* g_family = nullptr;

std::string ClassOfType(int menuId) {
    if (!g_family) return "";
    auto it = g_family->find(menuId);
    return it == g_family->end() ? "" : it->second;
}

int CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() || in.eof() ? static_cast<bool>(out) : 0;
}

void RemoveTree(const std::string& dir) {
    if (dir.size() < 6) return;
    std::string command = "rm -rf '" + dir + "'";
    int r = system(command.c_str());
    (void)r;
}

// The driver INI file beside the host: the scenario's ports, the reply
// time-out and the reopen switch. The family XX04 reads its own file, the
// others XX02.ini: both are written alike, whatever the plug-in's name.
void WriteIni(const std::string& dir, const Scenario& s) {
    for (const char* name : {"/XX02.ini", "/XX04.ini"}) {
        std::ofstream ini(dir + name);
        ini << "[Com Ports]\nNumComPorts=" << s.ports.size() << "\n";
        for (size_t i = 0; i < s.ports.size(); i++) {
            const PortPlan& p = s.ports[i];
            ini << "ComPort#" << i << "=" << p.port << "," << p.baudIndex << "," << p.dataBits
                << "," << p.stopBits << "," << p.parity << ",1\n";
        }
        ini << "ReOpenComOnError=" << s.reopen << "\n[Settings]\nBusyTimeOut=" << s.busyTimeOutMs
            << "\n";
    }
}

// The modules the worksheet's blocks talk to, with what the seed gives each:
// checksums or none, how soon it answers.
std::vector<ModulePlan> PlanModules(const Scenario& s, const std::string& pluginPath,
                                    std::string* error) {
    std::vector<ModulePlan> plans;
    std::vector<hostsim::WorksheetModule> modules;
    if (!hostsim::WorksheetModules(&modules, error)) return plans;
    Rng rng(Mix(s.seed, 0x40D));
    Rng uneven(Mix(s.seed, 0x5B2EAD)); // a stream of its own: the other draws stay as they were
    for (const hostsim::WorksheetModule& m : modules) {
        ModulePlan p;
        p.port = m.port;
        p.address = m.address;
        p.model = m.model;
        p.fourDigitWidths =
            hostsim::SimulatorModule(m, pluginPath).find(":w4") != std::string::npos;
        p.checksum = rng.Chance(0.25) ? 1 : 0;
        const int r = static_cast<int>(rng.Below(100));
        // Most answer within a few milliseconds, some take tens of them.
        p.turnaroundUs = r < 55   ? rng.Range(200, 3000)
                         : r < 75 ? rng.Range(3000, 15000)
                                  : rng.Range(15000, 45000);
        // Some answer one command later than another (a module busy with its
        // conversion or its memory, an adapter passing bytes on in bursts).
        if (uneven.Chance(0.2))
            p.spreadUs = uneven.Range(1000, p.turnaroundUs > 16000 ? p.turnaroundUs : 16000);
        p.blocks = m.blocks;
        plans.push_back(p);
    }
    return plans;
}

std::string Key(int port, int address) {
    char text[16];
    snprintf(text, sizeof text, "COM%d:%02X", port, address);
    return text;
}

void Snapshot(World& world, const std::vector<ModulePlan>& modules,
              std::map<std::string, std::string>* out) {
    for (const ModulePlan& m : modules) {
        modsim::Module module;
        modsim::Bus* bus = world.BusOf(m.port);
        if (bus && bus->GetModule(m.address, &module))
            (*out)[Key(m.port, m.address)] = SettingsText(module);
    }
}

// What the blocks are, from the worksheet as loaded.
void DescribeBlocks(const Scenario& s, RunRecord* r) {
    WorksheetText w = WorksheetText::Parse(s.worksheet);
    for (int i = 0; i < hostsim::BlockCount(); i++) {
        hostsim::Block* b = hostsim::BlockAt(i);
        r->blockNames.push_back(b->record.szName);
        r->outputCounts.push_back(static_cast<int>(b->record.uOutputs));
        r->menuIds.push_back(static_cast<int>(b->moduleClass->record.uMenuId));
        const BlockText* text = i < static_cast<int>(w.blocks.size()) ? &w.blocks[i] : nullptr;
        // The blocks of one hardware module share its MasterID; any other
        // block is a unit of its own.
        const std::string master = text ? text->Field("MasterID") : "";
        r->units.push_back(master.empty() ? "block " + std::to_string(i)
                                          : text->ClassName() + " " + master);
        double distance = text ? atof(text->Field("Sample_Distance").c_str()) : 0.0;
        if (text && text->Field("Use_Global_Settings") == "1")
            distance = s.globalBlock * s.globalMs / 1000.0;
        r->intervals.push_back(distance);
        long long port = 0;
        hostsim::BlockIntegerField(b, "Port_Number", &port);
        r->blockPorts.push_back(static_cast<int>(port));
        int policy = 0;
        if (text && text->Field("Error_Stop") == "1")
            policy = 1;
        else if (text && atoi(text->Field("Error_Wait_Min").c_str()) > 0)
            policy = 2;
        r->errorPolicy.push_back(policy);
    }
}

} // namespace

int LearnClasses(const Options& options, const std::string& family) {
    if (g_classes.count(family)) return 1;
    int status = 0;
    const std::string text = InChild(
        [&options, &family]() {
            std::string listed;
            char tmpl[] = "/tmp/telvio-sim-classes-XXXXXX";
            const char* d = mkdtemp(tmpl);
            hostsim::Plugin plugin;
            if (d && CopyFile(options.plugin, std::string(d) + "/" + family) && hostsim::Start()) {
                hostsim::SetExeFileDir((std::string(d) + "/").c_str());
                if (hostsim::LoadPlugin((std::string(d) + "/" + family).c_str(), &plugin) &&
                    plugin.setupResult == 1) {
                    for (int i = 0; i < hostsim::ClassCount(); i++) {
                        const hostsim::ModuleClass* c = hostsim::ClassAt(i);
                        // The first class of a menu id is the one the host makes.
                        if (hostsim::FindClassByMenuId(static_cast<int>(c->record.uMenuId)) == c)
                            listed += std::to_string(c->record.uMenuId) + " " + c->className + "\n";
                    }
                }
            }
            if (d) RemoveTree(d);
            return listed;
        },
        &status);
    std::map<int, std::string>& classes = g_classes[family];
    std::stringstream in(text);
    int menuId = 0;
    std::string name;
    while (in >> menuId >> name)
        classes[menuId] = name;
    return !classes.empty();
}

namespace {

struct Setup {
    std::string dir;
    std::string pluginPath;
    hostsim::Plugin plugin;
    std::vector<ModulePlan> modules;
};

// The host, the plug-in and the worksheet; 0 and why when one of them fails.
int SetUp(uint64_t seed, const Options& options, Scenario* s, Setup* setup, std::string* error) {
    char tmpl[] = "/tmp/telvio-sim-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) {
        *error = "no temporary folder";
        return 0;
    }
    setup->dir = d;
    // The seed's family decides which types there are; the plug-in reads its
    // driver INI file as it binds, so the scenario comes first.
    const std::string family = FamilyOf(seed);
    if (!LearnClasses(options, family)) {
        *error = "the plug-in registered no class as " + family;
        return 0;
    }
    g_family = &g_classes[family];
    *s = MakeScenario(seed, options, ClassOfType);
    if (s->worksheet.empty()) {
        *error = "no worksheet for the family";
        return 0;
    }
    WriteIni(setup->dir, *s);
    setup->pluginPath = setup->dir + "/" + family;
    if (!CopyFile(options.plugin, setup->pluginPath)) {
        *error = "cannot copy " + options.plugin;
        return 0;
    }
    hostsim::AnswerMessageBoxes(true);
    if (!hostsim::Start()) {
        *error = "no host window";
        return 0;
    }
    hostsim::SetExeFileDir((setup->dir + "/").c_str());
    if (!hostsim::LoadPlugin(setup->pluginPath.c_str(), &setup->plugin) ||
        setup->plugin.setupResult != 1) {
        *error = "the plug-in did not bind";
        return 0;
    }
    if (!hostsim::WorksheetFromText(s->worksheet, error)) return 0;
    for (int b = 0; b < hostsim::BlockCount(); b++) {
        hostsim::Block* block = hostsim::BlockAt(b);
        if (block->afterLoadAnswer == 0) {
            *error = std::string("block \"") + block->record.szName + "\" refused its record";
            return 0;
        }
        hostsim::SendClassMessage(block, MODMSG_OUTPUT_NAMES, 0, 0);
    }
    setup->modules = PlanModules(*s, setup->pluginPath, error);
    if (setup->modules.empty()) {
        if (error->empty()) *error = "the worksheet names no module";
        return 0;
    }
    MakeFaults(s, setup->modules);
    return 1;
}

// A note of every warning that came, with the experiment time then.
void NoteWarnings(RunRecord* r, double when) {
    const std::vector<hostsim::Warning>& w = hostsim::Warnings();
    while (r->warnings.size() < w.size()) {
        const hostsim::Warning& x = w[r->warnings.size()];
        r->warnings.push_back(x.caption + ": " + x.text);
        r->warningTimes.push_back(when);
    }
}

// The Test button of a block's setup dialog, pressed once the dialog shows,
// the dialog then cancelled: the module test's queries wait on the clock as
// a start's do. What its message box said is kept.
void PressTest(const Scenario& s, RunRecord* r) {
    hostsim::Block* b = hostsim::BlockAt(s.testBlock % hostsim::BlockCount());
    const size_t boxes = hostsim::AnsweredMessageBoxes().size();
    r->testFromUs = WinapiClockMicroseconds();
    hostsim::QueueDialogStep(IDC_SETUP_TEST, [](HWND dialog) {
        WinapiUserClick(dialog, IDC_SETUP_TEST);
        WinapiUserCancel(dialog);
    });
    hostsim::SendClassMessage(b, MODMSG_SETUP_DIALOG, 0, 0);
    r->testUntilUs = WinapiClockMicroseconds();
    const std::vector<hostsim::AnsweredBox> shown = hostsim::AnsweredMessageBoxes();
    for (size_t i = boxes; i < shown.size(); i++)
        if (shown[i].caption.compare(0, 12, "Test module:") == 0)
            r->testBox = shown[i].caption + ": " + shown[i].text;
}

// Runs the experiment of the scenario on the world; with `startOnly` the
// cycles end at once.
int Experiment(const Scenario& s, World& world, const std::vector<ModulePlan>& modules,
               RunRecord* r, bool startOnly) {
    Rng host(Mix(s.seed, 0xC7C1E));
    hostsim::MonitorCounts counts;
    counts.keepLines = true;
    const int monitor = startOnly ? 0 : hostsim::MonitorSwitchOn();
    hostsim::ExperimentOptions o;
    o.seconds = startOnly ? 0.0 : s.seconds;
    o.idleSleepMs = s.restMs;
    o.globalMilliSecondsPerSample = s.globalMs;
    o.globalBlockSize = s.globalBlock;
    o.realSecondsLimit = 300.0;
    size_t stall = 0;
    double nextRead = s.monitorEvery;
    if (s.testBlock >= 0 && hostsim::BlockCount() > 0) PressTest(s, r);
    o.beforeStart = [&](int block) {
        if (block == 0) r->startsBeganUs = WinapiClockMicroseconds();
        r->settingsBefore.emplace_back();
        Snapshot(world, modules, &r->settingsBefore.back());
        NoteWarnings(r, -1.0);
        if (monitor) hostsim::MonitorRead(&counts, true);
    };
    o.onStarted = [&]() {
        NoteWarnings(r, -1.0);
        r->experimentUs = WinapiClockMicroseconds();
        r->experimentTick = GetTickCount();
        r->startsEndedUs = r->experimentUs;
        Snapshot(world, modules, &r->settings);
        world.ExperimentBegins();
        if (monitor) hostsim::MonitorRead(&counts, true);
    };
    o.onCycle = [&](int, int) {
        // The host's own time for the cycle.
        WinapiAdvanceClockMicroseconds(static_cast<DWORD>(host.Range(30, 400)));
        const std::vector<std::pair<unsigned long long, unsigned long long>>& stalls =
            world.Stalls();
        while (stall < stalls.size() && WinapiClockMicroseconds() >= stalls[stall].first) {
            const double begin = hostsim::ExperimentTime();
            WinapiAdvanceClockMicroseconds(static_cast<DWORD>(stalls[stall].second));
            r->stalls.push_back(begin);
            r->stalls.push_back(hostsim::ExperimentTime());
            stall++;
        }
        NoteWarnings(r, hostsim::ExperimentTime());
        if (monitor && hostsim::ExperimentTime() >= nextRead) {
            hostsim::MonitorRead(&counts, true);
            nextRead = hostsim::ExperimentTime() + s.monitorEvery;
        }
    };
    hostsim::ExperimentResult result;
    hostsim::RunExperiment(o, &result);
    if (!r->startsEndedUs) r->startsEndedUs = WinapiClockMicroseconds();
    NoteWarnings(r, hostsim::ExperimentTime());
    if (monitor) hostsim::MonitorRead(&counts, true);
    r->blocks = result.blocks;
    r->started = result.started;
    r->failedBlock = result.failedBlock;
    r->stoppedDuringStart = result.stoppedDuringStart;
    r->stoppedByPlugin = result.stoppedByPlugin;
    r->hung = result.timedOut;
    r->endTime = result.endTime;
    r->monitorFull = counts.fullReads;
    for (const std::string& line : counts.listed)
        r->monitorLog += line + "\n";
    const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
    for (size_t i = result.firstOutputBlock; i < all.size(); i++) {
        const hostsim::ReleasedBlock& d = all[i];
        Delivery x;
        x.block = -1;
        for (int b = 0; b < hostsim::BlockCount(); b++)
            if (&hostsim::BlockAt(b)->record == d.module) x.block = b;
        x.output = d.output;
        x.stamp = d.time;
        x.released = d.releasedAt;
        x.samples = d.samples;
        r->deliveries.push_back(x);
    }
    for (const hostsim::AnsweredBox& b : hostsim::AnsweredMessageBoxes())
        r->boxes.push_back(b.caption + ": " + b.text);
    return 1;
}

// The clean start beside: the same worksheet and modules, no fault; the
// settings each module holds once every block has started, through a pipe
// from a child process, so this process stays as it was.
int CleanStart(const Scenario& s, const Setup& setup, std::map<std::string, std::string>* out) {
    int status = 0;
    const std::string text = InChild(
        [&s, &setup]() {
            RunRecord r;
            World world(s, &r, false);
            std::string error;
            std::string listed;
            if (world.Build(setup.modules, &error)) {
                Experiment(s, world, setup.modules, &r, true);
                if (r.failedBlock < 0 && !r.stoppedDuringStart)
                    for (const auto& m : r.settings)
                        listed += m.first + "\n" + m.second + "\n\x01\n";
                else
                    listed += std::string("stopped\n") +
                              (r.failedBlock >= 0 && r.failedBlock < hostsim::BlockCount()
                                   ? hostsim::BlockAt(r.failedBlock)->record.szName
                                   : "?") +
                              "\n\x01\n";
            }
            return listed;
        },
        &status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    std::stringstream in(text);
    std::string key, line, body;
    while (std::getline(in, key)) {
        body.clear();
        while (std::getline(in, line) && line != "\x01")
            body += (body.empty() ? "" : "\n") + line;
        (*out)[key] = body;
    }
    return !out->empty();
}

// Every exchange and delivery of the run in the order of their moments, in
// experiment seconds: what a finding is read against.
std::string Trace(const RunRecord& r) {
    std::vector<std::pair<double, std::string>> lines;
    char text[400];
    auto shown = [](const std::string& bytes) {
        std::string out;
        for (char c : bytes) {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '\r') {
                out += "\\r";
            } else if (u < 0x20 || u >= 0x7F) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            } else {
                out += c;
            }
        }
        return out;
    };
    for (const Exchange& e : r.exchanges) {
        const double at = (static_cast<double>(e.at) - static_cast<double>(r.experimentUs)) / 1e6;
        snprintf(text, sizeof text, "%9.4f heard COM%d %-16s -> %-24s %s%s", at, e.port,
                 shown(e.request).c_str(), shown(e.reply).c_str(), e.fault.c_str(),
                 e.intact ? "" : " (not whole at the port)");
        lines.push_back({at, text});
    }
    for (const Delivery& d : r.deliveries) {
        snprintf(text, sizeof text, "%9.4f delivered \"%s\" output %d slot %.4f: %.7g", d.released,
                 d.block >= 0 ? r.blockNames[static_cast<size_t>(d.block)].c_str() : "?", d.output,
                 d.stamp, d.samples.empty() ? 0.0 : static_cast<double>(d.samples[0]));
        lines.push_back({d.released, text});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::pair<double, std::string>& a,
                        const std::pair<double, std::string>& b) { return a.first < b.first; });
    std::string out;
    for (const auto& l : lines)
        out += l.second + "\n";
    return out;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

} // namespace

int RunSeed(uint64_t seed, const Options& options, Scenario* scenario, RunRecord* record,
            std::vector<Finding>* findings) {
    const Scenario& s = *scenario;
    RunRecord& r = *record;
    // The one clock, from the start: the plug-in reads it from its load on.
    WinapiUseManualClock(StartTicksOf(seed));
    Setup setup;
    std::string error;
    if (!SetUp(seed, options, scenario, &setup, &error)) {
        findings->push_back({"setup", error});
        RemoveTree(setup.dir);
        return 0;
    }
    r.loaded = 1;
    r.modules = setup.modules;
    DescribeBlocks(s, &r);
    std::map<std::string, std::string> reference;
    const int haveReference = options.reference && CleanStart(s, setup, &reference);
    {
        World world(s, &r, true);
        if (!world.Build(setup.modules, &error)) {
            findings->push_back({"setup", error});
        } else {
            // The modules as they are before the starts, and what the
            // worksheet asks of them.
            std::map<std::string, modsim::Module> before;
            for (const ModulePlan& m : setup.modules) {
                modsim::Module module;
                modsim::Bus* bus = world.BusOf(m.port);
                if (bus && bus->GetModule(m.address, &module))
                    before[Key(m.port, m.address)] = module;
            }
            r.expected = ExpectedSettings(s, r, before);
            Experiment(s, world, setup.modules, &r, false);
            r.simulated = static_cast<double>(WinapiClockMicroseconds() - r.originUs) / 1e6;
            Check(s, r, haveReference ? &reference : nullptr, findings);
        }
        hostsim::FinishPlugin(&setup.plugin);
    }
    if (!options.out.empty()) {
        std::string mk = "mkdir -p '" + options.out + "'";
        int rc = system(mk.c_str());
        (void)rc;
        WriteText(options.out + "/worksheet.wks", s.worksheet);
        std::string modules = "modules " + std::to_string(r.modules.size()) + "\n";
        for (const ModulePlan& m : r.modules) {
            char line[160];
            snprintf(line, sizeof line,
                     "  COM%d address %d (%02X) model %s%s%s, answers %.1f to %.1f ms after a "
                     "command\n",
                     m.port, m.address, m.address, m.model.c_str(), m.checksum ? ", checksums" : "",
                     m.fourDigitWidths ? ", widths in four digits" : "", m.turnaroundUs / 1000.0,
                     (m.turnaroundUs + m.spreadUs) / 1000.0);
            modules += line;
        }
        WriteText(options.out + "/scenario.txt", s.Describe() + modules);
        WriteText(options.out + "/monitor.log", r.monitorLog);
        WriteText(options.out + "/trace.txt", Trace(r));
        // What each module held once the starts ended, and what the
        // worksheet asks of it where that is worked out.
        std::string held;
        for (const auto& m : r.settings) {
            auto want = r.expected.find(m.first);
            held += m.first + " holds\n" + m.second + "\n";
            held += want == r.expected.end() ? std::string("  (not worked out)\n")
                                             : m.first + " asked\n" + want->second + "\n";
        }
        WriteText(options.out + "/settings.txt", held);
        std::string text;
        for (const Finding& f : *findings)
            text += f.invariant + ": " + f.detail + "\n";
        WriteText(options.out + "/findings.txt", text.empty() ? "none\n" : text);
    }
    RemoveTree(setup.dir);
    return findings->empty() ? 1 : 0;
}

} // namespace sim
