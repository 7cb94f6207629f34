// The world around the plug-in in a simulated run: one bus of modules behind
// each COM port, on an in-process line (tests/common/line_world.h), and the
// faults of the schedule at their times on the one manual clock: bytes lost
// or changed on the line, modules' replies shaped, the port's device gone,
// writes refused, another talker, stalls of the host. What the modules heard
// and sent goes into the run's record.
#ifndef TESTS_SIM_WORLD_H
#define TESTS_SIM_WORLD_H

#include "sim.h"

#include "line_world.h"
#include "modsim.h"

#include <map>
#include <set>
#include <vector>

namespace sim {

class World {
  public:
    World(const Scenario& scenario, RunRecord* record, bool withFaults);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A bus on each port of the scenario, its line attached to the COM port,
    // the modules on it; the faults of the start in force.
    int Build(const std::vector<ModulePlan>& modules, std::string* error);
    // The experiment begins now: its faults come into force, at their times.
    void ExperimentBegins();
    // The host's stalls of the experiment, each as a begin and a length in
    // microseconds of the clock, in their order (after ExperimentBegins).
    const std::vector<std::pair<unsigned long long, unsigned long long>>& Stalls() const {
        return stalls_;
    }
    modsim::Bus* BusOf(int port);

  private:
    // A fault of the line in force from `from` to `until` (the clock's
    // microseconds).
    struct LineFault {
        const FaultEvent* event;
        unsigned long long from, until;
        uint64_t key;
    };

    // Whether the byte at `at` going that way is hit by a fault of the line
    // (LineWorld::Filter).
    int Hit(int port, int toModule, unsigned long long at, unsigned char byte,
            unsigned char* replacement);
    void Arm(const FaultEvent& f, unsigned long long base);
    Exchange& ExchangeOf(int port, long long heard);
    void Answering(modsim::Module& m, const modsim::Command& c);
    // A reading no other of the run is taken for: `low` plus a multiple of
    // `step` below `count` of them.
    double FreshReading(double low, double step, long long count);
    void Heard(int port, const modsim::LogEntry& entry);
    void NoteWrite(int port, int address, unsigned long long at);

    const Scenario& scenario_;
    RunRecord* record_;
    bool withFaults_;
    telviotest::LineWorld lines_;
    std::vector<LineFault> lineFaults_;
    std::vector<std::pair<unsigned long long, unsigned long long>> stalls_;
    // Spells in which a module's inputs stay (port * 256 + address, from, until).
    std::vector<std::pair<int, std::pair<unsigned long long, unsigned long long>>> steady_;
    std::map<std::pair<int, long long>, size_t> exchangeIndex_;
    int answeringPort_ = 0;                  // the port of the module answering
    uint64_t values_ = 0;                    // values handed out so far
    std::multimap<double, double> readings_; // every reading handed out, with its step
    double coarsest_ = 0.0;                  // the coarsest of those steps
    std::map<int, int> checksums_;           // "port*256+address": the module uses checksums
    std::map<int, size_t> writesBefore_;     // "port*256+address": its writes before a command
    std::set<std::pair<int, unsigned long long>> hitWrites_; // commands a fault changed: port,
                                                             // when the module heard them
};

// The settings a module holds, as text: everything a start sets, nothing a
// run changes (readings, outputs, counts).
std::string SettingsText(const modsim::Module& m);

} // namespace sim

#endif
