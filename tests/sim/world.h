// The world around the plug-in in a simulated run: one bus of modules behind
// each COM port, on an in-process line, and the events of the run on the one
// manual clock. Whenever the clock moves (the plug-in sleeps, the host rests,
// a cycle takes its time) the events due meanwhile happen at their own
// moments: bytes reach the modules, the modules answer, faults begin and end.
#ifndef TESTS_SIM_WORLD_H
#define TESTS_SIM_WORLD_H

#include "sim.h"

#include "modsim.h"

#include <functional>
#include <map>
#include <memory>
#include <queue>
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
    // The events due by now happen (the clock hook).
    void RunDue();

  private:
    struct Event {
        unsigned long long at;
        unsigned long long order;
        std::function<void()> act;
        bool operator<(const Event& o) const {
            return at != o.at ? at > o.at : order > o.order; // the earliest first
        }
    };
    struct Port {
        int number = 0;
        std::unique_ptr<modsim::Bus> bus;
        unsigned baud = 9600, bits = 10;
    };
    // A fault of the line in force from `from` to `until` (the clock's
    // microseconds).
    struct LineFault {
        const FaultEvent* event;
        unsigned long long from, until;
        uint64_t key;
    };

    void Schedule(unsigned long long at, std::function<void()> act);
    void Written(int port, const unsigned char* bytes, unsigned count, unsigned long long start,
                 unsigned baud, unsigned bits);
    void Read(int port, const unsigned char* bytes, unsigned count);
    // A line a bus put on the wire, to the port, each byte at its moment.
    void Sent(Port& port, const std::string& bytes, long long start, long long length, int whole,
              long long heard);
    // Whether the byte at `at` going that way is hit by a fault of the line:
    // 0 no, 1 lost, 2 changed, 3 changed and reported; *replacement the byte.
    int Hit(int port, int toModule, unsigned long long at, unsigned char byte,
            unsigned char* replacement);
    void Arm(const FaultEvent& f, unsigned long long base);
    Exchange& ExchangeOf(int port, long long heard);
    void Answering(modsim::Module& m, const modsim::Command& c);
    void Heard(int port, const modsim::LogEntry& entry);
    void NoteWrite(int port, int address, unsigned long long at);

    static void WrittenThunk(void* user, int port, const unsigned char* bytes, unsigned count,
                             unsigned long long start, unsigned baud, unsigned bits);
    static void ReadThunk(void* user, int port, const unsigned char* bytes, unsigned count);
    static void RefusedThunk(void* user, int port, const unsigned char* bytes, unsigned count);
    static void ClockThunk(void* user);

    const Scenario& scenario_;
    RunRecord* record_;
    bool withFaults_;
    std::map<int, Port> ports_;
    std::priority_queue<Event> events_;
    unsigned long long order_ = 0;
    bool running_ = false;
    std::vector<LineFault> lineFaults_;
    std::vector<std::pair<unsigned long long, unsigned long long>> stalls_;
    std::map<std::pair<int, long long>, size_t> exchangeIndex_;
    unsigned long long receivingAt_ = 0; // the moment of the byte a bus is taking
    int answeringPort_ = 0;              // the port of the module answering
    uint64_t values_ = 0;                // values handed out so far
    std::map<int, int> checksums_;       // "port*256+address": the module uses checksums
    std::map<int, size_t> writesBefore_; // "port*256+address": its writes before a command
};

// The settings a module holds, as text: everything a start sets, nothing a
// run changes (readings, outputs, counts).
std::string SettingsText(const modsim::Module& m);

} // namespace sim

#endif
