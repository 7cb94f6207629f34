// The bus: one pseudo-terminal and the modules that answer on it.
#include "modsim.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace modsim {

namespace {

// Formats "what: system message" from the current errno, so it must run before any other call can
// change errno. A null error pointer means the caller wants no text.
void SetError(std::string* error, const char* what) {
    if (!error) return;
    char text[160];
    snprintf(text, sizeof text, "%s: %s", what, strerror(errno));
    *error = text;
}

// Turns a termios speed constant back into bits per second. Any speed not listed gives 0, which
// EffectiveBaudLocked treats as unknown and replaces with 9600.
int SpeedToBaud(speed_t s) {
    switch (s) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Gives two upper-case hex digits of the low byte only, e.g. 10 gives "0A" and 0x1FF gives "FF";
// the buffer holds the two digits and the terminator.
std::string Hex2(int value) {
    char text[4];
    snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// How much later than its turnaround the module begins this answer: an amount
// of its spread, drawn from the module's own state (the same commands, the same
// amounts).
long long TurnaroundSpread(modsim::Module* m) {
    // A spread of zero or less means each answer starts exactly at the turnaround, and the
    // module's state is left untouched.
    if (m->turnaroundSpreadUs <= 0) return 0;
    // Each call steps the module's own state by a fixed amount, so a module fed the same commands
    // in the same order draws the same delays; the following lines only scramble that state into
    // the result.
    uint64_t z = (m->spreadState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Taken modulo spread + 1, so the result runs from 0 to the spread inclusive; a spread of 500
    // us gives 0..500.
    return static_cast<long long>(z % static_cast<uint64_t>(m->turnaroundSpreadUs + 1));
}

// An empty prefix matches any string.
int StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The bytes that go on the wire for a reply text, shaped by a fault.
std::string ShapeReply(std::string reply, int address, int checksum, const Fault& f, int* delayMs,
                       int* unplug, int* copyMs, int* strayMs, std::string* stray) {
    // Each fault either returns finished wire bytes at once, or changes the text or sets an
    // out-parameter and breaks, after which the text is framed normally at the end. Out-parameters
    // a fault does not use keep whatever the caller put there.
    switch (f.kind) {
    // An empty result, here and for Unplug, is taken by HandleLine as no reply to queue.
    case FaultKind::Silence: return "";
    case FaultKind::Late: *delayMs = f.delayMs > 0 ? f.delayMs : 0; break;
    case FaultKind::WrongFirstChar:
        // The reply is never empty here, since AnswerLocked returns on an empty reply before any
        // fault. Without a given character, a reply that starts with "!" goes out starting with
        // ">", and any other reply starts with "!".
        reply[0] = f.firstChar ? f.firstChar : (reply[0] == '!' ? '>' : '!');
        break;
    // The checksum digits are one more than Checksum of the text, wrapped to a byte, so a sum of
    // 0xFF is sent as "00". They are added even when the module has checksums off.
    case FaultKind::BadChecksum: return reply + Hex2((Checksum(reply) + 1) & 0xFF) + "\r";
    // Only the bare text and the line end go out, whatever the module's checksum setting.
    case FaultKind::MissingChecksum: return reply + "\r";
    case FaultKind::CutShort: {
        std::string framed = FrameLine(reply, checksum);
        // Counts the characters of the framed line without its last one. By default half of them
        // are kept: a 5-character text keeps 2. A given length is capped at the whole text.
        size_t text = framed.size() - 1;
        size_t keep = f.length > 0 ? std::min<size_t>(f.length, text) : text / 2;
        return framed.substr(0, keep) + "\r";
    }
    case FaultKind::NeverEnded: {
        std::string framed = FrameLine(reply, checksum);
        // The last character of the framed line is dropped, so the driver never sees the line end.
        framed.pop_back();
        return framed;
    }
    case FaultKind::TrailingBytes:
        // The extra bytes follow a complete, correctly framed line.
        return FrameLine(reply, checksum) + (f.bytes.empty() ? std::string("XY") : f.bytes);
    case FaultKind::Overlong: {
        // Pads the text with '0' up to the length, 200 by default, before framing. A text already
        // that long is left as it is.
        size_t length = f.length > 0 ? static_cast<size_t>(f.length) : 200;
        if (reply.size() < length) reply.append(length - reply.size(), '0');
        break;
    }
    case FaultKind::Unplug: *unplug = 1; return "";
    // The same bytes are queued a second time copyMs later, 5 ms by default.
    case FaultKind::Double: *copyMs = f.delayMs > 0 ? f.delayMs : 5; break;
    case FaultKind::Garbage:
        // Only the lead character of the reply is kept; the rest is replaced.
        reply = reply.substr(0, 1) + (f.bytes.empty() ? "12abc" : f.bytes);
        break;
    case FaultKind::Inserted: {
        // By default a single NUL goes in at position 0, before the lead character. A position
        // past the end is clamped to the end.
        size_t at =
            std::min<size_t>(f.length > 0 ? static_cast<size_t>(f.length) : 0, reply.size());
        reply.insert(at, f.bytes.empty() ? std::string(1, '\0') : f.bytes);
        break;
    }
    case FaultKind::Dropped: {
        // Removes one character, from the middle by default. A position at or past the end removes
        // nothing.
        size_t at = f.length > 0 ? static_cast<size_t>(f.length) : reply.size() / 2;
        if (at < reply.size()) reply.erase(at, 1);
        break;
    }
    // Hex2 keeps only the low byte, so for address 255 the default address + 1 is written as "00".
    case FaultKind::OtherAddress:
        // Only the replies that carry the address: "!AA..." and "?AA".
        if (reply.size() >= 3 && (reply[0] == '!' || reply[0] == '?') &&
            reply.compare(1, 2, Hex2(address)) == 0)
            reply.replace(1, 2, Hex2(f.address >= 0 ? f.address : address + 1));
        break;
    // AnswerLocked has already swapped in the whole-module reply before calling here.
    case FaultKind::AllChannels: break; // the reply was made for the whole module
    case FaultKind::LineError: {
        // The two marker bytes \377 \0, then a changed character, replace the character at the
        // position. The position is clamped to the last framed character. By default the changed
        // character is the original with bit 0x02 flipped.
        std::string framed = FrameLine(reply, checksum);
        size_t at = f.length > 0 ? static_cast<size_t>(f.length) : reply.size() / 2;
        if (at >= framed.size()) at = framed.size() - 1;
        char came = f.firstChar ? f.firstChar : static_cast<char>(framed[at] ^ 0x02);
        return framed.substr(0, at) + std::string("\377\0", 2) + came + framed.substr(at + 1);
    }
    // The reply becomes the "?AA" refusal, still framed with the module's checksum setting.
    case FaultKind::Refused: reply = "?" + Hex2(address); break;
    case FaultKind::Stray:
        *strayMs = f.delayMs > 0 ? f.delayMs : 0;
        *delayMs = f.replyDelayMs > 0 ? f.replyDelayMs : 0;
        *stray = FrameLine(f.bytes.empty() ? reply : f.bytes, checksum);
        // For Stray, a separate line (the given bytes, or a copy of the reply) is queued strayMs
        // after the request. The real reply is delayed by replyDelayMs.
        break;
    }
    return FrameLine(reply, checksum);
}

// Characters a line takes on the wire: the marks of a byte that came wrong
// (\377 \0 before it) are how the port hands it on, not characters sent.
size_t LineChars(const std::string& bytes) {
    // Example: "A\377\0B\r" is 5 bytes but 3 characters. Each marker pair is skipped as a unit, so
    // in \377 \0 \377 only the first pair is removed.
    size_t n = bytes.size();
    for (size_t i = 0; i + 1 < bytes.size(); i++) {
        if (bytes[i] == '\377' && bytes[i + 1] == '\0') {
            n -= 2;
            i++;
        }
    }
    return n;
}

// A process-wide clock used by every Bus that has no clock of its own; null falls back to the
// steady clock.
ClockFunction defaultClock = nullptr;

// Steady-clock microseconds; only differences between two values mean anything.
long long SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Applies to buses that already exist too, because ReplyNow reads this on every call; no mutex
// guards it.
void SetDefaultClock(ClockFunction clock) {
    defaultClock = clock;
}

// t0_ is the origin for Seconds. replugDue_ starts there so it holds a valid time before any
// unplug.
Bus::Bus() : t0_(Clock::now()), replugDue_(t0_) {}

// Close stops the serving thread first, so the thread is not left running on a destroyed object.
Bus::~Bus() {
    Close();
}

// Makes the wake-up pipe that lets other threads interrupt Pump's ppoll, then the pseudo-terminal.
// If either fails, all that was opened is closed and the bus stays closed. A second call on an
// open bus returns 1 and does nothing.
int Bus::Open(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (opened_) return 1;
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        SetError(error, "pipe2");
        wake_[0] = wake_[1] = -1;
        return 0;
    }
    if (!OpenPtyLocked(error)) {
        close(wake_[0]);
        close(wake_[1]);
        wake_[0] = wake_[1] = -1;
        return 0;
    }
    opened_ = 1;
    return 1;
}

int Bus::OpenPtyLocked(std::string* error) {
    // O_NOCTTY keeps the master from becoming this process's controlling terminal.
    int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0) {
        SetError(error, "posix_openpt");
        return 0;
    }
    char name[128];
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        SetError(error, "pseudo-terminal slave");
        close(m);
        return 0;
    }
    // The spare slave descriptor keeps the line alive while the driver has the port closed:
    // without it the master would see a hang-up and the settings would be lost.
    int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        SetError(error, name);
        close(m);
        return 0;
    }
    termios t;
    // Raw mode at 9600 baud on the slave: no echo and no line editing, so bytes pass as sent. If
    // the settings cannot be read, the port keeps its defaults.
    if (tcgetattr(s, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(s, TCSANOW, &t);
    }
    // A non-blocking master keeps a read or write in Pump from stalling the serving loop; a full
    // line makes write fail instead.
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    fcntl(m, F_SETFD, FD_CLOEXEC);
    master_ = m;
    spare_ = s;
    slavePath_ = name;
    plugged_ = 1;
    // A fresh device starts with no partial input and with no replies left from the old one.
    rx_.clear();
    rxOverlong_ = 0;
    pending_.clear();
    // Points the link, if one is set, at the new device name. Its result is not checked, so a
    // failed link does not fail the open.
    UpdateLinkLocked();
    return 1;
}

void Bus::ClosePtyLocked() {
    // The device goes, and its name with it: a pseudo-terminal's number is
    // soon another's, and a driver that opens the old name must not reach it.
    struct stat st;
    if (!linkPath_.empty() && lstat(linkPath_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        unlink(linkPath_.c_str());
    if (master_ >= 0) close(master_);
    if (spare_ >= 0) close(spare_);
    master_ = spare_ = -1;
    slavePath_.clear();
    // With plugged_ cleared, TakeBytes drops the rest of a read and WriteDueLocked discards
    // whatever is queued.
    plugged_ = 0;
    rx_.clear();
    rxOverlong_ = 0;
    pending_.clear();
}

void Bus::Close() {
    // Called before the lock is taken, because Stop waits on this same mutex and condition.
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!opened_) return;
    ClosePtyLocked();
    struct stat st;
    if (!linkPath_.empty() && lstat(linkPath_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        unlink(linkPath_.c_str());
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    opened_ = 0;
    replugAt_ = 0;
    // Wakes WaitForLog, WaitForHeard and RequestLocked waiters so they check again.
    changed_.notify_all();
}

int Bus::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

std::string Bus::SlavePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slavePath_;
}

// Returns 0 when making the link fails. It returns 1 when there is no device yet; the link then
// follows at the next open. An empty path stops links from being made.
int Bus::SetLink(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    linkPath_ = path;
    return UpdateLinkLocked();
}

std::string Bus::LinkPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return linkPath_;
}

int Bus::UpdateLinkLocked() {
    if (linkPath_.empty() || slavePath_.empty()) return 1;
    // A new link under a temporary name, then renamed over the old one, so a driver that
    // opens the link meanwhile finds either the old device or the new one.
    char temp[4096];
    // The process id in the temporary name keeps two simulators that share a link path from using
    // the same temporary file.
    snprintf(temp, sizeof temp, "%s.modsim%ld", linkPath_.c_str(), static_cast<long>(getpid()));
    // Removes a temporary left behind under the same name, since symlink fails on an existing
    // path.
    unlink(temp);
    if (symlink(slavePath_.c_str(), temp) != 0) return 0;
    if (rename(temp, linkPath_.c_str()) != 0) {
        unlink(temp);
        return 0;
    }
    return 1;
}

void Bus::SetBaud(int baud, int bitsPerChar) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero or negative means the port's own settings are used, as EffectiveBaudLocked and
    // BitsPerCharLocked show.
    baud_ = baud > 0 ? baud : 0;
    bitsPerChar_ = bitsPerChar > 0 ? bitsPerChar : 0;
}

void Bus::SetWireTime(int on) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With wire time off, WireUsLocked returns 0, and replies are timed from when the bus got
    // round to them.
    wireTime_ = on ? 1 : 0;
}

void Bus::SetClock(ClockFunction clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock;
}

long long Bus::ReplyNow() const {
    // Inside Receive, nowUs_ holds the arrival time of the byte being handled, so every time taken
    // while answering it is that time. Otherwise the bus's clock is used, then the default clock,
    // then the steady clock.
    if (nowUs_ >= 0) return nowUs_;
    ClockFunction clock = clock_ ? clock_ : defaultClock;
    return clock ? clock() : SteadyMicroseconds();
}

double Bus::NowLocked() const {
    // In process, this is seconds since OpenLine on the reply clock. Otherwise it is seconds since
    // construction on the steady clock.
    if (inProcess_) return static_cast<double>(ReplyNow() - originUs_) / 1e6;
    return Seconds(Clock::now());
}

int Bus::OpenLine(LineSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Opens the bus with no pseudo-terminal: lines come in through Receive and replies go to sink
    // as soon as they are scheduled. A bus already opened on a pseudo-terminal returns 0.
    if (opened_) return inProcess_;
    inProcess_ = 1;
    opened_ = 1;
    plugged_ = 1;
    sink_ = std::move(sink);
    originUs_ = ReplyNow();
    rx_.clear();
    rxOverlong_ = 0;
    pending_.clear();
    return 1;
}

// Each byte carries its own arrival time in microseconds on the reply clock. The lock is released
// around TakeBytes because HandleLine takes it itself.
void Bus::Receive(const char* data, const long long* atUs, size_t n) {
    int handled = 0;
    for (size_t i = 0; i < n; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!inProcess_ || !plugged_) return;
            // A line begins with its first character's start bit.
            if (rx_.empty() && !rxOverlong_) lineBeganUs_ = atUs[i] - WireUsLocked(1);
            nowUs_ = atUs[i];
            // QueueReplyLocked adds the request's wire time to this line start.
            rxTime_ = lineBeganUs_;
        }
        TakeBytes(data + i, 1, &handled);
        std::lock_guard<std::mutex> lock(mutex_);
        // Back to the live clock between bytes.
        nowUs_ = -1;
    }
}

// Puts another talker's line on the wire so that it ends at dueUs. Its start is moved back by its
// wire time.
void Bus::Talk(const std::string& bytes, long long dueUs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!opened_ || bytes.empty()) return;
    long long length = WireUsLocked(bytes.size());
    // A tag of -1 tells the sink this line answers no heard line. whole = 1 means none of it is
    // written early.
    heardTag_ = -1;
    ScheduleLocked(bytes, dueUs - length, length, 1);
}

int Bus::AddModule(int address, const std::string& model, int checksum) {
    const Profile* p = FindProfile(model);
    // Returns 0 when no profile has that model name.
    return p ? AddModule(address, *p, checksum) : 0;
}

int Bus::AddModule(int address, const Profile& profile, int checksum) {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // Any module already at the address is replaced. Its state and faults start from defaults.
    Slot& s = slots_[address];
    s.used = 1;
    s.module = Module();
    s.module.address = address;
    s.module.profile = &profile;
    s.module.checksum = checksum ? 1 : 0;
    s.module.typeCode = profile.typeCode;
    s.module.dataFormat = profile.dataFormat;
    for (unsigned char& type : s.module.channelTypes)
        type = profile.inputType;
    unsigned char code = BaudCode(baud_);
    // The module's baud code follows the bus's set baud. When BaudCode knows none, for example
    // when no baud is set, code 6 is used.
    s.module.baudCode = code ? code : 6;
    s.faults.clear();
    return 1;
}

int Bus::RemoveModule(int address) {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    int was = slots_[address].used;
    // The slot is reset, faults included. The return says whether a module was there.
    slots_[address] = Slot();
    return was;
}

int Bus::HasModule(int address) const {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[address].used;
}

int Bus::EditModule(int address, const std::function<void(Module&)>& edit) {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!slots_[address].used) return 0;
    // The edit runs with the bus lock held. Calling back into this Bus from it would lock the
    // mutex twice, and std::mutex is not recursive.
    edit(slots_[address].module);
    return 1;
}

int Bus::SetChecksum(int address, int on) {
    return EditModule(address, [on](Module& m) { m.checksum = on ? 1 : 0; });
}

int Bus::SetName(int address, const std::string& name) {
    return EditModule(address, [&name](Module& m) { m.name = name; });
}

int Bus::SetShortForm(int address, int on) {
    return EditModule(address, [on](Module& m) { m.shortForm = on ? 1 : 0; });
}

int Bus::SetChannel(int address, int channel, double value) {
    if (channel < 0 || channel >= kMaxChannels) return 0;
    return EditModule(address, [channel, value](Module& m) {
        // A fixed value turns the channel's waveform off; SetWaveform turns it back on.
        m.channels[channel] = value;
        m.waveOn[channel] = 0;
    });
}

int Bus::SetWaveform(int address, int channel, const Waveform& wave) {
    if (channel < 0 || channel >= kMaxChannels) return 0;
    return EditModule(address, [channel, &wave](Module& m) {
        m.waves[channel] = wave;
        m.waveOn[channel] = 1;
    });
}

int Bus::SetDigitalInputs(int address, unsigned bits) {
    return EditModule(address, [bits](Module& m) { m.digitalInputs = bits; });
}

int Bus::GetModule(int address, Module* out) const {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!slots_[address].used) return 0;
    // A null out only checks whether a module is there.
    if (out) *out = slots_[address].module;
    return 1;
}

int Bus::InjectFault(int address, const Fault& fault) {
    // A fault with times 0 is refused. A negative times never counts down in AnswerLocked, so that
    // fault lasts until cleared or until its untilS. Faults are tried in the order they were
    // injected.
    if (address < 0 || address >= kAddresses || fault.times == 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!slots_[address].used) return 0;
    slots_[address].faults.push_back(fault);
    return 1;
}

int Bus::ClearFaults(int address) {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[address].faults.clear();
    // Clears the faults even on an empty slot; the return says whether a module is there.
    return slots_[address].used;
}

size_t Bus::PendingFaults(int address) const {
    if (address < 0 || address >= kAddresses) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[address].faults.size();
}

std::vector<LogEntry> Bus::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

size_t Bus::LogCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
}

void Bus::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

int Bus::WaitForLog(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // A timeout of zero or less checks once without waiting. Returns 1 once at least count lines
    // are logged.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                             [&] { return log_.size() >= count; })
               ? 1
               : 0;
}

size_t Bus::Heard() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lines handled so far. Each is counted only after any reply due at once has been written.
    return heard_;
}

int Bus::WaitForHeard(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                             [&] { return heard_ >= count; })
               ? 1
               : 0;
}

size_t Bus::RepliesOnTheWay() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replies not yet fully written. In process, it also holds lines that are still on the wire.
    return pending_.size();
}

size_t Bus::BytesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesWritten_;
}

void Bus::SetTrace(std::function<void(const LogEntry&)> trace) {
    std::lock_guard<std::mutex> lock(mutex_);
    // HandleLine calls the trace outside the lock after each line, so the trace may call this Bus.
    trace_ = std::move(trace);
}

void Bus::SetAnswerHook(AnswerHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Called in AnswerLocked with each module and command after the checksum check and before the
    // command lookup, under the lock. It may change the module.
    answerHook_ = std::move(hook);
}

double Bus::Seconds(Clock::time_point t) const {
    return std::chrono::duration<double>(t - t0_).count();
}

double Bus::Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return NowLocked();
}

void Bus::Wake() {
    // One byte in the pipe wakes Pump's ppoll. A failed write is ignored, since a full pipe
    // already wakes it.
    if (wake_[1] >= 0) {
        char c = 'w';
        ssize_t r = write(wake_[1], &c, 1);
        (void)r;
    }
}

/* ---- serving ---- */

int Bus::Pump(int timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns 0 when the bus is not open. Only one thread pumps at a time: a second concurrent
        // call, or a call from another thread while the background thread runs, returns -1 at
        // once.
        if (!opened_) return 0;
        if (pumping_) return -1;
        if (running_ && std::this_thread::get_id() != thread_.get_id()) return -1;
        pumping_ = 1;
        pumpThread_ = std::this_thread::get_id();
    }
    int handled = 0;
    int wrote = 0;
    int hangup = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        int fd = -1;
        Clock::time_point now;
        Clock::time_point wakeAt = deadline;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Unplug and replug requests are served before reading, so the device is in the
            // requested state first.
            ServeRequestsLocked();
            wrote += WriteDueLocked();
            if (stop_) break;
            // Returns as soon as a line was handled or a reply written and nothing remains queued,
            // so the caller does not wait out the timeout.
            if ((handled > 0 || wrote > 0) && pending_.empty()) break;
            now = Clock::now();
            if (now >= deadline) break;
            if (!pending_.empty()) {
                const Pending& p = pending_.front();
                // Until the first byte is written, the wait is for the time of that byte; after
                // that, it is for the whole line's due time.
                long long left = (p.firstWritten ? p.due : p.first) - ReplyNow();
                // A clock of the caller's may move in steps of its own: look again soon.
                if (clock_ || defaultClock) left = std::min(left, 200LL);
                // Example: a line due in 1500 us with the deadline 50 ms away wakes the loop after
                // 1.5 ms. With a caller's clock, the loop never waits more than 200 us.
                wakeAt = std::min(wakeAt, now + std::chrono::microseconds(std::max(0LL, left)));
            }
            if (replugAt_) wakeAt = std::min(wakeAt, replugDue_);
            // The master is watched only while plugged and only until a hang-up is seen in this
            // call.
            if (plugged_ && !hangup) fd = master_;
        }
        // To the microsecond, so a reply held back for its wire time goes out when due.
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - now).count();
        if (wait < 0) wait = 0;
        timespec timeout = {static_cast<time_t>(wait / 1000000000LL),
                            static_cast<long>(wait % 1000000000LL)};
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        int n = ppoll(fds, fd >= 0 ? 2 : 1, &timeout, nullptr);
        if (n < 0) {
            // An interrupted ppoll retries; any other error ends this call.
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Drains every wake byte so the next ppoll blocks again. The pipe is non-blocking, so
            // the loop ends when it is empty.
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fd >= 0 && (fds[1].revents & POLLIN)) {
            char buf[512];
            ssize_t r = read(fd, buf, sizeof buf);
            if (r > 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // The time of this read stands for every line completed within it.
                    rxTime_ = ReplyNow();
                }
                TakeBytes(buf, static_cast<size_t>(r), &handled);
            }
        } else if (fd >= 0 && (fds[1].revents & (POLLHUP | POLLERR))) {
            // Should not happen while the spare slave is open; stop watching the master for
            // this call rather than spin on it.
            hangup = 1;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    pumping_ = 0;
    pumpThread_ = std::thread::id();
    // Lets a RequestLocked waiter see that this pumping call has ended.
    changed_.notify_all();
    return handled;
}

// Collects bytes until a carriage return, then hands the line, without the return, to HandleLine.
// Bytes past kMaxInputLine are dropped and the line is marked overlong. It runs without the lock
// held, because HandleLine takes the lock itself.
void Bus::TakeBytes(const char* data, size_t n, int* handled) {
    for (size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (c != '\r') {
            if (rx_.size() < kMaxInputLine)
                rx_ += c;
            else
                rxOverlong_ = 1;
            continue;
        }
        std::string line;
        line.swap(rx_);
        int overlong = rxOverlong_;
        rxOverlong_ = 0;
        HandleLine(line, overlong);
        ++*handled;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!plugged_) return; // the rest of the read went into a port that is gone
    }
}

void Bus::HandleLine(const std::string& line, int overlong) {
    LogEntry entry;
    std::function<void(const LogEntry&)> trace;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Clock::time_point now = Clock::now();
        entry.timeS = NowLocked();
        entry.line = line;
        entry.overlong = overlong;
        Answer answer;
        // An overlong line is logged but never answered.
        if (!overlong) AnswerLocked(line, &entry, &answer);
        entry.reply = answer.bytes;
        // Replies are tagged with the count of lines heard before this one, and the sink receives
        // that tag in process.
        heardTag_ = static_cast<long long>(heard_);
        // Example: a Late fault of 20 ms plus a turnaround of 3000 us starts the reply 23000 us
        // after the request ends.
        const long long delayUs = answer.delayMs * 1000LL + answer.turnaroundUs;
        if (answer.strayMs >= 0) QueueStrayLocked(answer.stray, answer.strayMs);
        // The request's size plus one counts its carriage return in the request's wire time.
        if (!answer.bytes.empty()) QueueReplyLocked(answer.bytes, delayUs, line.size() + 1);
        if (!answer.bytes.empty() && answer.copyMs >= 0)
            QueueReplyLocked(answer.bytes, delayUs + answer.copyMs * 1000LL, line.size() + 1);
        // A reply due at once is on its way before the line counts as heard.
        WriteDueLocked();
        log_.push_back(entry);
        ++heard_;
        if (answer.unplug) {
            ClosePtyLocked();
            // A negative unplugMs leaves the port unplugged until Replug. Otherwise
            // ServeRequestsLocked reopens it once replugDue_ has passed.
            replugAt_ = answer.unplugMs >= 0;
            replugDue_ =
                now + std::chrono::milliseconds(answer.unplugMs >= 0 ? answer.unplugMs : 0);
        }
        changed_.notify_all();
        // Copied under the lock and called after it is released.
        trace = trace_;
    }
    if (trace) trace(entry);
}

void Bus::AnswerLocked(const std::string& line, LogEntry* entry, Answer* answer) {
    // "~**": keep-alive to every module, no reply. It may carry its checksum.
    if (StartsWith(line, "~**")) {
        std::string rest = line.substr(3);
        // Anything after "~**" other than nothing or its exact checksum digits makes the line
        // ignored.
        if (rest.empty() || rest == ChecksumDigits("~**")) {
            for (Slot& s : slots_) {
                if (!s.used) continue;
                ++s.module.watchdog.hostOkCount;
                s.module.watchdog.lastHostOkS = entry->timeS;
            }
        }
        return;
    }
    // Lines too short, or with any other lead character, are ignored with no address logged.
    if (line.size() < 3 || !strchr("$#%@~", line[0])) return;
    int hi = HexDigit(line[1]);
    int lo = HexDigit(line[2]);
    if (hi < 0 || lo < 0) return;
    // Example: "$01M" gives address 0*16 + 1 = 1, and "#FF" gives 255.
    int address = hi * 16 + lo;
    entry->address = address;
    Slot& slot = slots_[address];
    if (!slot.used) return; // nobody there: silence
    Module& m = slot.module;

    Command c;
    c.lead = line[0];
    c.address = address;
    c.timeS = entry->timeS;
    // A module that uses checksums ignores a line whose checksum is wrong or missing.
    if (!UnframeLine(line, m.checksum, &c.text) || c.text.size() < 3) {
        // A module set to answer bad checksums replies "?AA" instead of staying silent.
        if (m.answerBadChecksum) answer->bytes = FrameLine("?" + Hex2(address), m.checksum);
        return;
    }
    c.body = c.text.substr(3);
    // The spread is drawn before any lookup, so the module's spread state advances once for each
    // command that passes its checksum, answered or not.
    answer->turnaroundUs = m.turnaroundUs + TurnaroundSpread(&m);
    if (answerHook_) answerHook_(m, c);

    std::string reply;
    int known = 0;
    // The profile's own table is searched first, so it can override the common commands. In each
    // table, the first row whose lead matches and whose key begins the body wins, so a longer key
    // must come before any key that is its prefix. A table ends at a row whose lead is 0.
    const CommandEntry* tables[2] = {m.profile ? m.profile->commands : nullptr, kCommonCommands};
    const CommandEntry* row = nullptr;
    for (const CommandEntry* table : tables) {
        for (const CommandEntry* r = table; r && r->lead; ++r) {
            if (r->lead == c.lead && StartsWith(c.body, r->key)) {
                row = r;
                break;
            }
        }
        if (row) break;
    }
    if (row) {
        c.args = c.body.substr(strlen(row->key));
        // A handler returns 0 for a command it does not take, which leads to the "?AA" reply.
        known = row->handler(m, c, reply);
    }
    if (!known) reply = "?" + Hex2(address);
    // A known command with an empty reply sends nothing and uses up no fault.
    if (reply.empty()) return; // a command without reply

    // Only the first fault that applies shapes the reply.
    for (size_t i = 0; i < slot.faults.size(); ++i) {
        Fault& f = slot.faults[i];
        if (f.untilS > 0.0 && entry->timeS >= f.untilS) {
            // A fault whose untilS has passed is removed; i-- keeps the next one from being
            // skipped.
            slot.faults.erase(slot.faults.begin() + i--);
            continue;
        }
        if (entry->timeS < f.fromS) continue;
        // The match is against the unframed text with its lead and address, e.g. "$01M".
        if (!f.match.empty() && !StartsWith(c.text, f.match)) continue;
        // The first `after` matching commands pass untouched.
        if (f.passed < f.after) {
            f.passed++;
            continue;
        }
        // With every = 3, the fault applies to the 3rd, 6th, ... matching command after those
        // passed.
        if (f.every > 1 && ++f.seen % f.every != 0) continue;
        // Only a command given with arguments is rerun without them. Its whole-module reply
        // replaces the reply only when the handler accepts the command and gives text.
        if (f.kind == FaultKind::AllChannels && known && row && !c.args.empty()) {
            // The same command without its channel: what the module gives for all of them.
            Command all = c;
            all.body = c.body.substr(0, c.body.size() - c.args.size());
            all.args.clear();
            std::string whole;
            if (row->handler(m, all, whole) && !whole.empty()) reply = whole;
        }
        entry->fault = FaultName(f.kind);
        answer->bytes = ShapeReply(reply, address, m.checksum, f, &answer->delayMs, &answer->unplug,
                                   &answer->copyMs, &answer->strayMs, &answer->stray);
        if (answer->unplug) answer->unplugMs = f.delayMs;
        // A positive times counts down, and the fault is removed at zero.
        if (f.times > 0 && --f.times == 0) slot.faults.erase(slot.faults.begin() + i);
        return;
    }
    answer->bytes = FrameLine(reply, m.checksum);
}

int Bus::EffectiveBaudLocked() const {
    // A set baud wins. Otherwise the device's output speed is used, and 9600 when that is unknown
    // or there is no device.
    if (baud_ > 0) return baud_;
    termios t;
    int baud = spare_ >= 0 && tcgetattr(spare_, &t) == 0 ? SpeedToBaud(cfgetospeed(&t)) : 0;
    return baud > 0 ? baud : 9600;
}

int Bus::BitsPerCharLocked() const {
    // Examples: 8N1 is 10 bits, 7E1 is 1+7+1+1 = 10, and 8N2 is 11.
    if (bitsPerChar_ > 0) return bitsPerChar_;
    termios t;
    if (spare_ < 0 || tcgetattr(spare_, &t) != 0) return 10;
    int data = 8;
    switch (t.c_cflag & CSIZE) {
    case CS5: data = 5; break;
    case CS6: data = 6; break;
    case CS7: data = 7; break;
    default: break;
    }
    // Start bit, data bits, parity bit, stop bits.
    return 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
}

long long Bus::WireUsLocked(size_t bytes) const {
    if (!wireTime_) return 0;
    // Example: 12 bytes at 9600 baud with 10 bits each is 12*10*1000000/9600 = 12500 us. Integer
    // division rounds down.
    return static_cast<long long>(bytes) * BitsPerCharLocked() * 1000000LL / EffectiveBaudLocked();
}

void Bus::ScheduleLocked(const std::string& bytes, long long start, long long length, int whole) {
    // In-process the lines handed over stay here while they are on the wire, so that the next
    // one waits for them.
    if (inProcess_) {
        // Lines whose due time has passed are no longer on the wire.
        const long long now = ReplyNow();
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [now](const Pending& p) { return p.due <= now; }),
                       pending_.end());
    }
    // One line at a time on the wire: a reply held back does not hold the line before it
    // begins, and one that would run into another waits until that one is through.
    for (const Pending& other : pending_)
        if (start < other.due && start + length > other.start) start = other.due;
    // Here start lies past each line it overlapped. Example: a reply wanting 1000..1500 while
    // another line holds 1200..1800 starts at 1800.
    Pending p;
    p.bytes = bytes;
    p.start = start;
    p.due = start + length;
    // Whole lines and zero-length lines go out entirely at due. Otherwise the first byte is due
    // one character after start.
    p.first = whole || length == 0 ? p.due : start + WireUsLocked(1);
    p.firstWritten = 0;
    pending_.push_back(p);
    // A stable sort keeps lines with the same start in the order they were queued.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.start < b.start; });
    // In process, the sink gets each line as it is scheduled, with its start, length and tag.
    if (inProcess_ && sink_) sink_(bytes, start, length, whole, heardTag_);
}

void Bus::QueueReplyLocked(const std::string& bytes, long long delayUs, size_t requestBytes) {
    // On the line the module hears the request's last bit only after its bits, counted from
    // when its bytes came in, not from when this bus got round to answering them.
    long long start = (wireTime_ ? rxTime_ : ReplyNow()) + delayUs + WireUsLocked(requestBytes);
    // Example: "$01M\r" is 5 bytes, which at 9600 baud and 10 bits is 5208 us. With rxTime_ 0 and
    // a 3000 us turnaround, the reply starts at 8208. Marker bytes are not counted in the length.
    ScheduleLocked(bytes, start, WireUsLocked(LineChars(bytes)), 0);
}

void Bus::QueueStrayLocked(const std::string& bytes, int delayMs) {
    // Its bits were on the line before: it arrives whole at its time.
    long long due = (wireTime_ ? rxTime_ : ReplyNow()) + delayMs * 1000LL;
    // The stray line ends at rxTime_ plus its delay, and its start is moved back by its wire time.
    long long length = WireUsLocked(LineChars(bytes));
    ScheduleLocked(bytes, due - length, length, 1);
}

int Bus::WritePendingLocked(const std::string& b) {
    size_t off = 0;
    // Partial writes continue from where they stopped. bytesWritten_ counts only bytes the master
    // took.
    while (off < b.size()) {
        ssize_t w = write(master_, b.data() + off, b.size() - off);
        if (w > 0) {
            off += static_cast<size_t>(w);
            bytesWritten_ += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        return 0; // the driver does not read and the line is full: the rest is lost
    }
    return 1;
}

int Bus::WriteDueLocked() {
    // Returns how many lines were written whole. Nothing is written in process.
    if (inProcess_) return 0; // the sink has every line as it is scheduled
    if (!plugged_) {
        pending_.clear();
        return 0;
    }
    long long now = ReplyNow();
    size_t done = 0;
    // In order, a line whole before the next begins: lines on one wire never mix.
    while (done < pending_.size()) {
        Pending& p = pending_[done];
        if (!p.firstWritten) {
            // The first byte is not yet due, and later lines wait behind this one.
            if (p.first > now) break;
            // The first byte goes out at its time and the rest only at due, so the driver sees the
            // line begin as it would on a real wire. A one-byte line goes out whole at due.
            if (p.due > now && p.bytes.size() > 1) {
                WritePendingLocked(p.bytes.substr(0, 1));
                p.firstWritten = 1;
                break;
            }
        }
        if (p.due > now) break;
        // After an early first byte, only the remaining bytes are written.
        WritePendingLocked(p.firstWritten ? p.bytes.substr(1) : p.bytes);
        ++done;
    }
    pending_.erase(pending_.begin(), pending_.begin() + done);
    return static_cast<int>(done);
}

void Bus::ServeRequestsLocked() {
    // Runs on the serving thread under its lock, so device changes fall between reads and never
    // inside one.
    if (unplugRequest_) {
        unplugRequest_ = 0;
        ClosePtyLocked();
        replugAt_ = 0;
        ++requestsServed_;
        changed_.notify_all();
    }
    if (replugRequest_) {
        replugRequest_ = 0;
        // A replug on a plugged port counts as served without reopening anything.
        if (!plugged_) OpenPtyLocked(nullptr);
        replugAt_ = 0;
        ++requestsServed_;
        changed_.notify_all();
    }
    // This is the timed replug set up by an Unplug fault.
    if (replugAt_ && Clock::now() >= replugDue_) {
        replugAt_ = 0;
        if (!plugged_) OpenPtyLocked(nullptr);
        changed_.notify_all();
    }
}

// Hands a request to the thread that serves and waits two seconds at most
// for it to be taken; 1 when it was, 0 when the caller is to do it itself
// (nobody else serves), -1 when it was not taken in time.
int Bus::RequestLocked(std::unique_lock<std::mutex>& lock, int* request) {
    // With no other thread serving, or when the serving thread itself asks, returns 0 so the
    // caller acts directly instead of waiting on itself.
    int other = (running_ || pumping_) && std::this_thread::get_id() != pumpThread_;
    if (!other) return 0;
    unsigned seen = requestsServed_;
    *request = 1;
    Wake();
    // wait_for releases the lock so the serving thread can take the request.
    int taken = changed_.wait_for(lock, std::chrono::seconds(2), [&] {
        // The wait also ends when the server stops.
        return requestsServed_ != seen || (!running_ && !pumping_);
    });
    if (requestsServed_ != seen) return 1;
    *request = 0;
    return taken ? 0 : -1;
}

int Bus::Unplug() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!opened_) return 0;
    int served = RequestLocked(lock, &unplugRequest_);
    if (served < 0) return 0;
    // Served by the serving thread: reports whether the port is now unplugged.
    if (served) return !plugged_;
    ClosePtyLocked();
    replugAt_ = 0;
    return 1;
}

int Bus::Replug() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!opened_) return 0;
    if (plugged_) return 1;
    int served = RequestLocked(lock, &replugRequest_);
    if (served < 0) return 0;
    // Served by the serving thread: reports whether the port is plugged again.
    if (served) return plugged_;
    replugAt_ = 0;
    return OpenPtyLocked(nullptr);
}

int Bus::Plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plugged_;
}

/* ---- background thread ---- */

int Bus::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!opened_) return 0;
    if (running_) return 1;
    // Clears the flags left by an earlier Stop before the new thread reads them.
    stop_ = 0;
    exited_ = 0;
    running_ = 1;
    // The thread calls Pump in turns of at most 200 ms until Stop sets stop_.
    thread_ = std::thread(&Bus::ThreadMain, this);
    return 1;
}

void Bus::ThreadMain() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                // Told while the lock is held, so Stop sees it and then no
                // more of this object is touched.
                exited_ = 1;
                changed_.notify_all();
                return;
            }
        }
        // Pump returns early on activity, and the loop then checks stop_ again.
        Pump(200);
    }
}

void Bus::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_) return;
    stop_ = 1;
    Wake();
    // The thread leaves within one turn of Pump (200 ms); it is waited for
    // ten seconds at most, so a stuck thread fails a test instead of hanging it.
    int gone = changed_.wait_for(lock, std::chrono::seconds(10), [&] { return exited_ != 0; });
    if (!gone) fprintf(stderr, "modsim: the serving thread did not stop; left behind\n");
    // Detached whether it exited or not, so thread_ can be assigned again by the next Start.
    thread_.detach();
    running_ = 0;
    stop_ = 0;
    exited_ = 0;
    // Wakes waiters so a RequestLocked wait sees that no server runs.
    changed_.notify_all();
}

int Bus::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

} // namespace modsim
