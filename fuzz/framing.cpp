// Fuzz target: the line framing and the checksum, through the real port code.
//
// An input is a header of two bytes and the bytes a module sends:
//   0   bit 0: the module uses checksums; bit 1: the RS-232 monitor is on
//   1   the reader's maxlen: the byte mod 130, plus 1
//   2.. pieces: a length byte (low seven bits), then that many bytes, which
//       come in on COM1 (a pseudo-terminal) together; after each piece the
//       reader is called until it has no line to give
//
// Each call of ReadCom is held against what a reader of the line must give:
// a line once its carriage return is in, the bytes behind it kept for the
// next; with checksums the two upper-case hexadecimal digits before the
// carriage return cut off and matched against the sum of the text; a text
// that holds a NUL comes back empty; more than maxlen bytes (or than the
// reader's own buffer) held at once fails the read and drops what was held.
// The reply buffer is exactly maxlen bytes long, so a write past it is a
// finding. The bytes after the header, up to a NUL, are framed as a command
// too: text, checksum digits, carriage return, and read back.
#include "fuzz/bound.h"
#include "fuzz/support.h"

#include "hostsim/hostsim.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/sercomm.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kPort = 1;
int master = -1;
int slave = -1; // our own descriptor on the port's device: its input queue

void OpenPort() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        fuzz::Broken("no pseudo-terminal");
    const char* name = ptsname(master);
    if (name == nullptr) fuzz::Broken("no pseudo-terminal name");
    slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t;
    if (slave < 0 || tcgetattr(slave, &t) != 0) fuzz::Broken("cannot open the pseudo-terminal");
    cfmakeraw(&t);
    if (tcsetattr(slave, TCSANOW, &t) != 0) fuzz::Broken("cannot make the line raw");
    const std::string link = fuzz::ScratchDir() + "/com1";
    if (symlink(name, link.c_str()) != 0) fuzz::Broken("cannot link " + link);
    ComSettings row;
    memset(&row, 0, sizeof row);
    row.Port_Number = kPort;
    row.Baud_Rate = 3;
    row.Data_Bits = 8;
    row.Stop_Bits = 1;
    row.Parity = 0;
    row.RS232_Buffer = 1;
    if (PortTableMerge(&row) != 1 || OpenCom(kPort, "fuzz") != 1)
        fuzz::Broken("COM1 does not open");
}

int Queued() {
    int queued = 0;
    if (ioctl(slave, FIONREAD, &queued) != 0) fuzz::Broken("FIONREAD");
    return queued;
}

double Seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The bytes come in on the port: returns once the port's queue holds
// `total` bytes.
void Send(const std::string& bytes, int total) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fuzz::Broken("cannot write to the pseudo-terminal");
        done += static_cast<size_t>(n);
    }
    const double limit = Seconds() + 10.0;
    while (Queued() < total) {
        if (Seconds() > limit) fuzz::Broken("the pseudo-terminal does not deliver");
        sched_yield();
    }
}

const char* ResultName(int result) {
    switch (result) {
    case COM_OK: return "COM_OK";
    case COM_INCOMPLETE: return "COM_INCOMPLETE";
    case COM_TIMEOUT: return "COM_TIMEOUT";
    case COM_CHECKSUM: return "COM_CHECKSUM";
    case COM_FAILED: return "COM_FAILED";
    }
    return "?";
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

unsigned Sum(const std::string& text) {
    unsigned sum = 0;
    for (unsigned char c : text)
        sum += c;
    return sum & 0xFF;
}

std::string TwoDigits(unsigned sum) {
    const char hex[] = "0123456789ABCDEF";
    return std::string(1, hex[(sum >> 4) & 15]) + hex[sum & 15];
}

// What a line (without its carriage return) gives: its result and text.
int Judge(const std::string& line, int checksum, std::string* text) {
    *text = line;
    if (checksum) {
        if (line.size() < 2) return COM_CHECKSUM;
        const std::string digits = line.substr(line.size() - 2);
        *text = line.substr(0, line.size() - 2);
        if (!IsHex(digits[0]) || !IsHex(digits[1]) || digits != TwoDigits(Sum(*text)))
            return COM_CHECKSUM;
    }
    if (text->find('\0') != std::string::npos) text->clear();
    return COM_OK;
}

// The bytes on the line as a reader must take them: those the port holds,
// and those the reader holds of a line begun.
struct Line {
    std::string queued, held;
    size_t limit; // what the reader can hold: maxlen, and its own buffer
    int checksum;

    int Read(std::string* text) {
        if (!queued.empty()) {
            if (held.size() + queued.size() > limit) {
                held.clear();
                return COM_FAILED;
            }
            held += queued;
            queued.clear();
        }
        const size_t cr = held.find('\r');
        if (cr == std::string::npos) return COM_INCOMPLETE;
        const std::string line = held.substr(0, cr);
        held.erase(0, cr + 1);
        return Judge(line, checksum, text);
    }
};

void CheckFraming(const std::string& text, int checksum) {
    const std::string what = "the command " + fuzz::Escaped(text);
    if (LineChecksum(text.c_str(), static_cast<int>(text.size())) != Sum(text))
        fuzz::Broken("the sum of " + what);
    const std::string want = text + (checksum ? TwoDigits(Sum(text)) : "") + "\r";
    if (FramedLength(text.c_str(), checksum) != static_cast<int>(want.size()))
        fuzz::Broken("the framed length of " + what);
    char line[COM_LINE_SIZE];
    memset(line, 0x55, sizeof line);
    const int n = FrameLine(line, text.c_str(), checksum);
    if (want.size() >= COM_LINE_SIZE) {
        // A line that does not fit is never sent cut.
        if (n != 0 || line[0] != 0) fuzz::Broken("a line too long was framed: " + what);
        return;
    }
    if (n != static_cast<int>(want.size()) || memcmp(line, want.c_str(), want.size() + 1) != 0)
        fuzz::Broken("framed as " + fuzz::Escaped(std::string(line, strnlen(line, sizeof line))) +
                     ": " + what);
    // And read back as a reply.
    line[n - 1] = 0;
    if (CheckLineChecksum(line, n - 1, checksum) != COM_OK || text != line)
        fuzz::Broken("a framed line does not read back: " + what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::BindPluginSources();
    OpenPort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int checksum = data[0] & 1;
    const int monitor = (data[0] & 2) != 0;
    const int maxlen = 1 + data[1] % 130;
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const std::string command(rest, strnlen(rest, std::min<size_t>(size - 2, 40)));
    CheckFraming(command, checksum);

    ComDiscardReply(kPort);
    if (Queued() != 0) fuzz::Broken("the port's queue is not emptied");
    if (monitor) MonitorStart();
    Line line;
    line.limit = std::min(maxlen, COM_REPLY_SIZE);
    line.checksum = checksum;
    std::vector<char> reply(static_cast<size_t>(maxlen));
    std::string stream; // for the report
    for (size_t at = 2; at < size;) {
        const size_t n = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const std::string piece(reinterpret_cast<const char*>(data + at + 1), n);
        at += 1 + n;
        if (line.queued.size() + n > 3000) break; // the pseudo-terminal's room
        stream += piece + "|";
        line.queued += piece;
        Send(piece, static_cast<int>(line.queued.size()));
        for (int call = 0;; call++) {
            if (call > 1000) fuzz::Broken("the reader never runs out of lines");
            std::string want;
            const int expected = line.Read(&want);
            memset(reply.data(), 0x55, reply.size());
            const int result = ReadCom(kPort, reply.data(), maxlen, checksum);
            const std::string what = std::string(" (checksum ") + (checksum ? "on" : "off") +
                                     ", maxlen " + std::to_string(maxlen) + ", pieces " +
                                     fuzz::Escaped(stream) + ")";
            if (result != expected)
                fuzz::Broken(std::string("ReadCom answered ") + ResultName(result) + ", not " +
                             ResultName(expected) + what);
            if (result == COM_OK &&
                std::string(reply.data(), strnlen(reply.data(), reply.size())) != want)
                fuzz::Broken("the reply " + fuzz::Escaped(reply.data()) + " is not " +
                             fuzz::Escaped(want) + what);
            if (result != COM_OK && result != COM_CHECKSUM) break;
        }
    }
    hostsim::ForgetWarnings();
    if (monitor) {
        char text[128];
        for (int i = 0; MonitorFormatEntry(i, i & 1, text, sizeof text); i++) {
        }
        MonitorStop();
    }
    return 0;
}
