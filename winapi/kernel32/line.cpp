// In-process lines: a COM port whose far end is a simulated bus in this
// process instead of a device, on the one clock.
//
// A byte the port writes goes on the line once the bytes before it are
// through, one character time each at the port's settings; the far end is
// told of every write with the moment its first character begins, and puts
// its own bytes on the line for the reader, each with the moment it is
// whole at the port. The reader sees a byte once the clock has reached that
// moment: before, it is on the wire and no ClearCommError counts it. A byte
// may carry line errors (a framing or parity error, an overrun, a break),
// which the port reports at the first ClearCommError once the byte is
// queued, as a UART reports a byte received wrong.
//
// The device of a line can go and come back: while it is gone, the port
// cannot be opened and a handle opened before fails every read and write
// until it is closed; the bytes on their way are lost with it.
#include "line.h"

#include "handle.h"
#include "internal.h"
#include "winapi_headless.h"

#include <string.h>

#include <deque>
#include <mutex>
#include <string>

namespace winapi {

namespace {

const int kMaxPort = 16;

struct RxByte {
    unsigned long long at; // whole at the port then
    unsigned char byte;
    DWORD errors; // CE_* bits the port reports once the byte is queued
};

struct Line {
    bool attached = false;
    bool present = true;             // the device is there
    bool failWrites = false;         // writes are refused
    bool open = false;               // a handle has it open
    unsigned generation = 0;         // counts the device's comings: a handle is of one
    unsigned openedOf = 0;           // the generation the open handle belongs to
    unsigned long long txFreeAt = 0; // the last byte written is through then
    DWORD reported = 0;              // errors of queued bytes not yet reported
    std::deque<RxByte> rx;           // in the order of their moments
    WinapiLineEnd end = {};
};

Line g_lines[kMaxPort + 1];

std::mutex& lineLock() {
    static std::mutex m;
    return m;
}

Line* lineOf(int port) {
    if (port < 1 || port > kMaxPort || !g_lines[port].attached) return nullptr;
    return &g_lines[port];
}

// The port's character: start bit, data bits, parity bit, stop bits (one
// and a half counted as two), and its rate; 9600 8N1 without settings.
void characterOf(int port, unsigned* baud, unsigned* bits) {
    DCB dcb;
    if (!commPortSettings(port, &dcb) || dcb.BaudRate == 0) {
        *baud = 9600;
        *bits = 10;
        return;
    }
    *baud = dcb.BaudRate;
    unsigned data = dcb.ByteSize >= 5 && dcb.ByteSize <= 8 ? dcb.ByteSize : 8;
    *bits = 1 + data + (dcb.Parity != NOPARITY ? 1 : 0) + (dcb.StopBits == ONESTOPBIT ? 1 : 2);
}

unsigned long long wireMicroseconds(unsigned long long chars, unsigned baud, unsigned bits) {
    return chars * bits * 1000000ull / baud;
}

// The errors of the bytes that are queued by now join the ones to report.
void noteQueuedErrors(Line& l, unsigned long long now) {
    for (RxByte& b : l.rx) {
        if (b.at > now) break;
        l.reported |= b.errors;
        b.errors = 0;
    }
}

// A handle of a device that went: every call on it fails.
bool gone(const Line& l) {
    return !l.present || l.openedOf != l.generation;
}

} // namespace

bool lineAttached(int port) {
    std::lock_guard<std::mutex> lock(lineLock());
    return lineOf(port) != nullptr;
}

bool lineOpen(int port) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l || !l->present) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    l->open = true;
    l->openedOf = l->generation;
    l->reported = 0;
    return true;
}

void lineClose(int port) {
    std::lock_guard<std::mutex> lock(lineLock());
    if (Line* l = lineOf(port)) l->open = false;
}

BOOL lineRead(int port, void* buf, DWORD n, DWORD* got) {
    *got = 0;
    WinapiLineEnd end;
    std::string taken;
    {
        std::lock_guard<std::mutex> lock(lineLock());
        Line* l = lineOf(port);
        if (!l || gone(*l)) {
            setLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        const unsigned long long now = clockMicroseconds();
        noteQueuedErrors(*l, now);
        unsigned char* p = static_cast<unsigned char*>(buf);
        while (*got < n && !l->rx.empty() && l->rx.front().at <= now) {
            p[(*got)++] = l->rx.front().byte;
            l->rx.pop_front();
        }
        taken.assign(static_cast<const char*>(buf), *got);
        end = l->end;
    }
    if (end.read && !taken.empty())
        end.read(end.user, port, reinterpret_cast<const unsigned char*>(taken.data()),
                 static_cast<unsigned>(taken.size()));
    return TRUE;
}

BOOL lineWrite(int port, const void* buf, DWORD n, DWORD* done) {
    *done = 0;
    WinapiLineEnd end;
    unsigned long long start = 0;
    unsigned baud = 0, bits = 0;
    // The settings first: the port's lock is never taken under the line's.
    characterOf(port, &baud, &bits);
    DWORD refusal = 0;
    {
        std::lock_guard<std::mutex> lock(lineLock());
        Line* l = lineOf(port);
        if (!l) {
            setLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        end = l->end;
        if (gone(*l))
            refusal = ERROR_GEN_FAILURE;
        else if (l->failWrites)
            refusal = ERROR_WRITE_FAULT;
    }
    if (refusal) {
        if (end.refused && n > 0)
            end.refused(end.user, port, static_cast<const unsigned char*>(buf), n);
        setLastError(refusal);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(lineLock());
        Line* l = lineOf(port);
        if (!l) {
            setLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        const unsigned long long now = clockMicroseconds();
        start = l->txFreeAt > now ? l->txFreeAt : now;
        l->txFreeAt = start + wireMicroseconds(n, baud, bits);
        end = l->end;
    }
    *done = n;
    if (end.written && n > 0)
        end.written(end.user, port, static_cast<const unsigned char*>(buf), n, start, baud, bits);
    return TRUE;
}

BOOL lineErrors(int port, DWORD* errors, COMSTAT* stat) {
    unsigned baud, bits;
    characterOf(port, &baud, &bits);
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (errors) *errors = 0;
    if (stat) memset(stat, 0, sizeof(*stat));
    if (!l || gone(*l)) {
        setLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    const unsigned long long now = clockMicroseconds();
    noteQueuedErrors(*l, now);
    if (errors) *errors = l->reported;
    l->reported = 0;
    if (stat) {
        DWORD queued = 0;
        for (const RxByte& b : l->rx) {
            if (b.at > now) break;
            queued++;
        }
        stat->cbInQue = queued;
        if (l->txFreeAt > now) {
            // The characters not yet through, a begun one counted.
            const unsigned long long bitTimes = (l->txFreeAt - now) * baud;
            const unsigned long long perChar = bits * 1000000ull;
            stat->cbOutQue = static_cast<DWORD>((bitTimes + perChar - 1) / perChar);
        }
    }
    return TRUE;
}

BOOL linePurge(int port, DWORD flags) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l || gone(*l)) {
        setLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // What is queued goes; what is still on the wire comes after. The
    // errors of the bytes dropped are reported still.
    if (flags & PURGE_RXCLEAR) {
        const unsigned long long now = clockMicroseconds();
        noteQueuedErrors(*l, now);
        while (!l->rx.empty() && l->rx.front().at <= now)
            l->rx.pop_front();
    }
    return TRUE;
}

} // namespace winapi

using namespace winapi;

extern "C" int WinapiLineAttach(int port, const WinapiLineEnd* end) {
    if (port < 1 || port > kMaxPort) return 0;
    std::lock_guard<std::mutex> lock(lineLock());
    Line& l = g_lines[port];
    const bool open = l.open;
    l = Line();
    l.attached = true;
    l.open = open;
    if (end) l.end = *end;
    return 1;
}

extern "C" void WinapiLineDetachAll(void) {
    std::lock_guard<std::mutex> lock(lineLock());
    for (Line& l : g_lines) {
        const bool open = l.open;
        l = Line();
        l.open = open;
    }
}

extern "C" int WinapiLinePut(int port, unsigned char byte, unsigned long long atUs, DWORD errors) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l || !l->present) return 0;
    // In the order of their moments; among equal ones in the order given.
    auto at = l->rx.end();
    while (at != l->rx.begin() && (at - 1)->at > atUs)
        --at;
    l->rx.insert(at, RxByte{atUs, byte, errors});
    return 1;
}

extern "C" int WinapiLineSetPresent(int port, int present) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l) return 0;
    if (!present && l->present) {
        l->present = false;
        l->rx.clear();
        l->reported = 0;
    } else if (present && !l->present) {
        l->present = true;
        l->generation++;
        l->txFreeAt = 0;
    }
    return 1;
}

extern "C" int WinapiLineFailWrites(int port, int fail) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l) return 0;
    l->failWrites = fail != 0;
    return 1;
}

extern "C" int WinapiLineQueued(int port) {
    std::lock_guard<std::mutex> lock(lineLock());
    Line* l = lineOf(port);
    if (!l) return -1;
    const unsigned long long now = clockMicroseconds();
    int queued = 0;
    for (const RxByte& b : l->rx) {
        if (b.at > now) break;
        queued++;
    }
    return queued;
}
