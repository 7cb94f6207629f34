// Fuzz target: the line framing and the checksum, through the real port code.
//
// An input is a header of two bytes and the bytes a module sends:
//   0   bit 0: the module uses checksums; bit 1: the RS-232 monitor is on
//   1   the reader's maxlen: the byte mod 130, plus 1
//   2.. pieces: a length byte (low seven bits), then that many bytes, which
//       come in on COM1 (a pseudo-terminal) together; after each piece the
//       reader is called until it has no line to give
//
// The bytes a module sends may carry the marks of a port that reports a
// byte received wrong: \377 \0 and the byte, \377 \0 \0 for a break,
// \377 \377 for a true \377. The target reads the stream as the port must
// deliver it, each byte with whether it was reported, and splits it into
// lines at their carriage returns. Each call of ReadCom is held against it:
// - a line is given once its carriage return is in, in the order of the
//   stream, once at most; with checksums the two upper-case hexadecimal
//   digits before the carriage return are cut off and matched against the
//   sum of the text; a text that holds a NUL comes back empty;
// - a line given as good holds no byte the port reported, is shorter than
//   maxlen and has a good checksum;
// - while the stream holds no reported byte and no line of maxlen characters
//   or more, every line is given, each in turn, and nothing is broken.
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
    case COM_DAMAGED: return "COM_DAMAGED";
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

// The stream as the port must deliver it, in lines.
struct Stream {
    struct Line {
        std::string bytes; // without the carriage return
        bool reported = false;
    };
    std::vector<Line> lines; // the last one still coming
    int mark = 0;            // of a mark being read: 1 after \377, 2 after \377 \0
    bool clean = true;       // no byte reported, no line of maxlen characters yet
    size_t maxlen = 0;
    size_t given = 0; // the lines given (or passed over), from the first

    Stream() { lines.emplace_back(); }

    void Byte(char c, bool reported) {
        Line& line = lines.back();
        if (reported) clean = false;
        if (c == '\r') {
            line.reported = line.reported || reported;
            lines.emplace_back();
            return;
        }
        line.bytes += c;
        line.reported = line.reported || reported;
        if (line.bytes.size() >= maxlen) clean = false;
    }

    void Raw(const std::string& bytes) {
        for (char c : bytes) {
            if (mark == 2) {
                Byte(c, true);
                mark = 0;
            } else if (mark == 1) {
                mark = 0;
                if (c == 0) {
                    mark = 2;
                } else {
                    Byte('\377', false);
                    if (c != '\377') Byte(c, false);
                }
            } else if (c == '\377') {
                mark = 1;
            } else {
                Byte(c, false);
            }
        }
    }

    size_t Whole() const { return lines.size() - 1; }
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
    Stream line;
    line.maxlen = static_cast<size_t>(std::min(maxlen, COM_REPLY_SIZE));
    std::vector<char> reply(static_cast<size_t>(maxlen));
    std::string stream; // for the report
    size_t sent = 0;
    for (size_t at = 2; at < size;) {
        const size_t n = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const std::string piece(reinterpret_cast<const char*>(data + at + 1), n);
        at += 1 + n;
        if (sent + n > 3000) break; // the pseudo-terminal's room
        sent += n;
        stream += piece + "|";
        line.Raw(piece);
        Send(piece, static_cast<int>(n));
        for (int call = 0;; call++) {
            if (call > 1000) fuzz::Broken("the reader never runs out of lines");
            const bool clean = line.clean;
            memset(reply.data(), 0x55, reply.size());
            const int result = ReadCom(kPort, reply.data(), maxlen, checksum);
            const std::string got(reply.data(), strnlen(reply.data(), reply.size()));
            const std::string what = std::string(" (checksum ") + (checksum ? "on" : "off") +
                                     ", maxlen " + std::to_string(maxlen) + ", pieces " +
                                     fuzz::Escaped(stream) + ")";
            if (result == COM_INCOMPLETE) {
                if (clean && line.given < line.Whole())
                    fuzz::Broken("ReadCom held back the line " +
                                 fuzz::Escaped(line.lines[line.given].bytes) + what);
                break;
            }
            if (result == COM_DAMAGED) {
                if (clean) fuzz::Broken("ReadCom answered COM_DAMAGED on a clean line" + what);
                continue;
            }
            if (result != COM_OK && result != COM_CHECKSUM)
                fuzz::Broken(std::string("ReadCom answered ") + ResultName(result) + what);
            // The line given: on a clean stream the next; else the next of the
            // stream that reads so, any before it passed over.
            size_t i = line.given;
            for (; i < line.Whole(); i++) {
                const Stream::Line& l = line.lines[i];
                std::string text;
                if (l.reported || l.bytes.size() >= line.maxlen) continue;
                if (Judge(l.bytes, checksum, &text) == result && (result != COM_OK || text == got))
                    break;
                if (clean) break;
            }
            if (i >= line.Whole() || (clean && i != line.given)) {
                std::string want = "no line";
                if (line.given < line.Whole()) {
                    const Stream::Line& next = line.lines[line.given];
                    std::string text;
                    const int verdict = Judge(next.bytes, checksum, &text);
                    want = std::string(ResultName(verdict)) + " " + fuzz::Escaped(text) +
                           (next.reported ? " with a byte reported wrong" : "");
                }
                fuzz::Broken(std::string("ReadCom answered ") + ResultName(result) + " " +
                             fuzz::Escaped(got) + ", no line of the stream reads so" +
                             (clean ? " in turn" : "") + "; the next is " + want + what);
            }
            line.given = i + 1;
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
