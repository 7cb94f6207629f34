// Simulated modules on in-process lines, on the manual clock, in the test's
// own thread: each COM port's far end is a modsim bus, each character takes
// its time at the port's rate, a module hears a command as its carriage
// return comes in and answers after its turnaround, and whatever is due
// happens whenever the clock moves (the plug-in sleeping in a blocking query,
// the host resting, a test advancing it). Nothing depends on the machine's
// timing: the same steps give the same run, byte for byte.
#ifndef TESTS_COMMON_LINE_WORLD_H
#define TESTS_COMMON_LINE_WORLD_H

#include "modsim.h"
#include "winapi_headless.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace telviotest {

class LineWorld {
  public:
    // What a byte on the line meets: 0 nothing, 1 it is lost, 2 it is
    // changed into *out and the port reports nothing, 3 changed and the port
    // reports a framing error.
    using Filter = std::function<int(int port, int toModule, unsigned long long at,
                                     unsigned char byte, unsigned char* out)>;

    LineWorld() = default;
    ~LineWorld() { Detach(); }
    LineWorld(const LineWorld&) = delete;
    LineWorld& operator=(const LineWorld&) = delete;

    // A bus on COMn's line, at the rate and character the port is set to
    // (the bus follows what the plug-in sets); the clock must be manual.
    modsim::Bus* Attach(int port, unsigned baud = 9600, unsigned bits = 10) {
        std::unique_ptr<modsim::Bus> own(new modsim::Bus);
        modsim::Bus* b = own.get();
        ports_[port].owned = std::move(own);
        return Attach(port, b, baud, bits);
    }
    // The same with a bus the caller keeps; it outlives the attachment.
    modsim::Bus* Attach(int port, modsim::Bus* bus, unsigned baud = 9600, unsigned bits = 10) {
        Port& p = ports_[port];
        p.number = port;
        p.baud = baud;
        p.bits = bits;
        p.bus = bus;
        p.bus->SetClock([]() { return static_cast<long long>(WinapiClockMicroseconds()); });
        p.bus->SetBaud(static_cast<int>(baud), static_cast<int>(bits));
        Port* at = &p;
        p.bus->OpenLine(
            [this, at](const std::string& bytes, long long start, long long length, int whole,
                       long long heard) { Sent(*at, bytes, start, length, whole, heard); });
        WinapiLineEnd end = {WrittenThunk, ReadThunk, RefusedThunk, this};
        if (!WinapiLineAttach(port, &end)) return nullptr;
        WinapiOnClockAdvance(ClockThunk, this);
        return p.bus;
    }
    modsim::Bus* Bus(int port) {
        auto it = ports_.find(port);
        return it == ports_.end() ? nullptr : it->second.bus;
    }
    // The port's link carries bytes faster than its rate (a virtual
    // null-modem pair, a device that ignores the rate): what the port writes
    // is whole at the far end as the write begins.
    void SetFastLink(int port, bool fast) { ports_[port].fast = fast; }
    // Every line detached, the clock's hook removed.
    void Detach() {
        WinapiOnClockAdvance(nullptr, nullptr);
        WinapiLineDetachAll();
        for (auto& p : ports_)
            p.second.bus->Close();
        ports_.clear();
    }
    // `act` happens once the clock has reached `at`.
    void Schedule(unsigned long long at, std::function<void()> act) {
        events_.push(Event{at, order_++, std::move(act)});
    }
    // The events due by now happen, each at its own moment.
    void RunDue() {
        if (running_) return;
        running_ = true;
        const unsigned long long now = WinapiClockMicroseconds();
        while (!events_.empty() && events_.top().at <= now) {
            Event e = events_.top();
            events_.pop();
            e.act();
        }
        running_ = false;
    }
    // The moment of the byte a bus is taking now (for its trace and hook).
    unsigned long long ReceivingAt() const { return receivingAt_; }
    // The moment character `i` (from 0) of a line begun at `start` is whole.
    static unsigned long long CharacterAt(unsigned long long start, unsigned i, unsigned baud,
                                          unsigned bits) {
        return start + static_cast<unsigned long long>(i + 1) * bits * 1000000ull / baud;
    }

    Filter filter;
    // The plug-in wrote these bytes on the port (whether a fault hits them
    // or not), the first beginning at `start`; `hit` tells whether the
    // filter hit one of them.
    std::function<void(int port, const std::string& bytes, unsigned long long start, bool hit)>
        onWritten;
    std::function<void(int port, const unsigned char* bytes, unsigned count)> onRead;
    std::function<void(int port, const unsigned char* bytes, unsigned count)> onRefused;
    // A line a bus put on the wire reached the port: as sent and as it came
    // (`hit`: a byte of it lost or changed, `reported`: one with a line
    // error), or not at all (`lost`: the device was gone).
    std::function<void(int port, const std::string& sent, const std::string& received, int whole,
                       long long heard, bool hit, bool reported)>
        onSent;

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
        modsim::Bus* bus = nullptr;
        std::unique_ptr<modsim::Bus> owned; // the bus, when the world made it
        unsigned baud = 9600, bits = 10;
        bool fast = false;
    };

    int Filtered(int port, int toModule, unsigned long long at, unsigned char byte,
                 unsigned char* out) {
        *out = byte;
        return filter ? filter(port, toModule, at, byte, out) : 0;
    }

    void Written(int port, const unsigned char* bytes, unsigned count, unsigned long long start,
                 unsigned baud, unsigned bits) {
        auto it = ports_.find(port);
        if (it == ports_.end()) return;
        Port& p = it->second;
        if (baud != p.baud || bits != p.bits) {
            p.baud = baud;
            p.bits = bits;
            p.bus->SetBaud(static_cast<int>(baud), static_cast<int>(bits));
        }
        std::string heard;
        std::vector<long long> at;
        bool hit = false;
        for (unsigned i = 0; i < count; i++) {
            const unsigned long long when = p.fast ? start : CharacterAt(start, i, baud, bits);
            unsigned char c;
            const int how = Filtered(port, 1, when, bytes[i], &c);
            hit = hit || how != 0;
            if (how == 1) continue;
            heard += static_cast<char>(c);
            at.push_back(static_cast<long long>(when));
        }
        if (onWritten)
            onWritten(port, std::string(reinterpret_cast<const char*>(bytes), count), start, hit);
        if (heard.empty()) return;
        modsim::Bus* bus = p.bus;
        // The module takes the bytes at their moments, handed over once the
        // last is in.
        Schedule(static_cast<unsigned long long>(at.back()), [this, bus, heard, at]() {
            for (size_t i = 0; i < heard.size(); i++) {
                receivingAt_ = static_cast<unsigned long long>(at[i]);
                bus->Receive(&heard[i], &at[i], 1);
            }
        });
    }

    void Sent(Port& port, const std::string& bytes, long long start, long long length, int whole,
              long long heard) {
        bool hit = false, reported = false;
        std::string received;
        for (size_t i = 0, sent = 0; i < bytes.size(); i++, sent++) {
            // A byte the module's line delivers received wrong comes as a
            // port with PARMRK hands it on (\377 \0 before it): one byte,
            // reported.
            bool marked = false;
            if (bytes[i] == '\377' && i + 2 < bytes.size() && bytes[i + 1] == '\0') {
                marked = true;
                i += 2;
            }
            // A line put on the wire in no time (a link faster than its
            // rate, the bus's wire time off) is all there at its start.
            const unsigned long long at =
                whole || length == 0
                    ? static_cast<unsigned long long>(start + length)
                    : CharacterAt(static_cast<unsigned long long>(start),
                                  static_cast<unsigned>(sent), port.baud, port.bits);
            unsigned char c;
            int how = Filtered(port.number, 0, at, static_cast<unsigned char>(bytes[i]), &c);
            if (marked && how != 1) how = 3;
            hit = hit || how != 0;
            reported = reported || how == 3;
            if (how == 1) continue;
            received += static_cast<char>(c);
            if (!WinapiLinePut(port.number, c, at, how == 3 ? CE_FRAME : 0)) hit = true;
        }
        if (onSent) onSent(port.number, bytes, received, whole, heard, hit, reported);
    }

    static void WrittenThunk(void* user, int port, const unsigned char* bytes, unsigned count,
                             unsigned long long start, unsigned baud, unsigned bits) {
        static_cast<LineWorld*>(user)->Written(port, bytes, count, start, baud, bits);
    }
    static void ReadThunk(void* user, int port, const unsigned char* bytes, unsigned count) {
        LineWorld* w = static_cast<LineWorld*>(user);
        if (w->onRead) w->onRead(port, bytes, count);
    }
    static void RefusedThunk(void* user, int port, const unsigned char* bytes, unsigned count) {
        LineWorld* w = static_cast<LineWorld*>(user);
        if (w->onRefused) w->onRefused(port, bytes, count);
    }
    static void ClockThunk(void* user) { static_cast<LineWorld*>(user)->RunDue(); }

    std::map<int, Port> ports_;
    std::priority_queue<Event> events_;
    unsigned long long order_ = 0;
    bool running_ = false;
    unsigned long long receivingAt_ = 0;
};

} // namespace telviotest

#endif
