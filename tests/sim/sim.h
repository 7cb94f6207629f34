// The seeded simulation of whole experiments: the shipped plug-in in the
// stand-in host, the simulated modules on in-process lines, everything on the
// one manual clock in one thread. A seed chooses a worksheet, the modules and
// their values, and a schedule of faults of the line and its talkers; the run
// is held against invariants drawn from what the modules held and sent.
#ifndef TESTS_SIM_SIM_H
#define TESTS_SIM_SIM_H

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace sim {

// Deterministic random numbers (splitmix64): the same seed gives the same
// numbers on every machine and library.
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; 0 for n 0.
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }
    // lo .. hi, both included.
    long long Range(long long lo, long long hi) {
        return hi <= lo ? lo
                        : lo + static_cast<long long>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    bool Chance(double p) { return Uniform() < p; }
    // A row of a table by its `weight`: rows of more weight more often.
    template <typename Row, size_t N> const Row& PickWeighted(const Row (&rows)[N]) {
        int total = 0;
        for (const Row& row : rows)
            total += row.weight;
        int r = static_cast<int>(Below(static_cast<uint32_t>(total)));
        for (const Row& row : rows) {
            if (r < row.weight) return row;
            r -= row.weight;
        }
        return rows[0];
    }
    template <typename T> const T& Pick(const std::vector<T>& v) {
        return v[Below(static_cast<uint32_t>(v.size()))];
    }

  private:
    uint64_t s_;
};

// A number that mixes its inputs: a fault's choice for one byte depends on
// the seed and the byte alone, not on how many numbers were drawn before.
uint64_t Mix(uint64_t a, uint64_t b);

// What a fault of the schedule does.
enum class Fault {
    LostChars,        // bytes on the line lost (either direction)
    ChangedChars,     // bytes changed, the port reporting nothing
    ChangedReported,  // bytes changed, the port reporting a line error for each
    Cut,              // a module's replies cut short
    NoCarriageReturn, // a module's replies without their carriage return
    Dropped,          // one character dropped from the middle of a module's replies
    Late,             // a module's replies late
    Copy,             // a module's replies twice
    Stray,            // a line of another talker ahead of a module's reply
    Talker,           // lines of another talker at random moments
    Silent,           // a module silent for a spell
    Restart,          // a module restarts: silent, its outputs and counters back to nothing
    PortLost,         // the port's device gone for a spell
    WritesFail,       // every write to the port refused for a spell
    HostStall,        // the host calls no block for a spell
    Steady,           // a module's inputs stay as they are for a spell: its replies repeat
};
const char* FaultName(Fault kind);

// One fault of the schedule. Times are seconds: from the simulation's origin
// for the faults of the start, from the experiment's start for the others.
struct FaultEvent {
    Fault kind = Fault::LostChars;
    int run = 1;        // 0: in the start, from the origin; 1: in the experiment
    double at = 0.0;    // begins
    double until = 0.0; // ends (a stall: its length is until - at)
    int port = 1;
    int address = -1;   // the module's; -1 for faults of the line
    int toModule = 0;   // line faults: the direction the bytes go
    double density = 0; // line faults: the share of the bytes hit
    int every = 1;      // module faults: every so many replies
    int times = 0;      // module faults: this many replies, 0 every one in its time
    int delayMs = 0;    // late, copy, stray: how late
    int replyDelayMs = 0;
    std::string match; // module faults: only replies to commands that begin so
    std::string bytes; // stray and talker lines
    std::string Describe() const;
};

// A COM port of the scenario.
struct PortPlan {
    int port = 1;
    int baudIndex = 3; // 0..5: 1200 .. 38400
    int dataBits = 8, stopBits = 1, parity = 0;
};
int BaudOfIndex(int index);

// What the seed chose.
struct Scenario {
    uint64_t seed = 0;
    std::string family;    // the plug-in's file name, which chooses its family
    std::string origin;    // the example the worksheet came from, or "random"
    std::string worksheet; // as the host loads it
    std::vector<PortPlan> ports;
    int busyTimeOutMs = 1500;
    int reopen = 0;
    double seconds = 10.0;   // of experiment
    int restMs = 1;          // the host's rest after a cycle that delivered nothing
    unsigned startTicks = 0; // the tick count at the origin
    double monitorEvery = 0.2;
    int testBlock = -1;  // the block whose Test button is pressed before the starts
    int globalMs = 1000; // the host's global sample distance
    int globalBlock = 1; // and block size
    uint64_t valueSeed = 0;
    std::vector<FaultEvent> faults;
    std::string Describe() const;
};

// A simulated module of the run.
struct ModulePlan {
    int port = 1, address = 0;
    std::string model;
    int checksum = 0;
    int fourDigitWidths = 0;
    long long turnaroundUs = 1000;
    long long spreadUs = 0; // each answer up to this much later again
    std::vector<std::string> blocks;
};

// What the run knows of one line a module heard and what went back.
struct Exchange {
    int port = 0;
    int address = -1;
    long long heard = 0;       // its number on the bus
    unsigned long long at = 0; // the clock when the module had heard it
    std::string request;       // the line as heard, checksum and all
    std::string reply;         // the bytes the module sent, its fault applied
    std::string fault;         // the module's fault that shaped it
    int lines = 0;             // reply lines put on the wire (a copy counts)
    int intact = 0;            // a reply line reached the port as the module made it
    int reported = 0;          // a byte of a reply line changed, the port reporting it
    int requestHit = 0;        // a fault of the line changed the command on its way
    std::string received;      // the first reply line as it reached the port
    // The values a reply of a read holds, as the host would deliver them,
    // with the step of their format (half of which tells two apart).
    std::vector<float> values;
    std::vector<float> steps;
};

// One data block the plug-in delivered.
struct Delivery {
    int block = 0;
    int output = 0;
    double stamp = 0.0;    // the slot, experiment seconds
    double released = 0.0; // when it was delivered
    std::vector<float> samples;
};

// A value a module's analog output took: the module, the channel, the value,
// and when it heard the command.
struct OutputWrite {
    int port = 0, address = 0, channel = 0;
    double value = 0.0;
    unsigned long long at = 0;
    std::string command;
    int hit = 0; // a fault of the line changed the command on its way
};

// What a run showed, for the invariants.
struct RunRecord {
    int loaded = 0; // the worksheet loaded and every block took its record
    int blocks = 0;
    int started = 0; // blocks whose start went on
    int failedBlock = -1;
    int stoppedDuringStart = 0;
    int stoppedByPlugin = 0;
    int hung = 0;         // the real-time bound ended the cycles
    double endTime = 0.0; // experiment seconds at the end of the cycles
    unsigned long long originUs = 0;
    unsigned long long experimentUs = 0; // the clock when the experiment began
    unsigned experimentTick = 0;
    std::vector<std::string> blockNames;
    std::vector<double> intervals; // each block's sample distance, s
    std::vector<int> blockPorts;
    std::vector<int> outputCounts;  // each block's output channels
    std::vector<int> menuIds;       // each block's type
    std::vector<std::string> units; // the hardware module each block is a function of
    std::vector<int> errorPolicy;   // 0 continue, 1 stop, 2 wait
    std::vector<ModulePlan> modules;
    std::vector<Exchange> exchanges;
    std::vector<OutputWrite> writes;
    std::vector<Delivery> deliveries;
    std::vector<std::string> warnings;       // "caption: text"
    std::vector<std::string> boxes;          // message boxes
    std::vector<double> warningTimes;        // experiment seconds each warning came (-1: start)
    std::string monitorLog;                  // every line the monitor listed, in order
    int monitorFull = 0;                     // a reading found the ring full
    std::map<int, std::string> linesWritten; // per port: every byte the plug-in wrote
    std::map<int, std::string> bytesRead;    // per port: every byte the plug-in read
    std::map<int, std::string> linesRefused; // per port: the writes the port refused
    std::map<int, std::string> linesTried;   // per port: every write, taken or refused
    std::map<int, int> monitorSent, monitorReceived;
    std::vector<std::string> monitorReceivedLines; // "COMp text"
    std::vector<std::string> monitorSentLines;
    // Settings of each module ("COMp:AA") after the starts, as text; and
    // before each block's start (what the blocks before it left).
    std::map<std::string, std::string> settings;
    std::vector<std::map<std::string, std::string>> settingsBefore;
    // What the worksheet asks each module to hold once its blocks started,
    // worked out apart from the plug-in (expect.cpp); a module of a type not
    // worked out has none.
    std::map<std::string, std::string> expected;
    unsigned long long startsEndedUs = 0; // the clock when the starts ended
    unsigned long long startsBeganUs = 0; // and when they began
    // The Test button pressed before the starts: when, and what it showed.
    unsigned long long testFromUs = 0, testUntilUs = 0;
    std::string testBox;
    std::vector<double> stalls;                  // experiment seconds: begin, end, begin, end, ...
    std::vector<unsigned long long> requestHits; // writes a fault of the line hit, when
    std::vector<unsigned long long> talks;       // lines of another talker, when
    std::vector<std::string> startAsks; // per start query: what came (for the start's rule)
    double simulated = 0.0;             // seconds of the clock the run took
};

// An invariant broken.
struct Finding {
    std::string invariant; // its short name
    std::string detail;
};

struct Options {
    std::string plugin;   // the shipped plug-in
    std::string examples; // the example worksheets
    std::string out;      // where a run writes its files ("" none)
    bool verbose = false;
    bool reference = true; // run the clean start beside
};

// The plug-in's file name of a seed's family: the first thing a seed draws,
// since the family decides which block types there are.
std::string FamilyOf(uint64_t seed);
// The tick count at the simulation's origin: now and then just before the
// count wraps.
unsigned StartTicksOf(uint64_t seed);

// The class the loaded family registers for a type's menu id; "" for none.
using ClassOfType = std::string (*)(int menuId);

// Draws the scenario of a seed. The worksheet is made from the blocks of the
// example worksheets, each as the family's class of its type.
Scenario MakeScenario(uint64_t seed, const Options& options, ClassOfType classOf);

// The seed's faults on the worksheet's modules.
void MakeFaults(Scenario* scenario, const std::vector<ModulePlan>& modules);

// Learns, in a child process, the classes the plug-in registers under the
// family's file name; a search learns every family's before its seeds fork.
int LearnClasses(const Options& options, const std::string& family);

// Runs one seed in this process: the plug-in loaded, the scenario run, the
// invariants checked. 1 when it held, 0 for findings; `record` and `scenario`
// are filled for the files.
int RunSeed(uint64_t seed, const Options& options, Scenario* scenario, RunRecord* record,
            std::vector<Finding>* findings);

// printf's formatting into a string (up to 511 characters): the checker's texts.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The invariants on a run.
void Check(const Scenario& scenario, const RunRecord& record,
           const std::map<std::string, std::string>* reference, std::vector<Finding>* findings);

} // namespace sim

#endif
