// The world around the plug-in: buses on in-process lines, the events of the
// run on the manual clock, the faults of the schedule.
#include "world.h"

#include "winapi_headless.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>

namespace sim {

namespace {

// 1 for the bytes of printable text; a byte a silent change puts in its place
// is none of them, so no reply form can take it for another character.
bool Printable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

int Decimals(const char* format) {
    const char* point = strchr(format, '.');
    return point ? atoi(point + 1) : 0;
}

// The values of a reply to a read, as the host is handed them: every reading
// of ">(+|-)..." in engineering units, a counter's count, an event count.
void ReplyValues(const std::string& request, const std::string& reply, std::vector<float>* values,
                 std::vector<float>* steps) {
    if (request.size() < 3) return;
    if (request[0] == '#' && !reply.empty() && reply[0] == '>') {
        const std::string body = reply.substr(1);
        if (body.find_first_of("+-") == 0) {
            size_t at = 0;
            while (at < body.size()) {
                size_t next = body.find_first_of("+-", at + 1);
                std::string field = body.substr(at, next == std::string::npos ? next : next - at);
                size_t point = field.find('.');
                int decimals =
                    point == std::string::npos ? 0 : static_cast<int>(field.size() - point - 1);
                values->push_back(static_cast<float>(strtod(field.c_str(), nullptr)));
                steps->push_back(static_cast<float>(pow(10.0, -decimals)));
                if (next == std::string::npos) break;
                at = next;
            }
            return;
        }
        if (body.empty() || body.size() > 10) return;
        const bool decimal =
            request.back() == 'D' && body.find_first_not_of("0123456789") == std::string::npos;
        char* end = nullptr;
        double v = decimal ? strtod(body.c_str(), &end)
                           : static_cast<double>(strtoul(body.c_str(), &end, 16));
        if (!end || *end) return;
        values->push_back(static_cast<float>(v));
        steps->push_back(static_cast<float>(v > 1e6 ? v * 1e-7 : 1.0));
        return;
    }
    if (request[0] == '@' && request.compare(3, 2, "RE") == 0 && reply.size() > 3 &&
        reply[0] == '!') {
        // The count as the module sent it: its counter holds five digits,
        // 0 to 65535, and a value delivered is that number.
        const std::string digits = reply.substr(3);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return;
        values->push_back(static_cast<float>(strtol(digits.c_str(), nullptr, 10)));
        steps->push_back(1.0f);
    }
}

} // namespace

World::World(const Scenario& scenario, RunRecord* record, bool withFaults)
    : scenario_(scenario), record_(record), withFaults_(withFaults) {}

World::~World() {
    lines_.Detach();
}

modsim::Bus* World::BusOf(int port) {
    return lines_.Bus(port);
}

int World::Build(const std::vector<ModulePlan>& modules, std::string* error) {
    record_->originUs = WinapiClockMicroseconds();
    lines_.filter = [this](int port, int toModule, unsigned long long at, unsigned char byte,
                           unsigned char* out) { return Hit(port, toModule, at, byte, out); };
    lines_.onWritten = [this](int port, const std::string& bytes, unsigned long long start,
                              bool hit) {
        record_->linesWritten[port] += bytes;
        record_->linesTried[port] += bytes;
        if (hit) {
            record_->requestHits.push_back(start);
            // The module hears the command whole once its last byte is in.
            const PortPlan* plan = nullptr;
            for (const PortPlan& p : scenario_.ports)
                if (p.port == port) plan = &p;
            if (plan && !bytes.empty())
                hitWrites_.insert(
                    {port, telviotest::LineWorld::CharacterAt(
                               start, static_cast<unsigned>(bytes.size() - 1),
                               static_cast<unsigned>(BaudOfIndex(plan->baudIndex)),
                               static_cast<unsigned>(1 + plan->dataBits + (plan->parity ? 1 : 0) +
                                                     plan->stopBits))});
        }
    };
    lines_.onRead = [this](int port, const unsigned char* bytes, unsigned count) {
        record_->bytesRead[port].append(reinterpret_cast<const char*>(bytes), count);
    };
    lines_.onRefused = [this](int port, const unsigned char* bytes, unsigned count) {
        record_->linesRefused[port].append(reinterpret_cast<const char*>(bytes), count);
        // In the order of the writes, so the monitor's lines can be matched
        // with what the port took and refused.
        record_->linesTried[port].append(reinterpret_cast<const char*>(bytes), count);
    };
    lines_.onSent = [this](int port, const std::string&, const std::string& received, int whole,
                           long long heard, bool hit, bool reported) {
        if (heard < 0 || whole) return; // another talker's, or a stray ahead of the reply
        Exchange& e = ExchangeOf(port, heard);
        if (e.lines++ == 0) e.received = received;
        if (!hit) e.intact = 1;
        if (reported) e.reported = 1;
    };
    for (const PortPlan& plan : scenario_.ports) {
        const unsigned bits =
            static_cast<unsigned>(1 + plan.dataBits + (plan.parity ? 1 : 0) + plan.stopBits);
        modsim::Bus* bus =
            lines_.Attach(plan.port, static_cast<unsigned>(BaudOfIndex(plan.baudIndex)), bits);
        if (!bus) {
            *error = "COM" + std::to_string(plan.port) + ": no line";
            return 0;
        }
        const int number = plan.port;
        bus->SetAnswerHook([this, number](modsim::Module& m, const modsim::Command& c) {
            answeringPort_ = number;
            Answering(m, c);
        });
        bus->SetTrace([this, number](const modsim::LogEntry& e) { Heard(number, e); });
    }
    for (const ModulePlan& m : modules) {
        modsim::Bus* bus = BusOf(m.port);
        if (!bus || !bus->AddModule(m.address, m.model, m.checksum)) {
            *error = "COM" + std::to_string(m.port) + " address " + std::to_string(m.address) +
                     ": no simulated model " + m.model;
            return 0;
        }
        const long long turnaround = m.turnaroundUs;
        const long long spread = m.spreadUs;
        const int widths = m.fourDigitWidths ? 4 : 5;
        const unsigned long long spreadSeed = static_cast<unsigned long long>(scenario_.seed);
        bus->EditModule(m.address,
                        [turnaround, spread, spreadSeed, widths](modsim::Module& module) {
                            module.turnaroundUs = turnaround;
                            module.turnaroundSpreadUs = spread;
                            module.spreadState = spreadSeed;
                            module.counter.widthDigits = widths;
                        });
        checksums_[m.port * 256 + m.address] = m.checksum;
    }
    if (withFaults_)
        for (const FaultEvent& f : scenario_.faults)
            if (!f.run) Arm(f, record_->originUs);
    return 1;
}

void World::ExperimentBegins() {
    if (!withFaults_) return;
    for (const FaultEvent& f : scenario_.faults)
        if (f.run) Arm(f, record_->experimentUs);
}

// A fault of the schedule in force from its time on `base`.
void World::Arm(const FaultEvent& f, unsigned long long base) {
    const unsigned long long from = base + static_cast<unsigned long long>(f.at * 1e6);
    const unsigned long long until = base + static_cast<unsigned long long>(f.until * 1e6);
    modsim::Bus* bus = BusOf(f.port);
    if (!bus) return;
    // The bus's seconds run from the origin.
    const double fromS = static_cast<double>(from - record_->originUs) / 1e6;
    const double untilS = static_cast<double>(until - record_->originUs) / 1e6;
    modsim::Fault m;
    m.times = f.times > 0 ? f.times : modsim::kAlways;
    m.fromS = fromS > 0 ? fromS : 1e-6;
    m.untilS = untilS;
    m.every = f.every;
    m.match = f.match;
    switch (f.kind) {
    case Fault::LostChars:
    case Fault::ChangedChars:
    case Fault::ChangedReported:
        lineFaults_.push_back({&f, from, until, Mix(scenario_.seed, lineFaults_.size() + 1)});
        return;
    case Fault::Cut: m.kind = modsim::FaultKind::CutShort; break;
    case Fault::NoCarriageReturn: m.kind = modsim::FaultKind::NeverEnded; break;
    case Fault::Dropped: m.kind = modsim::FaultKind::Dropped; break;
    case Fault::Late:
        m.kind = modsim::FaultKind::Late;
        m.delayMs = f.delayMs;
        break;
    case Fault::Copy:
        m.kind = modsim::FaultKind::Double;
        m.delayMs = f.delayMs;
        break;
    case Fault::Stray:
        m.kind = modsim::FaultKind::Stray;
        m.delayMs = f.delayMs;
        m.replyDelayMs = f.replyDelayMs;
        m.bytes = f.bytes;
        break;
    case Fault::Silent:
    case Fault::Restart:
        m.kind = modsim::FaultKind::Silence;
        // Silent for a spell, or to so many of its commands.
        if (f.times == 0) m.every = 1;
        m.match.clear();
        break;
    case Fault::Talker: {
        const std::string bytes = f.bytes;
        RunRecord* record = record_;
        lines_.Schedule(from, [bus, bytes, record]() {
            record->talks.push_back(WinapiClockMicroseconds());
            bus->Talk(bytes, static_cast<long long>(WinapiClockMicroseconds()));
        });
        return;
    }
    case Fault::PortLost: {
        const int port = f.port;
        lines_.Schedule(from, [port]() { WinapiLineSetPresent(port, 0); });
        lines_.Schedule(until, [port]() { WinapiLineSetPresent(port, 1); });
        return;
    }
    case Fault::WritesFail: {
        const int port = f.port;
        lines_.Schedule(from, [port]() { WinapiLineFailWrites(port, 1); });
        lines_.Schedule(until, [port]() { WinapiLineFailWrites(port, 0); });
        return;
    }
    case Fault::HostStall: stalls_.push_back({from, until - from}); return;
    case Fault::Steady: steady_.push_back({f.port * 256 + f.address, {from, until}}); return;
    }
    if (f.kind == Fault::Restart) {
        // Back from its restart its outputs and counters start from nothing;
        // what it keeps in its memory (its settings) it keeps.
        const int address = f.address;
        lines_.Schedule(until, [bus, address]() {
            bus->EditModule(address, [](modsim::Module& module) {
                for (double& o : module.outputs)
                    o = 0.0;
                module.digitalOutputs = 0;
                for (unsigned& c : module.counters)
                    c = 0;
                module.events = 0;
                module.alarm.latched = 0;
            });
        });
    }
    bus->InjectFault(f.address, m);
}

int World::Hit(int port, int toModule, unsigned long long at, unsigned char byte,
               unsigned char* replacement) {
    *replacement = byte;
    for (const LineFault& lf : lineFaults_) {
        const FaultEvent& f = *lf.event;
        if (f.port != port || f.toModule != toModule || at < lf.from || at >= lf.until) continue;
        const uint64_t r = Mix(lf.key, at * 2 + static_cast<unsigned long long>(toModule));
        if (static_cast<double>(r >> 11) / 9007199254740992.0 >= f.density) continue;
        if (f.kind == Fault::LostChars) return 1;
        // A change the port does not report leaves no printable character:
        // a reply without checksums could not tell a digit changed into
        // another. A change the port reports is mostly one bit flipped, as
        // noise on the line makes it (a digit may become another digit),
        // else any byte.
        unsigned char c = static_cast<unsigned char>(Mix(r, 7) & 0xFF);
        if (f.kind == Fault::ChangedChars) {
            while (Printable(c) || c == '\r' || c == byte)
                c = static_cast<unsigned char>(c + 0x61);
        } else if (Mix(r, 11) % 10 < 7) {
            c = static_cast<unsigned char>(byte ^ (1u << (Mix(r, 13) % 8)));
        } else if (c == byte) {
            c ^= 0x01;
        }
        *replacement = c;
        return f.kind == Fault::ChangedChars ? 2 : 3;
    }
    return 0;
}

Exchange& World::ExchangeOf(int port, long long heard) {
    auto key = std::make_pair(port, heard);
    auto it = exchangeIndex_.find(key);
    if (it != exchangeIndex_.end()) return record_->exchanges[it->second];
    exchangeIndex_[key] = record_->exchanges.size();
    record_->exchanges.emplace_back();
    Exchange& e = record_->exchanges.back();
    e.port = port;
    e.heard = heard;
    return e;
}

// Drawn at random, readings of a run repeat themselves now and then (a
// module's two channels read 51.14 one after the other), and the check would
// take a value delivered for the later reply's, another channel's: a draw
// that one reading already has, or one the check could take for it (within
// half the coarser of their steps), is drawn again. Only where a range holds
// fewer readings than the run takes does one repeat.
double World::FreshReading(double low, double step, long long count) {
    const int kTries = 64;
    double v = low;
    for (int i = 0; i < kTries; i++) {
        const long long index = static_cast<long long>((Mix(scenario_.valueSeed, ++values_) >> 1) %
                                                       static_cast<uint64_t>(count));
        v = round((low + static_cast<double>(index) * step) / step) * step;
        // 0 and 5 are what a line's state reads.
        if (fabs(v) < step || fabs(v - 5.0) < step / 2) v += 3 * step;
        bool taken = false;
        const double near = 0.5 * std::max(step, coarsest_);
        for (auto it = readings_.lower_bound(v - near);
             !taken && it != readings_.end() && it->first <= v + near; ++it)
            taken = fabs(it->first - v) < 0.5 * std::max(step, it->second);
        if (!taken) break;
    }
    readings_.insert({v, step});
    coarsest_ = std::max(coarsest_, step);
    return v;
}

// Every command a module takes finds its inputs at new values: each reading
// one no other reading of the run has had, within the range its format and
// sensor hold, so a value delivered tells which reply it came from. In a
// steady spell of the schedule they stay as they are.
void World::Answering(modsim::Module& m, const modsim::Command&) {
    const modsim::Profile& p = *m.profile;
    writesBefore_[answeringPort_ * 256 + m.address] = m.writes.size();
    const unsigned long long now = WinapiClockMicroseconds();
    for (const auto& spell : steady_)
        if (spell.first == answeringPort_ * 256 + m.address && now >= spell.second.first &&
            now < spell.second.second)
            return;
    for (int c = 0; c < p.analogInputs && c < modsim::kMaxChannels; c++) {
        const char* format = modsim::ReadingFormat(m, c);
        const int decimals = Decimals(format);
        const double step = pow(10.0, -decimals);
        double high = 99999.0 * step, low = -high;
        double tlow = 0, thigh = 0;
        if (modsim::ChannelTemperatureRange(m, c, &tlow, &thigh)) {
            if (tlow > low) low = tlow;
            if (thigh < high) high = thigh;
        }
        low += 2 * step;
        high -= 2 * step;
        const long long n = static_cast<long long>(floor((high - low) / step));
        if (n < 4) continue;
        m.channels[c] = FreshReading(low, step, n);
        m.waveOn[c] = 0;
    }
    for (unsigned& counter : m.counters)
        counter = static_cast<unsigned>(FreshReading(1000, 1, 16000000));
    m.events = static_cast<int>(FreshReading(1000, 1, 64000));
    m.digitalInputs = static_cast<unsigned>(Mix(scenario_.valueSeed, ++values_) & 0xFFFFu);
}

void World::Heard(int port, const modsim::LogEntry& entry) {
    // The trace comes once the line counts as heard.
    Exchange& e = ExchangeOf(port, static_cast<long long>(BusOf(port)->Heard()) - 1);
    e.address = entry.address;
    e.at = lines_.ReceivingAt();
    e.requestHit = hitWrites_.count({port, e.at}) ? 1 : 0;
    NoteWrite(port, entry.address, lines_.ReceivingAt());
    e.request = entry.line;
    e.reply = entry.reply;
    e.fault = entry.fault;
    const bool benign =
        e.fault.empty() || e.fault == "late" || e.fault == "double" || e.fault == "stray";
    if (!benign || e.reply.empty() || e.reply.back() != '\r') return;
    const int checksum =
        checksums_.count(port * 256 + entry.address) ? checksums_[port * 256 + entry.address] : 0;
    std::string reply = e.reply.substr(0, e.reply.size() - 1);
    std::string request = entry.line;
    if (checksum) {
        if (reply.size() < 2 || request.size() < 2) return;
        reply.resize(reply.size() - 2);
        request.resize(request.size() - 2);
    }
    ReplyValues(request, reply, &e.values, &e.steps);
}

// The value an analog output took from the command the module just heard.
void World::NoteWrite(int port, int address, unsigned long long at) {
    auto before = writesBefore_.find(port * 256 + address);
    modsim::Module m;
    if (before == writesBefore_.end() || !BusOf(port) || !BusOf(port)->GetModule(address, &m))
        return;
    if (m.writes.size() <= before->second) return;
    const std::string& text = m.writes.back();
    if (text.size() < 4 || text[0] != '#') return;
    const std::string args = text.substr(3);
    int channel = 0;
    if (m.profile->commands == modsim::kAnalogOutput7022Commands) {
        channel = args[0] - '0';
    } else if (m.profile->commands == modsim::kAnalogOutput4Commands) {
        const char c = args[0] == 'C' && args.size() > 1 ? args[1] : args[0];
        channel = c >= 'A' && c <= 'D' ? c - 'A' : c - '0';
    } else if (m.profile->commands != modsim::kAnalogOutput1Commands) {
        return;
    }
    if (channel < 0 || channel > 3) return;
    record_->writes.push_back({port, address, channel, m.outputs[channel], at, text,
                               hitWrites_.count({port, at}) ? 1 : 0});
}

std::string SettingsText(const modsim::Module& m) {
    std::ostringstream o;
    o << "type " << int(m.typeCode) << " baud " << int(m.baudCode) << " format "
      << int(m.dataFormat) << " checksum " << m.checksum << " enable " << m.channelEnable
      << " scale " << m.fahrenheit << " mode " << m.channelMode << " excitation " << m.excitation
      << " inputs " << m.portsInput << "\n types";
    for (int c = 0; c < modsim::kMaxChannels; c++)
        o << " " << int(m.channelTypes[c]) << "/" << int(m.channelType[c]) << "/"
          << int(m.channelSlew[c]);
    o << "\n alarms";
    for (int c = 0; c < modsim::kMaxChannels; c++) {
        const modsim::ChannelAlarm& h = m.highAlarms[c];
        const modsim::ChannelAlarm& l = m.lowAlarms[c];
        if (h.on || l.on)
            o << " " << c << ":" << h.on << "," << h.limit << "," << h.latched << "," << h.output
              << "/" << l.on << "," << l.limit << "," << l.latched << "," << l.output;
    }
    o << "\n alarm " << m.alarm.mode << " " << m.alarm.high << " " << m.alarm.low;
    const modsim::CounterState& k = m.counter;
    o << "\n counter " << k.inputType << " " << k.gateMode << " " << k.filter << " " << k.widthLow
      << " " << k.widthHigh << " " << k.trigLow << " " << k.trigHigh << " " << k.preset[0] << " "
      << k.preset[1] << " " << k.alarmLimit[0] << " " << k.alarmLimit[1] << " " << k.alarmOn[0]
      << " " << k.alarmOn[1] << " " << k.running[0] << " " << k.running[1];
    o << "\n watchdog " << m.watchdog.enabled << " " << m.watchdog.timeoutTenths << " \""
      << m.watchdog.safeValue << "\"";
    return o.str();
}

} // namespace sim
