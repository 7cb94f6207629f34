// A seed's scenario: the family, the worksheet (a bundled example as it
// stands, or blocks of the examples put together anew), the ports, the host's
// timing and the reply time-out. The faults follow once the worksheet is
// loaded and its modules are known (faults.cpp).
#include "sim.h"
#include "worksheet_text.h"

#include <dirent.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace sim {

namespace {

// The plug-in's file name chooses its family.
struct FamilyFile {
    const char* file;
    int weight;
};
const FamilyFile kFamilies[] = {
    {"Telvio.so", 50}, {"Ndxx.so", 20}, {"Xx01.so", 6}, {"Xx03.so", 6},
    {"Xx04.so", 6},    {"Xx05.so", 6},  {"Xx06.so", 6},
};

std::string PickFamily(Rng& rng) {
    return rng.PickWeighted(kFamilies).file;
}

std::vector<std::string> ExampleFiles(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wks") == 0)
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The classes of the example worksheets (the family "TELV" and the default
// family) by the menu id of their type, which every family shares: a block
// of an example becomes a block of the same type in the seed's family.
struct ExampleClass {
    const char* name;
    int menuId;
};
const ExampleClass kExampleClasses[] = {
    {"7041-I-00", 2978},       {"7063_MODULE", 2971},     {"ND6005R_MODULE", 2995},
    {"ND6005_MODULE", 2991},   {"ND6011_MODULE", 2950},   {"ND6012_MODULE", 2952},
    {"ND6013_MODULE", 2953},   {"ND6017_MODULE", 2954},   {"ND6018_MODULE", 2955},
    {"ND6019_MODULE", 2992},   {"ND6021_MODULE", 2957},   {"ND6024I_MODULE", 2969},
    {"ND6024_MODULE", 2968},   {"ND6050I_MODULE", 2958},  {"ND6050O_MODULE", 2959},
    {"ND6052_MODULE", 2960},   {"ND6053_MODULE", 2972},   {"ND6054_MODULE", 2973},
    {"ND6055I_MODULE", 2996},  {"ND6055O_MODULE", 2997},  {"ND6056_MODULE", 2974},
    {"ND6058_MODULE", 2975},   {"ND6060I_MODULE", 2961},  {"ND6060O_MODULE", 2962},
    {"ND6063_MODULE", 2971},   {"ND6080_MODULE", 2965},   {"ND6751_MODULE", 2994},
    {"Q6022O_MODULE", 2967},   {"Q6024O_MODULE", 2968},   {"Q7005R_MODULE", 2995},
    {"Q7005_I_MODULE", 2991},  {"Q7011P_I_MODULE", 2951}, {"Q7011_I_MODULE", 2950},
    {"Q7012_I_MODULE", 2952},  {"Q7013_I_MODULE", 2953},  {"Q7014_MODULE", 2989},
    {"Q7015_I_MODULE", 2988},  {"Q7016_MODULE", 2987},    {"Q7017-I_MODULE", 2954},
    {"Q7018P_I_MODULE", 2956}, {"Q7018_I_MODULE", 2955},  {"Q7019_I_MODULE", 2992},
    {"Q7021_O_MODULE", 2957},  {"Q7033_I_MODULE", 2970},  {"Q7042-O-00", 2979},
    {"Q7043_O_MODULE", 2980},  {"Q7044I_MODULE", 2976},   {"Q7044_O_MODULE", 2977},
    {"Q7050I_MODULE", 2958},   {"Q7050_O_MODULE", 2959},  {"Q7052I_MODULE", 2960},
    {"Q7053_I_MODULE", 2972},  {"Q7055I_MODULE", 2996},   {"Q7055_O_MODULE", 2997},
    {"Q7060I_MODULE", 2961},   {"Q7060O_MODULE", 2962},   {"Q7063I_MODULE", 2990},
    {"Q7065I_MODULE", 2963},   {"Q7065O_MODULE", 2964},   {"Q7067O_MODULE", 2981},
    {"Q7080_MODULE", 2965},    {"Q87051_I_MODULE", 2994}, {"Q87057_O_MODULE", 2993},
};

int MenuIdOf(const std::string& className) {
    for (const ExampleClass& c : kExampleClasses)
        if (className == c.name) return c.menuId;
    return 0;
}

// Every block of the worksheet has its own class in the family.
bool AllRegistered(const WorksheetText& w, ClassOfType classOf) {
    for (const BlockText& b : w.blocks)
        if (classOf(MenuIdOf(b.ClassName())) != b.ClassName()) return false;
    return !w.blocks.empty();
}

// A hardware module's blocks go together: the blocks of one master share its
// MasterID; every other block is a unit of its own.
std::vector<std::vector<BlockText>> Units(const WorksheetText& w) {
    std::vector<std::vector<BlockText>> units;
    std::map<std::string, size_t> byMaster;
    for (const BlockText& b : w.blocks) {
        // The MasterID is unique among the blocks of one type.
        std::string master = b.Field("MasterID");
        if (!master.empty()) master = b.ClassName() + " " + master;
        if (!master.empty()) {
            auto it = byMaster.find(master);
            if (it != byMaster.end()) {
                units[it->second].push_back(b);
                continue;
            }
            byMaster[master] = units.size();
        }
        units.push_back({b});
    }
    return units;
}

// Longer than any run's experiment, so a ramp does not begin again within it.
const double kRampLongerThanARun = 20.0;

const double kDistances[] = {0.05, 0.1, 0.1, 0.2, 0.25, 0.5, 0.5, 0.5, 1.0, 1.0, 2.0};

// An address on the port no unit has taken yet.
int FreeAddress(Rng& rng, std::set<int>* taken) {
    for (;;) {
        int a = static_cast<int>(rng.Range(1, 60));
        if (rng.Chance(0.1)) a = static_cast<int>(rng.Range(61, 255));
        if (taken->insert(a).second) return a;
    }
}

// The values an output block's inputs take: every sample its own, so a value
// written tells which sample it was: a ramp that rises through the whole
// run and beyond, never coming back to a value it had. Digital lines switch.
std::string InputSource(Rng& rng, bool digital) {
    char text[96];
    double every = rng.Pick(std::vector<double>{0.1, 0.2, 0.25, 0.5, 1.0});
    if (digital) {
        snprintf(text, sizeof text, "square 0 5 %g every %g",
                 every * static_cast<double>(rng.Range(2, 8)), every);
        return text;
    }
    double low = 0.5 + static_cast<double>(rng.Range(0, 20)) * 0.1;
    double high = low + 1.0 + static_cast<double>(rng.Range(0, 20)) * 0.1;
    snprintf(text, sizeof text, "ramp %g %g %g every %g", low, high,
             kRampLongerThanARun + every * static_cast<double>(rng.Range(7, 41)), every);
    return text;
}

// A block's settings the seed varies: its port and rate, sample distance,
// error policy and watchdog.
void Vary(Rng& rng, BlockText& b, const PortPlan& port, double distance, int policy, int watchdog,
          int watchdogTime) {
    b.SetField("Port_Number", std::to_string(port.port));
    b.SetField("Baud_Rate", std::to_string(port.baudIndex));
    b.SetField("Data_Bits", std::to_string(port.dataBits));
    b.SetField("Stop_Bits", std::to_string(port.stopBits));
    b.SetField("Parity", std::to_string(port.parity));
    b.SetField("Use_Global_Settings", "0");
    char d[32];
    snprintf(d, sizeof d, "%g", distance);
    b.SetField("Sample_Distance", d);
    b.SetField("Error_Stop", policy == 1 ? "1" : "0");
    b.SetField("Error_Wait_Min", policy == 2 ? "1" : "0");
    b.SetField("Error_Set_Var", rng.Chance(0.3) ? "1" : "0");
    if (!b.Field("Watchdog_On").empty()) {
        b.SetField("Watchdog_On", watchdog ? "1" : "0");
        b.SetField("Watchdog_Time", std::to_string(watchdogTime));
    }
    for (int i = 0; i < 16; i++) {
        std::string source = b.Input(i);
        if (source.empty()) continue;
        bool digital = source.find("square") != std::string::npos ||
                       source.find("constant 5") != std::string::npos ||
                       source.find("constant 0") != std::string::npos;
        b.SetInput(i, InputSource(rng, digital));
    }
}

std::string RandomWorksheet(Rng& rng, const std::vector<std::vector<BlockText>>& pool,
                            std::vector<PortPlan>* ports) {
    const int portCount = rng.Chance(0.6) ? 1 : rng.Chance(0.7) ? 2 : 3;
    std::set<int> numbers;
    while (static_cast<int>(numbers.size()) < portCount)
        numbers.insert(rng.Chance(0.7) ? static_cast<int>(rng.Range(1, 3))
                                       : static_cast<int>(rng.Range(1, 16)));
    for (int n : numbers) {
        PortPlan p;
        p.port = n;
        const int r = static_cast<int>(rng.Below(100));
        p.baudIndex = r < 55 ? 3 : r < 75 ? 4 : r < 88 ? 5 : r < 96 ? 2 : 1;
        if (rng.Chance(0.1)) p.parity = rng.Chance(0.5) ? 2 : 1;
        if (rng.Chance(0.1)) p.stopBits = 2;
        ports->push_back(p);
    }
    std::map<int, std::set<int>> taken;
    WorksheetText w;
    w.head.push_back("worksheet 1");
    const int units = static_cast<int>(rng.Range(1, rng.Chance(0.3) ? 8 : 4));
    int blockNumber = 0;
    for (int u = 0; u < units; u++) {
        // A hardware module of several blocks three times as often as a
        // block alone: its rounds of requests are the most involved loops.
        std::vector<BlockText> unit = rng.Pick(pool);
        for (int again = 0; again < 2 && unit.size() == 1; again++)
            unit = rng.Pick(pool);
        const PortPlan& port = (*ports)[rng.Below(static_cast<uint32_t>(ports->size()))];
        const double distance = kDistances[rng.Below(sizeof kDistances / sizeof kDistances[0])];
        const int r = static_cast<int>(rng.Below(100));
        const int policy = r < 60 ? 0 : r < 85 ? 1 : 2;
        const int watchdog = rng.Chance(0.25) ? 1 : 0;
        const int watchdogTime = static_cast<int>(rng.Range(2, 25));
        const int address = FreeAddress(rng, &taken[port.port]);
        const std::string master = std::to_string(100 + u);
        // Of a hardware module's blocks, the master and now and then not all
        // of the others: its task list then holds fewer kinds of tasks.
        if (unit.size() > 1 && rng.Chance(0.5)) {
            std::vector<BlockText> kept;
            for (const BlockText& b : unit)
                if (b.Field("IsMaster") != "0" || rng.Chance(0.4)) kept.push_back(b);
            unit = kept;
        }
        for (BlockText& b : unit) {
            Vary(rng, b, port, distance, policy, watchdog, watchdogTime);
            if (!b.Field("MasterID").empty()) b.SetField("MasterID", master);
            if (!b.Field("Module_Address").empty()) {
                if (b.Field("IsMaster").empty() || b.Field("IsMaster") == "1")
                    b.SetField("Module_Address", std::to_string(address));
            }
            for (int i = 0; i < 16; i++) {
                const std::string name = "Module_Address[" + std::to_string(i) + "]";
                if (b.Field(name).empty()) break;
                b.SetField(name,
                           std::to_string(i == 0 ? address : FreeAddress(rng, &taken[port.port])));
            }
            std::string name = b.Name();
            name = "B" + std::to_string(++blockNumber) + " " + name;
            b.SetName(name.substr(0, 12));
            w.blocks.push_back(b);
        }
    }
    return w.Text();
}

} // namespace

int BaudOfIndex(int index) {
    static const int bauds[] = {1200, 2400, 4800, 9600, 19200, 38400};
    return index >= 0 && index <= 5 ? bauds[index] : 9600;
}

unsigned StartTicksOf(uint64_t seed) {
    // Near the tick count's wrap now and then.
    Rng rng(Mix(seed, 0x71C));
    return rng.Chance(0.1) ? 0xFFFFFFFFu - static_cast<unsigned>(rng.Range(0, 20000))
                           : static_cast<unsigned>(rng.Range(1000, 100000000));
}

std::string FamilyOf(uint64_t seed) {
    Rng rng(Mix(seed, 0x5CE7A210));
    return PickFamily(rng);
}

Scenario MakeScenario(uint64_t seed, const Options& options, ClassOfType classOf) {
    Rng rng(Mix(seed, 0x5CE7A210));
    Scenario s;
    s.seed = seed;
    s.family = PickFamily(rng);
    s.valueSeed = Mix(seed, 0xFA1E5);
    const std::vector<std::string> files = ExampleFiles(options.examples);
    // The bundled worksheets this family loads whole.
    std::vector<std::string> whole;
    std::vector<std::vector<BlockText>> pool;
    for (const std::string& f : files) {
        WorksheetText w = WorksheetText::Parse(ReadFile(options.examples + "/" + f));
        if (AllRegistered(w, classOf)) whole.push_back(f);
        for (std::vector<BlockText> unit : Units(w)) {
            bool ok = true;
            for (BlockText& b : unit) {
                const std::string own = classOf(MenuIdOf(b.ClassName()));
                ok = ok && !own.empty();
                b.SetClass(own);
            }
            if (ok) pool.push_back(unit);
        }
    }
    if (!whole.empty() && rng.Chance(0.3)) {
        s.origin = rng.Pick(whole);
        s.worksheet = ReadFile(options.examples + "/" + s.origin);
        // Its ports as its blocks name them, at their rate.
        WorksheetText w = WorksheetText::Parse(s.worksheet);
        std::set<int> seen;
        for (const BlockText& b : w.blocks) {
            int port = atoi(b.Field("Port_Number").c_str());
            if (port < 1 || !seen.insert(port).second) continue;
            PortPlan p;
            p.port = port;
            p.baudIndex = atoi(b.Field("Baud_Rate").c_str());
            p.dataBits = atoi(b.Field("Data_Bits").c_str());
            p.stopBits = atoi(b.Field("Stop_Bits").c_str());
            p.parity = atoi(b.Field("Parity").c_str());
            s.ports.push_back(p);
        }
    } else if (!pool.empty()) {
        s.origin = "random";
        s.worksheet = RandomWorksheet(rng, pool, &s.ports);
    }
    const int timeouts[] = {200, 300, 500, 800, 1000, 1500, 1500, 1500, 2000};
    s.busyTimeOutMs = timeouts[rng.Below(sizeof timeouts / sizeof timeouts[0])];
    s.reopen = rng.Chance(0.3) ? 1 : 0;
    s.seconds = static_cast<double>(rng.Range(4, 14));
    const int rest = static_cast<int>(rng.Below(100));
    s.restMs = rest < 70 ? 1 : rest < 85 ? 0 : static_cast<int>(rng.Range(2, 10));
    s.startTicks = StartTicksOf(seed);
    s.monitorEvery = 0.25;
    // Now and then the user presses a block's Test button first.
    if (rng.Chance(0.35)) s.testBlock = static_cast<int>(rng.Below(64));
    return s;
}

std::string Scenario::Describe() const {
    std::ostringstream o;
    o << "seed " << seed << "\nplug-in " << family << "\nworksheet " << origin << "\nports";
    for (const PortPlan& p : ports)
        o << " COM" << p.port << " " << BaudOfIndex(p.baudIndex) << " " << p.dataBits
          << (p.parity == 0   ? "N"
              : p.parity == 1 ? "O"
                              : "E")
          << p.stopBits;
    o << "\nBusyTimeOut " << busyTimeOutMs << " ms, ReOpenComOnError " << reopen << "\nexperiment "
      << seconds << " s, the host's rest " << restMs << " ms, tick count at the origin "
      << startTicks << "\nfaults " << faults.size() << "\n";
    for (const FaultEvent& f : faults)
        o << "  " << f.Describe() << "\n";
    return o.str();
}

} // namespace sim
