// The invariants every run is held against, from what the simulation knows
// each module held and sent, and when:
//
// - values: every value delivered (other than a line's state, 0 or 5) is one
//   a module sent in a reply that reached the port whole, to a request of
//   the block's own module, read at or after the slot it is delivered under;
//   one output's values all come from one source (module, request, place in
//   the reply); no reply's value is delivered in two slots (a well-formed
//   line of another talker that began after a module without checksums
//   heard a command it left unanswered, within the time-out, is no finding:
//   nothing on the line tells it from that module's late answer);
// - slots: no slot of an output is delivered twice, and none out of order;
//   every slot the line could carry is delivered (the rule below), or a
//   fault of the schedule explains its loss;
// - starts: a start that stopped says why (a warning or a message box); a
//   start no more than one disturbance reached goes on, and so does the
//   same start on a clean line; the Test button finds the module it was
//   given; after the starts each module holds what the worksheet asks of it,
//   worked out apart from the plug-in (expect.cpp), the watchdog the user
//   set among it;
// - outputs: every value an analog output took is the host's value of a
//   sample of its input, the newest by the write's time less the block's
//   poll interval, a round of the line and a host cycle (a write a fault or
//   a stall came near aside), and never older than a value written before;
// - the monitor: its lines sent are the lines the port wrote, in order, one
//   for one; each line received it shows is one the port's reader took;
// - silence: a module that answered every request of its port whole and in
//   time is never reported as not replying;
// - no hang (the cycles end within their real-time bound).
//
// "Every slot the line could carry": a slot is owed when the line has room
// (the exchanges of the run kept it busy at most half the time while no
// fault or stall held it up, counting each exchange's characters at the
// port's rate, the module's turnaround and the family's pause between
// writes), and no disturbance falls within its window: from a little before
// the slot to one sample distance, a round of the line and a second after
// it. A fault of the schedule (a steady spell is none) disturbs every block from its beginning to
// its end (a late reply's delay after it), then for a failed request and its
// repeat with the guard after each, two sample distances and a round; the
// blocks of its own module (a fault of the line or the port: of its port)
// for longer, to the failing module's retry and the retry itself. A stall of
// the host disturbs from its beginning to a sample distance and a round
// after its end. A block whose distance is shorter than a round of the line
// owes no slot; one whose policy is to wait owes none from a fault of its own
// module or port on; one the user let start without its module, after a
// fault of that module or port in the starts, owes none. A warning excuses
// nothing: what the plug-in says is not what explains a loss. Slots within
// the first half second and the last sample distances and second of the
// experiment are not owed.
#include "sim.h"
#include "worksheet_text.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>

namespace sim {

namespace {

const size_t kMaxFindings = 12;

void Add(std::vector<Finding>* findings, const std::string& invariant, const std::string& detail) {
    if (findings->size() < kMaxFindings) findings->push_back({invariant, detail});
}

// The text of a line without its checksum digits and carriage return.
std::string Shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The experiment seconds of a moment of the clock.
double ExperimentSeconds(const RunRecord& r, unsigned long long us) {
    return (static_cast<double>(us) - static_cast<double>(r.experimentUs)) / 1e6;
}

int CharacterBits(const PortPlan& p) {
    return 1 + p.dataBits + (p.parity ? 1 : 0) + p.stopBits;
}

double PauseOf(const std::string& family) {
    if (family.compare(0, 4, "Telv") == 0 || family.compare(0, 4, "Xx03") == 0) return 0.010;
    if (family.compare(0, 4, "Xx01") == 0) return 0.050;
    return 0.0;
}

// The block indexes of the blocks on each module, by "port:address".
std::vector<int> BlocksOf(const RunRecord& r, const ModulePlan& m) {
    std::vector<int> out;
    for (const std::string& name : m.blocks)
        for (size_t i = 0; i < r.blockNames.size(); i++)
            if (r.blockNames[i] == name) out.push_back(static_cast<int>(i));
    return out;
}

std::string ModuleKey(int port, int address) {
    char text[16];
    snprintf(text, sizeof text, "COM%d:%02X", port, address);
    return text;
}

// --- the starts ---

// What disturbed the blocking queries from `from` to `until` (the starts, a
// Test button), counted: each ask whose reply a fault shaped or did not let
// reach the port whole, each line of another talker; a late reply (of up to
// seconds before), a copy and a stray count twice (they also land on another
// ask), and so does a write a fault of the line hit (a module keeps what it
// heard of a line without its carriage return, and the next command joins
// it). A fault that takes the port or a module away meanwhile counts as many
// as can be.
int Disturbances(const Scenario& s, const RunRecord& r, unsigned long long from,
                 unsigned long long until) {
    for (const FaultEvent& f : s.faults) {
        if (f.run) continue;
        const unsigned long long a = r.originUs + static_cast<unsigned long long>(f.at * 1e6);
        const unsigned long long b = r.originUs + static_cast<unsigned long long>(f.until * 1e6);
        if (a > until || b < from) continue;
        // Silent to so many commands: each ask it left unanswered is
        // counted below, as its exchange's fault.
        if (f.kind == Fault::Silent && f.times > 0) continue;
        if (f.kind == Fault::PortLost || f.kind == Fault::WritesFail || f.kind == Fault::Silent ||
            f.kind == Fault::Restart)
            return 1000;
    }
    // A late reply of before may land here: one of up to seconds before.
    const unsigned long long lateFrom = from > 6000000 ? from - 6000000 : 0;
    int n = 0;
    for (const Exchange& e : r.exchanges) {
        if (e.at > until) continue;
        if (e.fault == "late" && e.at >= lateFrom)
            n += 2;
        else if (e.at < from)
            continue;
        else if (e.fault == "double" || e.fault == "stray")
            n += 2;
        else if (!e.fault.empty())
            n++;
        else if (e.lines > 0 && !e.intact)
            n++;
    }
    for (unsigned long long t : r.requestHits)
        n += t >= from && t <= until ? 2 : 0;
    for (unsigned long long t : r.talks)
        n += t >= from && t <= until;
    return n;
}
void CheckStarts(const Scenario& s, const RunRecord& r,
                 const std::map<std::string, std::string>* reference,
                 std::vector<Finding>* findings) {
    const bool stopped = r.failedBlock >= 0 || r.stoppedDuringStart;
    if (stopped) {
        // A stopped start is the experiment's end: whatever was shown
        // by then is its reason.
        const bool said = !r.boxes.empty() || !r.warnings.empty();
        if (!said)
            Add(findings, "start",
                r.failedBlock >= 0
                    ? Format("the start of block \"%s\" stopped and said nothing",
                             r.blockNames[static_cast<size_t>(r.failedBlock)].c_str())
                    : std::string(
                          "a block stopped the experiment during the starts and said nothing"));
    }
    // A start that one disturbance at most reached goes on: each query is
    // asked again once.
    if (stopped) {
        const int disturbances =
            Disturbances(s, r, r.startsBeganUs ? r.startsBeganUs : r.originUs, r.startsEndedUs);
        if (disturbances <= 1)
            Add(findings, "start",
                Format("the start of block \"%s\" stopped, %s",
                       r.failedBlock >= 0 ? r.blockNames[static_cast<size_t>(r.failedBlock)].c_str()
                                          : "?",
                       disturbances ? "one reply of the starts disturbed"
                                    : "no reply of the starts disturbed"));
    }
    // The Test button that at most one disturbance reached finds the module
    // the block was given, one its start accepts: "Status: OKAY", the
    // module's model number as its name gives it (the number in its first
    // five characters), and whether it uses checksums. A block of more than
    // one module tests one of them: it is left out.
    if (!r.testBox.empty() && s.testBlock >= 0 && !r.blockNames.empty() &&
        Disturbances(s, r, r.testFromUs, r.testUntilUs) <= 1) {
        const size_t b = static_cast<size_t>(s.testBlock) % r.blockNames.size();
        const ModulePlan* module = nullptr;
        int modules = 0;
        for (const ModulePlan& m : r.modules)
            if (std::find(m.blocks.begin(), m.blocks.end(), r.blockNames[b]) != m.blocks.end()) {
                module = module ? module : &m;
                modules++;
            }
        if (module && modules == 1) {
            const ModulePlan& m = *module;
            const int model = atoi(m.model.substr(0, 5).c_str());
            const std::string type = model > 0 ? Format("1. Module type %d.", model)
                                               : std::string("1. Module type: Unknown.");
            const std::string sums =
                m.checksum ? "2. Module uses checksums" : "2. Module uses no checksums";
            if (r.testBox.find("Status: OKAY") == std::string::npos ||
                r.testBox.find(type) == std::string::npos ||
                r.testBox.find(sums) == std::string::npos)
                Add(findings, "test",
                    Format("the Test button showed \"%s\" for module %s (%s%s)",
                           Shown(r.testBox).c_str(), ModuleKey(m.port, m.address).c_str(),
                           m.model.c_str(), m.checksum ? ", checksums" : ""));
        }
    }
    // A start on a clean line that stops is a start that does not go on.
    auto clean = reference ? reference->find("stopped") : r.expected.end();
    if (reference && clean != reference->end())
        Add(findings, "start",
            Format("the start of block \"%s\" stopped on a clean line", clean->second.c_str()));
    // What each module holds once its blocks started.
    const std::map<std::string, std::string>* held = &r.settings;
    int started = static_cast<int>(r.blockNames.size());
    if (stopped) {
        started = r.failedBlock >= 0 ? r.failedBlock : r.started;
        if (started < 0 || started >= static_cast<int>(r.settingsBefore.size())) return;
        held = &r.settingsBefore[static_cast<size_t>(started)];
    }
    for (const ModulePlan& m : r.modules) {
        const std::vector<int> blocks = BlocksOf(r, m);
        if (blocks.empty()) continue;
        bool all = true;
        for (int b : blocks) {
            all = all && b < started;
            // A block whose start asked whether to start without its module,
            // and was told to, leaves the module as it was.
            for (const std::string& box : r.boxes)
                all = all && box.compare(0, r.blockNames[static_cast<size_t>(b)].size() + 1,
                                         r.blockNames[static_cast<size_t>(b)] + ":") != 0;
        }
        if (!all) continue;
        const std::string key = ModuleKey(m.port, m.address);
        // What the worksheet asks of the module, where its types' starts are
        // worked out; else what a start on a clean line left.
        const bool worked = r.expected.count(key) != 0;
        const std::map<std::string, std::string>* from = worked ? &r.expected : reference;
        if (!from) continue;
        auto want = from->find(key);
        auto got = held->find(key);
        if (want == from->end() || got == held->end()) continue;
        if (want->second == got->second) continue;
        // The first line that differs.
        std::string a = want->second, b = got->second;
        size_t line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line])
            line++;
        size_t begin = a.rfind('\n', line);
        begin = begin == std::string::npos ? 0 : begin + 1;
        Add(findings, "settings",
            Format("module %s (%s) after its blocks started holds \"%s\", %s \"%s\"", key.c_str(),
                   m.model.c_str(), b.substr(begin, b.find('\n', begin) - begin).c_str(),
                   worked ? "the worksheet asks for" : "a start on a clean line leaves",
                   a.substr(begin, a.find('\n', begin) - begin).c_str()));
    }
}

// --- the monitor ---

struct MonitorLine {
    int port;       // 0 for a note
    char direction; // '+', '-', ' '
    std::string text;
};

std::vector<MonitorLine> ParseMonitor(const std::string& log) {
    std::vector<MonitorLine> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t nl = log.find('\n', at);
        if (nl == std::string::npos) nl = log.size();
        const std::string l = log.substr(at, nl - at);
        at = nl + 1;
        MonitorLine m;
        m.port = l.compare(0, 3, "COM") == 0 ? atoi(l.c_str() + 3) : 0;
        const size_t sec = l.find(" sec ");
        if (sec == std::string::npos || sec + 6 > l.size()) continue;
        m.direction = l[sec + 5];
        m.text = sec + 7 <= l.size() ? l.substr(sec + 7) : "";
        out.push_back(m);
    }
    return out;
}

// The lines of a byte stream, each up to its carriage return.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t cr = bytes.find('\r', at);
        if (cr == std::string::npos) break;
        lines.push_back(bytes.substr(at, cr - at));
        at = cr + 1;
    }
    return lines;
}

// The monitor's texts are the lines, each whole or its first 23 characters.
bool Matches(const std::vector<std::string>& shown, const std::vector<std::string>& lines) {
    if (shown.size() != lines.size()) return false;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& t = shown[i];
        if (t.size() > lines[i].size() || lines[i].compare(0, t.size(), t) != 0 ||
            (t.size() < 23 && t.size() != lines[i].size()))
            return false;
    }
    return true;
}

void CheckMonitor(const RunRecord& r, std::vector<Finding>* findings) {
    if (r.monitorFull) return; // lines may have been lost before they were read
    std::map<int, std::vector<std::string>> sent, received;
    for (const MonitorLine& m : ParseMonitor(r.monitorLog)) {
        if (m.direction == '+') sent[m.port].push_back(m.text);
        if (m.direction == '-') received[m.port].push_back(m.text);
    }
    for (const auto& p : r.linesWritten) {
        const std::vector<std::string> lines = Lines(p.second);
        const std::vector<std::string>& shown = sent[p.first];
        auto refused = r.linesRefused.find(p.first);
        if (shown.size() != lines.size() && refused != r.linesRefused.end() &&
            Matches(shown, Lines(r.linesTried.at(p.first)))) {
            // Every line the monitor shows as sent was written, and the
            // port refused some of them: the monitor shows those as sent.
            Add(findings, "monitor refused",
                Format(
                    "COM%d: the monitor shows %zu lines sent, the port wrote %zu and refused %zu "
                    "(the first refused \"%s\")",
                    p.first, shown.size(), lines.size(), Lines(refused->second).size(),
                    Shown(Lines(refused->second).front()).c_str()));
            continue;
        }
        if (shown.size() != lines.size()) {
            Add(findings, "monitor",
                Format("COM%d: the monitor shows %zu lines sent, the port wrote %zu", p.first,
                       shown.size(), lines.size()));
            continue;
        }
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string& t = shown[i];
            if (t.size() > lines[i].size() || lines[i].compare(0, t.size(), t) != 0 ||
                (t.size() < 23 && t.size() != lines[i].size())) {
                Add(findings, "monitor",
                    Format("COM%d: the monitor's line sent %zu is \"%s\", the port wrote \"%s\"",
                           p.first, i + 1, Shown(t).c_str(), Shown(lines[i]).c_str()));
                break;
            }
        }
    }
    for (const auto& p : received) {
        auto it = r.bytesRead.find(p.first);
        const std::string stream = it == r.bytesRead.end() ? std::string() : it->second;
        size_t from = 0;
        for (const std::string& t : p.second) {
            size_t at = stream.find(t, from);
            if (at == std::string::npos) {
                Add(findings, "monitor",
                    Format("COM%d: the monitor shows \"%s\" received, which the port's reader "
                           "never took (in its order)",
                           p.first, Shown(t).c_str()));
                break;
            }
            from = at + t.size();
        }
    }
}

// --- the values and the slots ---

struct Candidate {
    size_t exchange;
    int position;
};

// A reading's source: the module, the request, the place in the reply.
std::string SourceOf(const Exchange& e, int position, const std::map<int, int>& checksums) {
    std::string request = e.request;
    auto it = checksums.find(e.port * 256 + e.address);
    if (it != checksums.end() && it->second && request.size() >= 2)
        request.resize(request.size() - 2);
    return Format("COM%d %s #%d", e.port, request.c_str(), position);
}

// Whether the value can be read from what reached the port of a reply: its
// digits are among the reply's, in order.
bool ReadFrom(const Exchange& e, float v) {
    // Its first five digits, which a float keeps.
    char digits[64];
    snprintf(digits, sizeof digits, "%.5g", fabs(static_cast<double>(v)));
    std::string want;
    for (char* c = digits; *c && *c != 'e'; c++)
        if (*c >= '0' && *c <= '9') want += *c;
    while (want.size() > 1 && want.back() == '0')
        want.pop_back();
    std::string got;
    for (char c : e.received)
        if (c >= '0' && c <= '9') got += c;
    return want.size() > 2 && got.find(want) != std::string::npos;
}

// A value of another talker's line, well formed as a reply, that began after
// a module of the block had heard a command, before that module's answer (it
// sent none, or sent it late), and within the reply time-out: without checksums no driver can tell
// it from the module's own late answer, so it is no finding. A talker's line that began before the
// command was heard stays one.
bool TalkersValue(const Scenario& s, const RunRecord& r, int port, const std::set<int>& modules,
                  float v) {
    bool spoken = false;
    for (const FaultEvent& f : s.faults) {
        if (f.kind != Fault::Talker || f.port != port) continue;
        Exchange said;
        said.received = f.bytes;
        spoken = spoken || ReadFrom(said, v);
    }
    if (!spoken) return false;
    for (const ModulePlan& m : r.modules)
        if (m.port == port && (modules.empty() || modules.count(m.address)) && m.checksum)
            return false;
    const unsigned long long window = static_cast<unsigned long long>(s.busyTimeOutMs) * 1000;
    for (unsigned long long t : r.talks)
        for (const Exchange& e : r.exchanges) {
            if (e.port != port || (!modules.empty() && !modules.count(e.address)) || e.at >= t ||
                t > e.at + window)
                continue;
            // The module had not begun its answer when the talker's line
            // began: it sent none, or sent it late, after the talker.
            unsigned long long answered = e.lines == 0 ? ~0ULL : 0;
            if (e.lines > 0 && e.fault == "late")
                for (const FaultEvent& f : s.faults)
                    if (f.kind == Fault::Late && f.port == e.port && f.address == e.address)
                        answered = std::max(
                            answered, e.at + static_cast<unsigned long long>(f.delayMs) * 1000);
            if (t < answered) return true;
        }
    return false;
}

bool StateValue(float v) {
    return v == 0.0f || v == 5.0f;
}

struct Interval {
    double from, until;
};

// How long one exchange held the line: its characters at its port's rate,
// the module's turnaround and the family's pause; -1 for a port the
// scenario has not.
double ExchangeSeconds(const Scenario& s, const RunRecord& r,
                       const std::map<int, const PortPlan*>& ports, const Exchange& e) {
    auto p = ports.find(e.port);
    if (p == ports.end()) return -1.0;
    const double charTime =
        CharacterBits(*p->second) / static_cast<double>(BaudOfIndex(p->second->baudIndex));
    double turnaround = 0.0;
    for (const ModulePlan& m : r.modules)
        if (m.port == e.port && m.address == e.address)
            turnaround = (m.turnaroundUs + m.spreadUs) / 1e6;
    return (e.request.size() + 1 + e.reply.size()) * charTime + turnaround + PauseOf(s.family);
}

// What holds the line up, in experiment seconds: a fault from a little
// before it to its failed request and repeat with the guard after each (a
// late reply's delay after it, and a copy's where `copies`), a stall of the
// host from its beginning to its end. Inputs that stay as they are hold
// nothing up.
std::vector<Interval> HeldUp(const Scenario& s, const RunRecord& r, bool copies) {
    const double timeout = s.busyTimeOutMs / 1000.0;
    const double guard = std::min(1.0, std::max(0.05, timeout / 4));
    const double origin = ExperimentSeconds(r, r.originUs);
    std::vector<Interval> held;
    for (const FaultEvent& f : s.faults) {
        if (f.kind == Fault::Steady) continue;
        const bool delayed = f.kind == Fault::Late || (copies && f.kind == Fault::Copy);
        const double late = delayed ? f.delayMs / 1000.0 : 0.0;
        held.push_back({(f.run ? f.at : origin + f.at) - 0.1,
                        (f.run ? f.until : origin + f.until) + late + 2 * (timeout + guard)});
    }
    for (size_t i = 0; i + 1 < r.stalls.size(); i += 2)
        held.push_back({r.stalls[i] - 0.1, r.stalls[i + 1]});
    return held;
}

// The least time one round of the line takes: every block's turn once, each
// of its requests (a channel of an input, an input of an output, at least
// one) at the shortest exchange its modules had, or two of the host's
// cycles where those are longer. A block whose sample distance is shorter
// cannot keep it, whatever the plug-in does.
double ShortestRound(const Scenario& s, const RunRecord& r) {
    const WorksheetText w = WorksheetText::Parse(s.worksheet);
    std::map<int, const PortPlan*> ports;
    for (const PortPlan& p : s.ports)
        ports[p.port] = &p;
    std::map<std::pair<int, int>, double> shortest; // per module
    for (const Exchange& e : r.exchanges) {
        if (e.at < r.experimentUs || e.lines != 1 || !e.intact) continue;
        const double took = ExchangeSeconds(s, r, ports, e);
        if (took < 0) continue;
        auto it = shortest.find({e.port, e.address});
        if (it == shortest.end() || took < it->second) shortest[{e.port, e.address}] = took;
    }
    // A request goes out in one call of the host and its reply is taken in a
    // later one, the block's next request in the call after: two of the
    // host's cycles (its own time and its rest) at least.
    const double cycles = 2 * (0.0004 + s.restMs / 1000.0);
    double round = 0.0;
    for (size_t b = 0; b < r.blockNames.size(); b++) {
        double least = -1.0;
        for (const ModulePlan& m : r.modules) {
            auto it = shortest.find({m.port, m.address});
            if (it == shortest.end()) continue;
            for (int o : BlocksOf(r, m))
                if (o == static_cast<int>(b) && (least < 0 || it->second < least))
                    least = it->second;
        }
        int inputs = 0;
        for (int i = 0; b < w.blocks.size() && i < 16; i++)
            inputs += !w.blocks[b].Input(i).empty();
        round += std::max(std::max(1, r.outputCounts[b]), inputs) * std::max(least, cycles);
    }
    return round;
}

// Whether the user was asked to start a block (or a block of its hardware
// module) without its module, and so it runs without it.
bool StartedWithout(const RunRecord& r, size_t b) {
    for (size_t o = 0; o < r.blockNames.size(); o++) {
        if (r.units[o] != r.units[b]) continue;
        const std::string head = r.blockNames[o] + ":";
        for (const std::string& box : r.boxes)
            if (box.compare(0, head.size(), head) == 0) return true;
    }
    return false;
}

void CheckDeliveries(const Scenario& s, const RunRecord& r, std::vector<Finding>* findings) {
    if (r.experimentUs == 0) return;
    std::map<int, int> checksums;
    for (const ModulePlan& m : r.modules)
        checksums[m.port * 256 + m.address] = m.checksum;
    // Every value of an intact reply, sorted for look-up.
    std::vector<std::pair<float, Candidate>> values;
    for (size_t i = 0; i < r.exchanges.size(); i++) {
        const Exchange& e = r.exchanges[i];
        if (!e.intact) continue;
        for (size_t k = 0; k < e.values.size(); k++)
            values.push_back({e.values[k], {i, static_cast<int>(k)}});
    }
    std::sort(values.begin(), values.end(),
              [](const std::pair<float, Candidate>& a, const std::pair<float, Candidate>& b) {
                  return a.first < b.first;
              });
    // The modules of each block: its own, or for a block whose master talks
    // to its module, any on its port.
    std::vector<std::set<int>> modulesOf(r.blockNames.size());
    for (const ModulePlan& m : r.modules)
        for (int b : BlocksOf(r, m))
            modulesOf[static_cast<size_t>(b)].insert(m.address);

    std::map<std::pair<int, int>, std::vector<const Delivery*>> byOutput;
    for (const Delivery& d : r.deliveries)
        if (d.block >= 0) byOutput[{d.block, d.output}].push_back(&d);

    double longest = 0.0;
    for (double i : r.intervals)
        longest = std::max(longest, i);

    std::set<std::pair<size_t, int>> used; // readings delivered, with the output
    for (const auto& o : byOutput) {
        const int b = o.first.first;
        const size_t bi = static_cast<size_t>(b);
        const std::string& name = r.blockNames[bi];
        const std::vector<const Delivery*>& ds = o.second;
        std::map<std::string, int> sources;
        std::string firstSource;
        double last = -1.0;
        for (const Delivery* d : ds) {
            if (d->stamp < last - 1e-9 || fabs(d->stamp - last) < 1e-9) {
                Add(findings, fabs(d->stamp - last) < 1e-9 ? "slot twice" : "slot order",
                    Format(
                        "block \"%s\" output %d: slot %.3f s delivered at %.3f s after slot %.3f s",
                        name.c_str(), d->output, d->stamp, d->released, last));
            }
            last = std::max(last, d->stamp);
            if (d->samples.empty()) continue;
            const float v = d->samples[0];
            if (StateValue(v)) continue;
            // The replies that gave this value.
            auto lo = std::lower_bound(
                values.begin(), values.end(), v - fabsf(v) * 1e-6f - 1e-6f,
                [](const std::pair<float, Candidate>& a, float x) { return a.first < x; });
            std::vector<Candidate> found;
            for (auto it = lo; it != values.end() && it->first <= v + fabsf(v) * 1e-6f + 1e-6f;
                 ++it) {
                const Exchange& e = r.exchanges[it->second.exchange];
                const float step = e.steps[static_cast<size_t>(it->second.position)];
                if (fabsf(it->first - v) > step * 0.26f) continue;
                if (e.port != r.blockPorts[bi]) continue;
                if (!modulesOf[bi].empty() && !modulesOf[bi].count(e.address)) continue;
                found.push_back(it->second);
            }
            if (found.empty()) {
                // Which broken reply it was read from, where one shows it.
                // A broken reply whose digits show the value; failing one,
                // the latest broken reply of the block's module before the
                // delivery, where the port reported a line error in it.
                const Exchange* broken = nullptr;
                for (const Exchange& e : r.exchanges) {
                    if (e.intact || e.received.empty() || e.port != r.blockPorts[bi]) continue;
                    if (ReadFrom(e, v)) {
                        broken = &e;
                        break;
                    }
                }
                const Exchange* latest = nullptr;
                for (const Exchange& e : r.exchanges)
                    if (!broken && e.port == r.blockPorts[bi] &&
                        ExperimentSeconds(r, e.at) <= d->released + 0.002 &&
                        (modulesOf[bi].empty() || modulesOf[bi].count(e.address)))
                        latest = &e;
                if (!broken && latest && !latest->intact && latest->reported) broken = latest;
                std::string from;
                bool reported = false;
                if (broken) {
                    from = Format(" (the reply \"%s\" to \"%s\" reached the port as \"%s\"%s)",
                                  Shown(broken->reply).c_str(), Shown(broken->request).c_str(),
                                  Shown(broken->received).c_str(),
                                  broken->reported ? ", the port reporting a line error" : "");
                    reported = broken->reported != 0;
                }
                if (!broken && TalkersValue(s, r, r.blockPorts[bi], modulesOf[bi], v)) continue;
                // A value of a reply the port reported a line error in.
                Add(findings, reported ? "line error" : "value",
                    Format("block \"%s\" output %d slot %.3f s: %.6g is no value a module of the "
                           "block sent whole%s",
                           name.c_str(), d->output, d->stamp, static_cast<double>(v),
                           from.c_str()));
                continue;
            }
            // The reply it came from, before the delivery: one of the slot
            // or later where there is one, the earliest of them that no
            // other slot of the output took (a steady input gives one value
            // in many replies); else the latest before the slot.
            const double released = d->released + 0.002;
            const Candidate* best = nullptr;
            auto rank = [&](const Candidate& c) {
                const double at = ExperimentSeconds(r, r.exchanges[c.exchange].at);
                if (at < d->stamp - 0.002) return 0;
                return used.count({c.exchange, b * 16 + d->output}) ? 1 : 2;
            };
            for (const Candidate& c : found) {
                const double at = ExperimentSeconds(r, r.exchanges[c.exchange].at);
                if (at > released) continue;
                if (!best) {
                    best = &c;
                    continue;
                }
                const double bestAt = ExperimentSeconds(r, r.exchanges[best->exchange].at);
                const int cr = rank(c), br = rank(*best);
                if (cr > br || (cr == br && (cr == 0 ? at > bestAt : at < bestAt))) best = &c;
            }
            if (!best) {
                Add(findings, "value",
                    Format("block \"%s\" output %d slot %.3f s: %.6g was delivered at %.3f s, "
                           "before a module sent it",
                           name.c_str(), d->output, d->stamp, static_cast<double>(v), d->released));
                continue;
            }
            const Exchange& e = r.exchanges[best->exchange];
            const double at = ExperimentSeconds(r, e.at);
            // A reply to what a fault of the line made of the command (another
            // channel's read) is a value no plug-in can tell from the right
            // one without checksums.
            if (e.requestHit) continue;
            if (at < d->stamp - 0.002)
                Add(findings, "value",
                    Format(
                        "block \"%s\" output %d slot %.3f s: %.6g is a reading of %.3f s, before "
                        "the slot (reply \"%s\" to \"%s\")",
                        name.c_str(), d->output, d->stamp, static_cast<double>(v), at,
                        Shown(e.reply).c_str(), Shown(e.request).c_str()));
            if (!used.insert({best->exchange, b * 16 + d->output}).second)
                Add(findings, "value",
                    Format("block \"%s\" output %d slot %.3f s: %.6g, the reading of %.3f s, was "
                           "delivered in an earlier slot too",
                           name.c_str(), d->output, d->stamp, static_cast<double>(v), at));
            const std::string source = SourceOf(e, best->position, checksums);
            if (sources.empty()) firstSource = source;
            if (sources[source]++ == 0 && source != firstSource)
                Add(findings, "value",
                    Format(
                        "block \"%s\" output %d slot %.3f s: %.6g came from %s, its values before "
                        "from %s",
                        name.c_str(), d->output, d->stamp, static_cast<double>(v), source.c_str(),
                        firstSource.c_str()));
        }
    }

    // --- every slot the line could carry ---
    if (r.stoppedByPlugin || r.endTime < 2.0) return;
    std::map<int, const PortPlan*> ports;
    for (const PortPlan& p : s.ports)
        ports[p.port] = &p;
    // The line's load is measured where nothing holds it up. A module's
    // time-outs leave the line idle, so measured over the whole run a line
    // the blocks ask more of than it carries while nothing is amiss would
    // show room it never had.
    std::vector<Interval> held = HeldUp(s, r, false);
    const double timeout = s.busyTimeOutMs / 1000.0;
    const double guard = std::min(1.0, std::max(0.05, timeout / 4));
    const double origin = ExperimentSeconds(r, r.originUs);
    auto isHeld = [&held](double t) {
        for (const Interval& x : held)
            if (t >= x.from && t <= x.until) return true;
        return false;
    };
    double heldTime = 0.0;
    std::sort(held.begin(), held.end(),
              [](const Interval& a, const Interval& b) { return a.from < b.from; });
    double reached = 0.0;
    for (const Interval& x : held) {
        const double from = std::max(reached, std::max(0.0, x.from));
        const double until = std::min(r.endTime, x.until);
        if (until > from) heldTime += until - from;
        reached = std::max(reached, until);
    }
    double busy = 0.0;
    for (const Exchange& e : r.exchanges) {
        if (e.at < r.experimentUs || isHeld(ExperimentSeconds(r, e.at))) continue;
        const double took = ExchangeSeconds(s, r, ports, e);
        if (took >= 0) busy += took;
    }
    const double utilisation = busy / std::max(1.0, r.endTime - heldTime);
    if (utilisation > 0.5) return;
    // A line with that room carries every block's sweeps, measured on the
    // block's own port over a time no fault or stall held up, each exchange
    // with the host's rest behind it (a transaction is ended in a cycle of
    // the host): a block that says it cannot keep its distance there says
    // what is not so (a stall of the host or a fault holds a block up for a
    // while, not for good).
    const double measured = r.endTime - heldTime;
    for (size_t b = 0; b < r.blockNames.size() && measured >= 1.0; b++) {
        double portBusy = 0.0;
        for (const Exchange& e : r.exchanges) {
            if (e.port != r.blockPorts[b] || e.at < r.experimentUs ||
                isHeld(ExperimentSeconds(r, e.at)))
                continue;
            const double took = ExchangeSeconds(s, r, ports, e);
            if (took >= 0) portBusy += took + s.restMs / 1000.0;
        }
        if (portBusy / measured > 0.5) continue;
        // A block that showed a failure of its module was held up by it.
        const std::string name = r.blockNames[b] + ":";
        bool failed = false;
        for (const std::string& text : r.warnings)
            failed = failed || (text.compare(0, name.size(), name) == 0 &&
                                text.find("cannot be kept") == std::string::npos);
        for (const std::string& text : r.warnings)
            if (!failed && text.compare(0, name.size(), name) == 0 &&
                text.find("cannot be kept") != std::string::npos)
                Add(findings, "slow warning",
                    Format("\"%s\" with its line busy %.0f %%", text.c_str(),
                           portBusy / measured * 100));
    }
    const double round = utilisation * longest + 0.1;
    // A fault holds up every block while its time-outs hold the one engine;
    // the blocks of its own module (or port) until that module is tried again
    // after its failure.
    const double shortTail = 2 * (timeout + guard) + 2 * longest + round + 1.0;
    const double recovery = shortTail + std::max(4.0, std::max(4 * timeout, longest)) + timeout;
    std::vector<Interval> stalls;
    for (size_t i = 0; i + 1 < r.stalls.size(); i += 2)
        stalls.push_back({r.stalls[i] - 0.1, r.stalls[i + 1] + 2 * longest + round + 0.5});
    const double lineRound = ShortestRound(s, r);
    for (size_t b = 0; b < r.blockNames.size(); b++) {
        const double interval = r.intervals[b];
        if (interval <= 0) continue;
        std::vector<Interval> excused = stalls;
        for (const FaultEvent& f : s.faults) {
            if (f.kind == Fault::Steady) continue;
            const double from = f.run ? f.at : origin + f.at;
            const double until = f.run ? f.until : origin + f.until;
            bool own = false;
            switch (f.kind) {
            case Fault::LostChars:
            case Fault::ChangedChars:
            case Fault::ChangedReported:
            case Fault::PortLost:
            case Fault::WritesFail: own = f.port == r.blockPorts[b]; break;
            case Fault::Talker:
            case Fault::HostStall: own = false; break;
            default:
                own = f.port == r.blockPorts[b] &&
                      (modulesOf[b].empty() || modulesOf[b].count(f.address));
                break;
            }
            // A late reply or a copy may come its delay after the fault's end.
            const double late =
                f.kind == Fault::Late || f.kind == Fault::Copy ? f.delayMs / 1000.0 : 0.0;
            excused.push_back({from - 0.1, until + late + (own ? recovery : shortTail)});
        }
        // What no fault's window covers, by its nature: a block whose
        // distance is shorter than one round of the line has a slot of its
        // own for none of them; a block whose policy is to wait after a
        // failure waits, after a fault of its own module or port, longer
        // than the run; a start that a fault of its own module or port
        // reached may have gone on without the module (the user was asked).
        if (interval < lineRound) excused.push_back({-1e9, 1e9});
        for (const FaultEvent& f : s.faults) {
            if (f.kind == Fault::Steady || f.kind == Fault::Talker || f.kind == Fault::HostStall)
                continue;
            const bool ofLine = f.kind == Fault::LostChars || f.kind == Fault::ChangedChars ||
                                f.kind == Fault::ChangedReported || f.kind == Fault::PortLost ||
                                f.kind == Fault::WritesFail;
            const bool own = f.port == r.blockPorts[b] &&
                             (ofLine || modulesOf[b].empty() || modulesOf[b].count(f.address));
            if (!own) continue;
            const double from = f.run ? f.at : origin + f.at;
            if (r.errorPolicy[b] == 2) excused.push_back({from - 0.1, 1e9});
            if (!f.run && StartedWithout(r, b)) excused.push_back({-1e9, 1e9});
        }
        for (int output = 0; output < r.outputCounts[b] && output < 16; output++) {
            auto it = byOutput.find({static_cast<int>(b), output});
            // An output that delivered nothing at all is owed slots too, on
            // the block's grid from 0.
            bool has = it != byOutput.end();
            double offset = has ? fmod(it->second.front()->stamp, interval) : 0.0;
            std::set<long long> stamps;
            if (has)
                for (const Delivery* d : it->second)
                    stamps.insert(llround((d->stamp - offset) / interval));
            for (long long k = 0;; k++) {
                const double slot = offset + k * interval;
                if (slot + 2 * interval + round + 1.0 > r.endTime) break;
                if (slot < 0.5) continue;
                const double from = slot - 0.1, until = slot + interval + round + 1.0;
                bool owed = true;
                for (const Interval& x : excused)
                    owed = owed && (until < x.from || from > x.until);
                if (!owed || stamps.count(k)) continue;
                Add(findings, "slot lost",
                    Format("block \"%s\" output %d: slot %.3f s never delivered, with no fault "
                           "or stall that explains it (line busy %.0f %%)",
                           r.blockNames[b].c_str(), output, slot, utilisation * 100));
                break;
            }
        }
    }
}

// --- the values written to outputs ---

// A generator of the host's, as the worksheet gives an input.
struct Generator {
    std::string kind;
    double a = 0, b = 0, c = 0, every = 0.5;
    double Value(double t) const {
        if (kind == "constant") return a;
        if (kind == "step") return t < c ? a : b;
        if (kind == "ramp") return a + (b - a) * (fmod(t, c) / c);
        if (kind == "square") return fmod(t, c) < c / 2.0 ? a : b;
        return 0;
    }
};

int ParseGenerator(const std::string& text, Generator* g) {
    char kind[16] = "";
    double a = 0, b = 0, c = 0, every = 0.5;
    if (sscanf(text.c_str(), "%15s", kind) != 1) return 0;
    g->kind = kind;
    if (g->kind == "constant") {
        if (sscanf(text.c_str(), "constant %lf every %lf", &a, &every) < 1) return 0;
    } else if (g->kind == "step" || g->kind == "ramp" || g->kind == "square") {
        const std::string format = g->kind + " %lf %lf %lf every %lf";
        if (sscanf(text.c_str(), format.c_str(), &a, &b, &c, &every) < 3) return 0;
    } else {
        return 0;
    }
    g->a = a;
    g->b = b;
    g->c = c;
    g->every = every;
    return every > 0;
}

// A value an output range's end holds for `sample` beyond it: the lower ends
// of the ranges (-10, -5, 0, 4) for a sample below, the upper ends (5, 10,
// 20) for one above.
bool Limited(double value, double sample) {
    static const double lower[] = {-10.0, -5.0, 0.0, 4.0};
    static const double upper[] = {5.0, 10.0, 20.0};
    for (double e : lower)
        if (fabs(value - e) < 0.0005 && sample < e) return true;
    for (double e : upper)
        if (fabs(value - e) < 0.0005 && sample > e) return true;
    return false;
}

bool RangeEnd(double v) {
    return Limited(v, v - 1) || Limited(v, v + 1);
}

// One round of the line: every block's turn once, each of its requests (a
// channel of an input, an input of an output, at least one) taking the
// longest exchange its modules had, at its port's rate with the module's
// turnaround and the family's pause. The engine serves one request at a
// time on all ports, so the turns of all blocks add up.
double RoundOfLine(const Scenario& s, const RunRecord& r, const WorksheetText& w) {
    std::map<int, const PortPlan*> ports;
    for (const PortPlan& p : s.ports)
        ports[p.port] = &p;
    std::map<std::pair<int, int>, double> longest; // per module: its longest exchange
    for (const Exchange& e : r.exchanges) {
        const double took = ExchangeSeconds(s, r, ports, e);
        if (took < 0) continue;
        double& l = longest[{e.port, e.address}];
        l = std::max(l, took);
    }
    std::vector<double> ofBlock(r.blockNames.size(), 0.0);
    for (const ModulePlan& m : r.modules)
        for (int b : BlocksOf(r, m))
            ofBlock[static_cast<size_t>(b)] =
                std::max(ofBlock[static_cast<size_t>(b)], longest[{m.port, m.address}]);
    double round = 0.1;
    for (size_t b = 0; b < r.blockNames.size(); b++) {
        int requests = std::max(1, r.outputCounts[b]);
        int inputs = 0;
        for (int i = 0; b < w.blocks.size() && i < 16; i++)
            inputs += !w.blocks[b].Input(i).empty();
        round += std::max(requests, inputs) * ofBlock[b];
    }
    return round;
}

// Every value an analog output took is the host's value of a sample of its
// input (or the end of the channel's range the block limited it to), and the
// sample it names is the newest the host had given by the write's time less
// the block's poll interval, a round of the line and a host cycle: a block
// writes what the host asks now, however long the line was held up before.
// A write a fault or a stall of the host came near may carry the value taken
// before it (its repeat goes out with the value of its first ask); from the
// end of the fault's failed request and repeat on, the bound holds again. No
// value is older than one written before it.
void CheckWrites(const Scenario& s, const RunRecord& r, std::vector<Finding>* findings) {
    if (r.experimentUs == 0) return;
    WorksheetText w = WorksheetText::Parse(s.worksheet);
    const double round = RoundOfLine(s, r, w);
    const double cycle = 0.0004 + s.restMs / 1000.0;
    // What holds a write up (a copy's delay too: a write may carry it).
    const std::vector<Interval> held = HeldUp(s, r, true);
    for (size_t b = 0; b < r.blockNames.size() && b < w.blocks.size(); b++) {
        const int menu = r.menuIds[b];
        // The analog outputs: a module per input, or a channel per input.
        if (menu != 2957 && menu != 2967 && menu != 2968) continue;
        const double bound = r.intervals[b] + round + cycle;
        for (int i = 0; i < 16; i++) {
            Generator g;
            if (!ParseGenerator(w.blocks[b].Input(i), &g)) continue;
            const std::string field =
                menu == 2957 ? "Module_Address[" + std::to_string(i) + "]" : "Module_Address";
            const std::string address = w.blocks[b].Field(field);
            if (address.empty()) continue;
            const int a = atoi(address.c_str());
            const int channel = menu == 2957 ? 0 : i;
            // The host's samples, at the moments it makes them.
            std::vector<double> times;
            for (double t = 0.0; t <= r.endTime + g.every; t += g.every)
                times.push_back(t);
            long previous = -1;
            for (const OutputWrite& x : r.writes) {
                if (x.port != r.blockPorts[b] || x.address != a || x.channel != channel) continue;
                // What a fault of the line made of a command is no value of
                // the host's: no module can tell it without checksums.
                if (x.at < r.experimentUs || x.hit) continue;
                const double at = ExperimentSeconds(r, x.at);
                // The sample by then of this value (every sample has one of
                // its own); failing one, the latest the block may have
                // limited to it.
                long found = -1;
                for (int limited = 0; limited < 2 && found < 0; limited++)
                    for (long k = static_cast<long>(times.size()) - 1; k >= 0 && found < 0; k--) {
                        if (times[static_cast<size_t>(k)] > at + 0.001) continue;
                        const double v = static_cast<float>(g.Value(times[static_cast<size_t>(k)]));
                        if (limited ? Limited(x.value, v) : fabs(v - x.value) < 0.0006) found = k;
                    }
                if (found < 0) {
                    Add(findings, "output",
                        Format("block \"%s\" input %d: module %02X channel %d took %.3f at %.3f s "
                               "(\"%s\"), no value the host gave it by then",
                               r.blockNames[b].c_str(), i, a, channel, x.value, at,
                               Shown(x.command).c_str()));
                    break;
                }
                if (found < previous && !RangeEnd(x.value)) {
                    Add(findings, "output",
                        Format("block \"%s\" input %d: module %02X channel %d took %.3f at %.3f s, "
                               "the host's value of %.3f s, after it had taken the value of %.3f s",
                               r.blockNames[b].c_str(), i, a, channel, x.value, at,
                               times[static_cast<size_t>(found)],
                               times[static_cast<size_t>(previous)]));
                    break;
                }
                previous = std::max(previous, found);
                // The newest sample by the write's time less the bound.
                long newest = -1;
                for (size_t k = 0; k < times.size() && times[k] <= at - bound + 0.001; k++)
                    newest = static_cast<long>(k);
                bool excused = RangeEnd(x.value);
                for (const Interval& h : held)
                    excused = excused || (at - bound <= h.until && at >= h.from);
                if (!excused && found < newest) {
                    Add(findings, "output",
                        Format("block \"%s\" input %d: module %02X channel %d took %.3f at %.3f s, "
                               "the host's value of %.3f s, when its value of %.3f s was there "
                               "(a poll interval, a round of the line and a host cycle: %.3f s)",
                               r.blockNames[b].c_str(), i, a, channel, x.value, at,
                               times[static_cast<size_t>(found)],
                               times[static_cast<size_t>(newest)], bound));
                    break;
                }
            }
        }
    }
}

// --- a module that answers is never silent ---

// A module the experiment reports as not replying had answered neither ask of
// the failed request (the first and its repeat), each with its time-out and
// the guard after it, so the warning's window holds them both. Where every
// exchange on its port in that window, and in the four time-outs before it
// (the while the port may owe a line), was answered by the module asked, once,
// whole, as it made it and within the time-out (a late reply's delay short of
// it), and no fault of the line, the port or another talker, nor a stall of
// the host, came near, the module did answer: the warning is a finding.
void CheckSilence(const Scenario& s, const RunRecord& r, std::vector<Finding>* findings) {
    const double timeout = s.busyTimeOutMs / 1000.0;
    const double guard = std::min(1.0, std::max(0.05, timeout / 4));
    const double window = 2 * (timeout + guard) + 0.2;
    for (size_t w = 0; w < r.warnings.size(); w++) {
        const double t = r.warningTimes[w];
        if (t < 0) continue; // the starts have their own rules
        const size_t at = r.warnings[w].find("Module on COM");
        int port = 0, address = -1;
        if (at == std::string::npos ||
            sscanf(r.warnings[w].c_str() + at, "Module on COM%d , address %d doesn't reply", &port,
                   &address) != 2 ||
            r.warnings[w].find("doesn't reply", at) == std::string::npos)
            continue;
        const double from = t - window, before = from - 4 * timeout;
        bool clean = true, asked = false;
        const double origin = ExperimentSeconds(r, r.originUs);
        for (const FaultEvent& f : s.faults) {
            if (f.kind == Fault::Steady) continue;
            const bool here = f.kind == Fault::HostStall || f.port == port;
            // Replies the module made late are judged by their exchanges.
            if (!here || (f.kind == Fault::Late && f.run)) continue;
            const double late =
                f.kind == Fault::Copy || f.kind == Fault::Late ? f.delayMs / 1000.0 : 0.0;
            const double begins = f.run ? f.at : origin + f.at;
            const double ends = f.run ? f.until : origin + f.until;
            if (begins - 0.1 <= t && ends + late >= before) clean = false;
        }
        for (unsigned long long talk : r.talks) {
            const double when = ExperimentSeconds(r, talk);
            if (when >= before - 0.1 && when <= t) clean = false;
        }
        for (const Exchange& e : r.exchanges) {
            if (!clean) break;
            if (e.port != port || e.at < r.experimentUs) continue;
            const double when = ExperimentSeconds(r, e.at);
            if (when < before || when > t) continue;
            double delay = 0.0;
            if (e.fault == "late") {
                for (const FaultEvent& f : s.faults)
                    if (f.kind == Fault::Late && f.port == port && f.address == e.address &&
                        when >= f.at - 0.001 && when <= f.until + 0.001)
                        delay = std::max(delay, f.delayMs / 1000.0);
                if (delay == 0.0 || delay >= timeout / 2 || when + delay >= from) clean = false;
            } else if (!e.fault.empty()) {
                clean = false;
            }
            if (e.lines != 1 || !e.intact || e.requestHit || e.reported) clean = false;
            if (when >= from && e.address == address) asked = true;
        }
        if (clean && asked)
            Add(findings, "silence",
                Format("\"%s\" at %.3f s: the module answered every request of its port whole "
                       "and in time",
                       r.warnings[w].c_str(), t));
    }
}

} // namespace

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Check(const Scenario& s, const RunRecord& r,
           const std::map<std::string, std::string>* reference, std::vector<Finding>* findings) {
    if (r.hung) Add(findings, "hang", "the cycles did not end within the real-time bound");
    CheckStarts(s, r, reference, findings);
    CheckMonitor(r, findings);
    CheckDeliveries(s, r, findings);
    CheckWrites(s, r, findings);
    CheckSilence(s, r, findings);
}

} // namespace sim
