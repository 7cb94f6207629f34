// The schedule of faults a seed draws once the worksheet's modules are known:
// faults of the line (bytes lost or changed, in either direction), of the
// modules (replies cut, without their carriage return, with a character
// dropped, late, twice, behind a stray line, silent spells, a restart), of
// the port (its device gone, writes refused), another talker on the line and
// stalls of the host. Some fall into the start, most into the experiment.
// Spells of steady inputs (a module's replies repeat) come with them.
#include "sim.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>

namespace sim {

uint64_t Mix(uint64_t a, uint64_t b) {
    Rng r(a ^ (b * 0xD6E8FEB86659FD93ull));
    r.Next();
    return r.Next();
}

const char* FaultName(Fault kind) {
    switch (kind) {
    case Fault::LostChars: return "lost-chars";
    case Fault::ChangedChars: return "changed-chars";
    case Fault::ChangedReported: return "changed-reported";
    case Fault::Cut: return "cut";
    case Fault::NoCarriageReturn: return "no-cr";
    case Fault::Dropped: return "dropped";
    case Fault::Late: return "late";
    case Fault::Copy: return "copy";
    case Fault::Stray: return "stray";
    case Fault::Talker: return "talker";
    case Fault::Silent: return "silent";
    case Fault::Restart: return "restart";
    case Fault::PortLost: return "port-lost";
    case Fault::WritesFail: return "writes-fail";
    case Fault::HostStall: return "host-stall";
    case Fault::Steady: return "steady";
    }
    return "?";
}

std::string FaultEvent::Describe() const {
    char text[320];
    int n = snprintf(text, sizeof text, "%-16s %s %7.3f to %7.3f s COM%d", FaultName(kind),
                     run ? "run  " : "start", at, until, port);
    std::string out(text, static_cast<size_t>(n));
    if (address >= 0) out += " address " + std::to_string(address);
    if (density > 0) {
        snprintf(text, sizeof text, " %s, %.3f of the bytes",
                 toModule ? "to the modules" : "to the port", density);
        out += text;
    }
    if (every > 1) out += " every " + std::to_string(every);
    if (times > 0) out += " " + std::to_string(times) + " replies";
    if (delayMs) out += " delay " + std::to_string(delayMs) + " ms";
    if (replyDelayMs) out += " reply delay " + std::to_string(replyDelayMs) + " ms";
    if (!match.empty()) out += " match \"" + match + "\"";
    if (!bytes.empty()) {
        out += " bytes \"";
        for (char c : bytes) {
            if (c >= 0x20 && c < 0x7F) {
                out += c;
            } else {
                snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(c));
                out += text;
            }
        }
        out += "\"";
    }
    return out;
}

namespace {

struct Weighted {
    Fault kind;
    int weight;
};
const Weighted kKinds[] = {
    {Fault::LostChars, 12},
    {Fault::ChangedChars, 6},
    {Fault::ChangedReported, 4},
    {Fault::Cut, 6},
    {Fault::NoCarriageReturn, 5},
    {Fault::Dropped, 10},
    {Fault::Late, 14},
    {Fault::Copy, 8},
    {Fault::Stray, 7},
    {Fault::Talker, 5},
    {Fault::Silent, 7},
    {Fault::Restart, 3},
    {Fault::PortLost, 3},
    {Fault::WritesFail, 3},
    {Fault::HostStall, 6},
};

Fault PickKind(Rng& rng) {
    return rng.PickWeighted(kKinds).kind;
}

// A reply text of the kinds modules give, for another talker.
std::string TalkerLine(Rng& rng) {
    char text[40];
    switch (rng.Below(5)) {
    case 0:
        snprintf(text, sizeof text, ">%+07.2f\r",
                 static_cast<double>(rng.Range(-99999, 99999)) / 100.0);
        break;
    case 1:
        snprintf(text, sizeof text, "!%02X%04X\r", static_cast<int>(rng.Range(0, 255)),
                 static_cast<int>(rng.Range(0, 0xFFFF)));
        break;
    case 2:
        snprintf(text, sizeof text, ">%08X\r", static_cast<unsigned>(rng.Range(0, 0x7FFFFFFF)));
        break;
    case 3: snprintf(text, sizeof text, "?%02X\r", static_cast<int>(rng.Range(0, 255))); break;
    default: {
        std::string noise;
        for (int i = static_cast<int>(rng.Range(1, 12)); i > 0; i--)
            noise += static_cast<char>(rng.Range(1, 255));
        return noise + (rng.Chance(0.7) ? "\r" : "");
    }
    }
    return text;
}

// The commands a module fault may be limited to: replies of the run's reads,
// or of a start's queries.
const char* const kMatches[] = {"", "", "", "#", "$", "@", "~", "%"};

} // namespace

void MakeFaults(Scenario* s, const std::vector<ModulePlan>& modules) {
    Rng rng(Mix(s->seed, 0xFA17));
    const int r = static_cast<int>(rng.Below(100));
    const int count = r < 12   ? 0
                      : r < 50 ? static_cast<int>(rng.Range(1, 2))
                               : static_cast<int>(rng.Range(3, 7));
    std::vector<int> ports;
    for (const PortPlan& p : s->ports)
        ports.push_back(p.port);
    if (ports.empty() || modules.empty()) return;
    for (int i = 0; i < count; i++) {
        FaultEvent f;
        f.kind = PickKind(rng);
        // A quarter in the start, where the blocks' queries go.
        f.run = rng.Chance(0.25) ? 0 : 1;
        const double span = f.run ? s->seconds : 4.0;
        f.at = f.run ? 0.3 + rng.Uniform() * (span - 1.0) : rng.Uniform() * span;
        double length = 0.05 + rng.Uniform() * (rng.Chance(0.3) ? 4.0 : 1.0);
        const ModulePlan& m = rng.Pick(modules);
        f.port = m.port;
        switch (f.kind) {
        case Fault::LostChars:
        case Fault::ChangedChars:
        case Fault::ChangedReported:
            f.toModule = rng.Chance(0.2) ? 1 : 0;
            f.density = rng.Chance(0.5) ? 0.002 + rng.Uniform() * 0.02 : 0.02 + rng.Uniform() * 0.1;
            break;
        case Fault::Cut:
        case Fault::NoCarriageReturn:
        case Fault::Dropped:
        case Fault::Copy:
        case Fault::Stray:
            f.address = m.address;
            f.every = rng.Chance(0.4) ? 1 : static_cast<int>(rng.Range(2, 6));
            f.match = kMatches[rng.Below(sizeof kMatches / sizeof kMatches[0])];
            // In a start, often one reply alone: what the start's repeat is for.
            if (!f.run && rng.Chance(0.5)) f.times = 1;
            // A copy mostly right behind its reply; now and then much later,
            // among the requests of the modules after it, a slow one's too.
            if (f.kind == Fault::Copy)
                f.delayMs = rng.Chance(0.6) ? static_cast<int>(rng.Range(0, 25))
                                            : static_cast<int>(rng.Range(25, 400));
            if (f.kind == Fault::Stray) {
                f.delayMs = static_cast<int>(rng.Range(0, 6));
                f.replyDelayMs = rng.Chance(0.5) ? 0 : static_cast<int>(rng.Range(5, 45));
                if (rng.Chance(0.4)) f.bytes = TalkerLine(rng);
                if (!f.bytes.empty() && f.bytes.back() == '\r') f.bytes.pop_back();
                if (f.bytes.find('\r') != std::string::npos) f.bytes.clear();
            }
            break;
        case Fault::Late: {
            // Mostly a module that shares its port with others, whose
            // requests its late lines then fall among.
            if (rng.Chance(0.8)) {
                std::vector<const ModulePlan*> shared;
                for (const ModulePlan& a : modules)
                    for (const ModulePlan& b : modules)
                        if (&a != &b && a.port == b.port) {
                            shared.push_back(&a);
                            break;
                        }
                if (!shared.empty()) {
                    const ModulePlan* late = rng.Pick(shared);
                    f.port = late->port;
                    f.address = late->address;
                } else {
                    f.address = m.address;
                }
            } else {
                f.address = m.address;
            }
            // Often every second or third reply, so the module keeps
            // answering and its late lines fall among the others' replies.
            const int e = static_cast<int>(rng.Below(10));
            f.every = e < 2 ? 1 : e < 5 ? 2 : e < 7 ? 3 : static_cast<int>(rng.Range(4, 8));
            if (!f.run && rng.Chance(0.5)) f.times = 1;
            f.match =
                rng.Chance(0.5) ? "#" : kMatches[rng.Below(sizeof kMatches / sizeof kMatches[0])];
            length = 1.0 + rng.Uniform() * 8.0;
            // Just past the time-out, past a start's query time-out, seconds,
            // or within the time-out but later than a slot.
            const int timeout = f.run ? s->busyTimeOutMs : 2000;
            const int mode = static_cast<int>(rng.Below(20));
            if (mode < 4)
                f.delayMs = timeout + static_cast<int>(rng.Range(1, 60));
            else if (mode < 6)
                f.delayMs = 2000 + static_cast<int>(rng.Range(1, 60));
            else if (mode < 15) // seconds: mostly within the four time-outs a
                                // module owes its line for, now and then later
                f.delayMs =
                    timeout + static_cast<int>(rng.Range(
                                  100, rng.Chance(0.75) ? std::max(150, 4 * timeout) : 2500));
            else
                f.delayMs =
                    rng.Chance(0.5)
                        ? static_cast<int>(rng.Range(20, std::min(400, std::max(30, timeout - 30))))
                        : static_cast<int>(rng.Range(20, std::max(30, timeout - 30)));
            break;
        }
        case Fault::Talker: f.bytes = TalkerLine(rng); break;
        case Fault::Silent:
            f.address = m.address;
            length = 0.2 + rng.Uniform() * (rng.Chance(0.3) ? 8.0 : 2.0);
            break;
        case Fault::Restart:
            f.address = m.address;
            length = 0.1 + rng.Uniform() * 2.0;
            break;
        case Fault::PortLost: length = 0.1 + rng.Uniform() * 4.0; break;
        case Fault::WritesFail: length = 0.02 + rng.Uniform() * 1.5; break;
        case Fault::Steady: break; // drawn below, on a stream of its own
        case Fault::HostStall:
            f.run = 1;
            f.at = 0.3 + rng.Uniform() * (s->seconds - 1.0);
            length = rng.Chance(0.7) ? 0.01 + rng.Uniform() * 0.2 : 0.2 + rng.Uniform() * 1.5;
            break;
        }
        f.until = f.at + length;
        s->faults.push_back(f);
        // Now and then, beside a module whose late lines the port owes,
        // another of its port answers late within the time-out all the
        // while: an owed line may then land ahead of that module's own
        // answer.
        if (f.kind == Fault::Late && f.run && f.delayMs > s->busyTimeOutMs && rng.Chance(0.3)) {
            std::vector<const ModulePlan*> others;
            for (const ModulePlan& o : modules)
                if (o.port == f.port && o.address != f.address) others.push_back(&o);
            if (!others.empty() && s->busyTimeOutMs > 60) {
                FaultEvent slow = f;
                slow.address = rng.Pick(others)->address;
                slow.every = 1;
                slow.times = 0;
                slow.match = "#";
                slow.delayMs =
                    static_cast<int>(rng.Range(30, std::min(150, s->busyTimeOutMs - 30)));
                s->faults.push_back(slow);
            }
        }
    }
    // Spells in which a module's inputs stay as they are, drawn on a stream
    // of their own so the faults above stay what each seed has drawn: a
    // module's replies then repeat themselves, as a steady temperature's or
    // an idle counter's do. Mostly alone, now and then over the end of a
    // spell of late replies of the same module, so a module that was
    // answering late answers in time with the replies it gave while late.
    Rng steady(Mix(s->seed, 0x57EAD));
    std::vector<FaultEvent> spells;
    if (steady.Chance(0.3)) {
        FaultEvent f;
        f.kind = Fault::Steady;
        const ModulePlan& m = steady.Pick(modules);
        f.port = m.port;
        f.address = m.address;
        f.at = steady.Uniform() * (s->seconds - 1.0);
        f.until = f.at + 1.0 + steady.Uniform() * 8.0;
        spells.push_back(f);
    }
    // A busy PC: for seconds every reply of a module is seen late (within
    // the time-out), then in time again while its inputs stay as they were.
    if (steady.Chance(0.15) && s->seconds > 4.0) {
        FaultEvent late;
        late.kind = Fault::Late;
        const ModulePlan& m = steady.Pick(modules);
        late.port = m.port;
        late.address = m.address;
        late.at = 0.3 + steady.Uniform() * (s->seconds / 3);
        late.until = late.at + 2.0 + steady.Uniform() * (s->seconds / 2);
        late.delayMs =
            static_cast<int>(steady.Range(4, std::max(5, std::min(60, s->busyTimeOutMs / 3))));
        spells.push_back(late);
        FaultEvent f;
        f.kind = Fault::Steady;
        f.port = late.port;
        f.address = late.address;
        f.at = late.at + (0.6 + 0.3 * steady.Uniform()) * (late.until - late.at);
        f.until = late.until + 2.0 + steady.Uniform() * 6.0;
        spells.push_back(f);
    }
    const size_t drawn = s->faults.size();
    for (size_t i = 0; i < drawn; i++) {
        const FaultEvent& late = s->faults[i];
        if (late.kind != Fault::Late || !late.run || late.address < 0 || !steady.Chance(0.5))
            continue;
        FaultEvent f;
        f.kind = Fault::Steady;
        f.port = late.port;
        f.address = late.address;
        f.at = late.at + steady.Uniform() * (late.until - late.at);
        f.until = late.until + 1.0 + steady.Uniform() * 5.0;
        spells.push_back(f);
    }
    // Now and then every answer of one module to a start's query of free
    // length (its name, which picks its watchdog's commands, or its
    // firmware, which sets the watchdog's units) comes after the query's
    // time-out, on every ask: the start learns nothing from it, and must
    // not take that for a module that names nothing. Drawn on a
    // stream of its own, so the faults above stay what each seed has drawn.
    Rng lost(Mix(s->seed, 0x1057));
    if (lost.Chance(0.1)) {
        FaultEvent f;
        f.kind = Fault::Late;
        f.run = 0;
        const ModulePlan& m = lost.Pick(modules);
        f.port = m.port;
        f.address = m.address;
        static const char kFreeLength[] = {'M', 'M', 'F'};
        char match[8];
        snprintf(match, sizeof match, "$%02X%c", m.address & 0xFF, kFreeLength[lost.Below(3)]);
        f.match = match;
        f.at = 0.0;
        f.until = 2.0 + lost.Uniform() * 7.0;
        // Just past the time-out, so each answer lands on the next ask, or
        // past both asks, so the query hears no line at all.
        f.delayMs =
            static_cast<int>(lost.Chance(0.3) ? 2000 + lost.Range(1, 60) : lost.Range(4300, 7000));
        spells.push_back(f);
    }
    // Now and then one reply of a module's first ones at the start is lost,
    // late or doubled: a module just switched on misses a command, noise as
    // the ports open takes one, a module busy with its power-up answers past
    // the query's time-out. Drawn by the module's replies, not by time: a
    // start's replies are few and far between (a module with checksums
    // ignores the plain probe and answers only after two of its time-outs),
    // so a fault drawn at a moment of the start rarely meets the one reply
    // its repeat is for. On a stream of its own, so the faults above stay
    // what each seed has drawn.
    Rng first(Mix(s->seed, 0xF1257));
    if (first.Chance(0.25)) {
        FaultEvent f;
        const int r = static_cast<int>(first.Below(10));
        f.kind = r < 5 ? Fault::Silent : r < 8 ? Fault::Late : Fault::Copy;
        f.run = 0;
        const ModulePlan& m = first.Pick(modules);
        f.port = m.port;
        f.address = m.address;
        f.times = 1;
        f.every = first.Chance(0.5) ? 1 : static_cast<int>(first.Range(2, 4));
        // Over the starts: a module with checksums is probed only after
        // the plain probe's two time-outs, and later modules after the
        // starts of the ones before.
        f.at = 0.0;
        f.until = 4.0 + first.Uniform() * 8.0;
        if (f.kind == Fault::Late) f.delayMs = 2000 + static_cast<int>(first.Range(1, 60));
        if (f.kind == Fault::Copy) f.delayMs = static_cast<int>(first.Range(0, 25));
        spells.push_back(f);
    }
    s->faults.insert(s->faults.end(), spells.begin(), spells.end());
    std::stable_sort(s->faults.begin(), s->faults.end(),
                     [](const FaultEvent& a, const FaultEvent& b) {
                         return a.run != b.run ? a.run < b.run : a.at < b.at;
                     });
}

} // namespace sim
