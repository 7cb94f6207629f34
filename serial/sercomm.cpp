// COM ports, framing, pacing and the two ways of reading a reply line.
#include "serial/sercomm.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "host/ticks.h"
#include "serial/monitor.h"
#include "serial/ports.h"

#include "resource.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kSource[] = "sercomm";

// Driver-wide port state; slot 0 stays empty.
int portOpen[MAX_COM_PORTS + 1];
HANDLE portHandle[MAX_COM_PORTS + 1];
int firstOpen = 1;

// Communication errors collected by ComHandleRead, one word per port: an
// error on one port says nothing of another's line. Slot 0 holds what a
// handle of no open port brought.
DWORD savedErrors[MAX_COM_PORTS + 1];

// The errors the port reports of the bytes it received: each says that a
// byte came wrong (its parity, its stop bit, a byte lost to an overrun, a
// break), so the line it belongs to is no text the module sent.
const DWORD kLineErrors = CE_RXOVER | CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK;

// Pacing: one for all ports, on the fine clock.
FineTime lastWrite;
int firstWrite = 1;
int delayNoted;

// Links faster than their rate, and replies in a row that came too soon.
int linkFast[MAX_COM_PORTS + 1];
int tooSoonInARow[MAX_COM_PORTS + 1];

// Bytes of a reply line received so far by ReadCom, per port: a line cut
// short on one port is never joined to a reply on another.
char accumulators[MAX_COM_PORTS + 1][COM_REPLY_SIZE];
int accumulatedBytes[MAX_COM_PORTS + 1];
// How many of the accumulated bytes, from the first, may hold a byte the
// port reported as received wrong: every line that ends among them is
// damaged, and so is the one still coming when they reach its end.
int damagedBytes[MAX_COM_PORTS + 1];
// Bytes the port still held when it reported an error, not read since: the
// byte it reported may be among them, and the line they join is damaged.
DWORD damagedAhead[MAX_COM_PORTS + 1];
// A line grew longer than any reply: its bytes up to its carriage return
// are dropped.
int skipping[MAX_COM_PORTS + 1];
// Bytes the port brought, counted from the plug-in's load.
unsigned long bytesHeard[MAX_COM_PORTS + 1];

int ValidPort(int port) {
    return port >= 1 && port <= MAX_COM_PORTS;
}

// The port a handle is open on; 0 for none.
int PortOfHandle(HANDLE handle) {
    for (int port = 1; port <= MAX_COM_PORTS; port++)
        if (portOpen[port] && portHandle[port] == handle) return port;
    return 0;
}

int IsOpen(int port) {
    return ValidPort(port) && portOpen[port];
}

void ShowPortWarning(const char* caption, UINT id, const char* argument, int number) {
    char format[128];
    if (LoadStringA(hInstDriver, id, format, sizeof format) <= 0) format[0] = 0;
    char text[192];
    if (argument) {
        snprintf(text, sizeof text, format, argument);
    } else {
        snprintf(text, sizeof text, format, number);
    }
    ShowWarning(caption ? caption : "", text);
}

// Pause kept between two writes, by family, and its monitor note.
FineTime WritePause(const char** note) {
    if (FAMILY_XX03 || FAMILY_TELV) {
        *note = "Delayed [XX03]";
        return 10 * FINE_PER_MS;
    }
    if (FAMILY_XX01) {
        *note = "Delayed [XX01]";
        return 50 * FINE_PER_MS;
    }
    *note = nullptr;
    return 0;
}

} // namespace

void ApplyComSettings(DCB* dcb, const ComSettings* row) {
    static const DWORD bauds[] = {CBR_1200, CBR_2400, CBR_4800, CBR_9600, CBR_19200, CBR_38400};
    if (row->Baud_Rate >= 0 && row->Baud_Rate <= 5) {
        dcb->BaudRate = bauds[row->Baud_Rate];
    } else {
        ShowInternalError("Unexpected Baud Rate", kSource, __LINE__);
    }
    dcb->ByteSize = static_cast<BYTE>(row->Data_Bits);
    if (row->Stop_Bits == 1) {
        dcb->StopBits = ONESTOPBIT;
    } else if (row->Stop_Bits == 2) {
        dcb->StopBits = TWOSTOPBITS;
    } else {
        ShowInternalError("Unexpected Stop Bit Param", kSource, __LINE__);
    }
    if (row->Parity == 0) {
        dcb->Parity = NOPARITY;
    } else if (row->Parity == 1) {
        dcb->Parity = ODDPARITY;
    } else if (row->Parity == 2) {
        dcb->Parity = EVENPARITY;
    } else {
        ShowInternalError("Unexpected Parity Param", kSource, __LINE__);
    }

    int flow = FlowControl;
    dcb->fOutxCtsFlow = flow == FLOW_HANDSHAKE;
    dcb->fOutxDsrFlow = flow == FLOW_HANDSHAKE;
    dcb->fOutX = flow == FLOW_XONXOFF;
    dcb->fInX = flow == FLOW_XONXOFF;
    if (flow == FLOW_HANDSHAKE) {
        dcb->fDtrControl = DTR_CONTROL_HANDSHAKE;
    } else if (flow == FLOW_DTR || flow == FLOW_DTR_RTS) {
        dcb->fDtrControl = DTR_CONTROL_ENABLE;
    } else {
        dcb->fDtrControl = DTR_CONTROL_DISABLE;
    }
    if (flow == FLOW_HANDSHAKE) {
        dcb->fRtsControl = RTS_CONTROL_HANDSHAKE;
    } else if (flow == FLOW_RTS || flow == FLOW_DTR_RTS) {
        dcb->fRtsControl = RTS_CONTROL_ENABLE;
    } else {
        dcb->fRtsControl = RTS_CONTROL_DISABLE;
    }
    if (flow == FLOW_XONXOFF) {
        dcb->XonChar = 0x11;
        dcb->XoffChar = 0x13;
        // Unsigned: a buffer a worksheet brought may be any number.
        dcb->XonLim = static_cast<WORD>(static_cast<DWORD>(row->RS232_Buffer) * 4096u - 500u);
        dcb->XoffLim = 200;
    } else {
        dcb->XonLim = 10;
        dcb->XoffLim = 10;
    }
}

HANDLE ComHandleOpen(const char* portName, DWORD inQueue, DWORD outQueue) {
    char device[32];
    int n = snprintf(device, sizeof device, "\\\\.\\%s", portName);
    if (n < 0 || n >= static_cast<int>(sizeof device)) return INVALID_HANDLE_VALUE;
    char* colon = strrchr(device, ':');
    if (colon) *colon = 0;
    HANDLE h =
        CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    SetupComm(h, inQueue, outQueue);
    return h;
}

void ComHandleClose(HANDLE handle) {
    CloseHandle(handle);
}

int ComHandleRead(HANDLE handle, char* buffer, int wanted) {
    DWORD& saved = savedErrors[PortOfHandle(handle)];
    if (saved != 0 || wanted <= 0) return 0;
    COMSTAT status;
    memset(&status, 0, sizeof status);
    DWORD errors = 0;
    ClearCommError(handle, &errors, &status);
    saved |= errors;
    if (saved != 0 || status.cbInQue == 0) return 0;
    DWORD want = static_cast<DWORD>(wanted);
    if (status.cbInQue < want) want = status.cbInQue;
    DWORD got = 0;
    if (!ReadFile(handle, buffer, want, &got, nullptr)) return 0;
    return static_cast<int>(got);
}

int ComHandleWrite(HANDLE handle, const char* bytes, int count) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr)) return 0;
    return static_cast<int>(written);
}

void ComHandlePurge(HANDLE handle, int receive) {
    PurgeComm(handle, receive ? PURGE_RXCLEAR : PURGE_TXCLEAR);
}

DWORD ComHandleErrors(HANDLE handle, COMSTAT* status) {
    DWORD errors = 0;
    memset(status, 0, sizeof *status);
    ClearCommError(handle, &errors, status);
    DWORD& saved = savedErrors[PortOfHandle(handle)];
    errors |= saved;
    saved = 0;
    return errors;
}

unsigned LineChecksum(const char* text, int length) {
    unsigned sum = 0;
    for (int i = 0; i < length; i++)
        sum += static_cast<unsigned char>(text[i]);
    return sum & 0xFF;
}

int FramedLength(const char* text, int checksum) {
    return static_cast<int>(strlen(text)) + (checksum ? 3 : 1);
}

int FrameLine(char* line, const char* text, int checksum) {
    int length = static_cast<int>(strlen(text));
    int n;
    if (checksum) {
        n = snprintf(line, COM_LINE_SIZE, "%s%02X\r", text, LineChecksum(text, length));
    } else {
        n = snprintf(line, COM_LINE_SIZE, "%s\r", text);
    }
    if (n < 0 || n >= COM_LINE_SIZE) {
        line[0] = 0;
        return 0;
    }
    return n;
}

int CheckLineChecksum(char* line, int length, int checksum) {
    if (checksum) {
        // A line too short to hold the two digits has no checksum to match.
        if (length < 2) return COM_CHECKSUM;
        // The checksum is two upper-case hexadecimal digits: anything else
        // there is a damaged line, never a sum of 0 that a text summing to 0
        // would match.
        BYTE received = 0;
        const int digits = ParseHexByteAt(line, static_cast<size_t>(length),
                                          static_cast<size_t>(length - 2), &received);
        length -= 2;
        line[length] = 0;
        if (!digits || received != LineChecksum(line, length)) return COM_CHECKSUM;
    }
    // The text ends at its length, not at a NUL inside it: a reply cut there
    // would be read as a shorter, well-formed one.
    if (memchr(line, 0, static_cast<size_t>(length)) != nullptr) line[0] = 0;
    return COM_OK;
}

int ReplyMatches(const char* reply, int result, char expected) {
    if (result == COM_INCOMPLETE) return 1;
    if (result != COM_OK || reply == nullptr) return 0;
    return reply[0] == expected;
}

namespace {

// Opens the port with the settings of its table row; with `quiet` a failure
// is only answered, not shown.
int OpenPort(int port, const char* caption, int quiet) {
    const ComSettings* row = PortTableFind(port);
    if (row == nullptr) {
        if (!quiet) ShowPortWarning(caption, IDS_PORT_NOT_CONFIGURED, nullptr, port);
        return 0;
    }
    if (firstOpen) {
        firstOpen = 0;
        for (int i = 0; i <= MAX_COM_PORTS; i++)
            portOpen[i] = 0;
    }
    if (portOpen[port]) return 1;

    char name[8];
    snprintf(name, sizeof name, "COM%i", port);
    HANDLE h = ComHandleOpen(name, static_cast<DWORD>(row->RS232_Buffer) * 4096, 512);
    portHandle[port] = h;
    if (h == INVALID_HANDLE_VALUE) {
        if (!quiet) ShowPortWarning(caption, IDS_PORT_CONFIG_ERROR, name, 0);
        return 0;
    }
    DCB dcb;
    memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    int ok = GetCommState(h, &dcb) != 0;
    if (ok) {
        ApplyComSettings(&dcb, row);
        ok = SetCommState(h, &dcb) != 0;
    }
    if (!ok) {
        ComHandlePurge(h, 0);
        ComHandlePurge(h, 1);
        ComHandleClose(h);
        if (!quiet) ShowPortWarning(caption, IDS_PORT_CONFIG_ERROR, name, 0);
        return 0;
    }
    portOpen[port] = 1;
    return 1;
}

} // namespace

int OpenCom(int port, const char* caption) {
    int wasOpen = IsOpen(port);
    int opened = OpenPort(port, caption, 0);
    if (opened && !wasOpen) {
        // A port opened anew may lead to another link.
        linkFast[port] = 0;
        tooSoonInARow[port] = 0;
    }
    return opened;
}

int ComLinkFast(int port) {
    return ValidPort(port) && linkFast[port];
}

void ComNoteReplyTime(int port, int tooSoon) {
    if (!ValidPort(port) || linkFast[port]) return;
    if (!tooSoon) {
        tooSoonInARow[port] = 0;
        return;
    }
    if (++tooSoonInARow[port] < 2) return;
    linkFast[port] = 1;
    char note[32];
    snprintf(note, sizeof note, "COM%d faster than rate", port);
    MonitorNote(note);
}

int ReopenCom(int port) {
    if (!ValidPort(port)) return 0;
    CloseCom(port);
    return OpenPort(port, nullptr, 1);
}

// The bytes of a line begun before the port closed go with it: none of them
// is the head of a reply that comes once it is open again.
int CloseCom(int port) {
    if (ValidPort(port)) {
        accumulatedBytes[port] = 0;
        damagedBytes[port] = 0;
        damagedAhead[port] = 0;
        skipping[port] = 0;
        savedErrors[port] = 0;
    }
    if (IsOpen(port)) {
        portOpen[port] = 0;
        ComHandleClose(portHandle[port]);
    }
    return 1;
}

namespace {

// Frames the text, keeps the pause and writes the line. The pause runs from
// the moment the line goes out: the monitor notes it after the write, so
// however long that takes, it neither delays this line nor shortens the pause
// before the next.
int WriteLine(int port, const char* text, int checksum) {
    if (!IsOpen(port) || text == nullptr) return 0;
    char line[COM_LINE_SIZE];
    int length = FrameLine(line, text, checksum);
    if (length == 0) {
        // A command that does not fit its line is refused, never sent cut.
        ShowInternalError("WriteCom: command too long", kSource, __LINE__);
        return 0;
    }
    while (!ComPaceReady())
        Sleep(1);
    ComPaceWritten();
    const int sent = ComHandleWrite(portHandle[port], line, length);
    // The monitor lists what went out on the line: a line the port refused
    // whole never did.
    if (sent > 0 && MonitorIsOn()) {
        MonitorLogLine(port, 1, line);
        OutputDebugStringA(line);
        OutputDebugStringA("\n");
    }
    return sent == length;
}

} // namespace

int WriteCom(int port, const char* text, int checksum) {
    return WriteLine(port, text, checksum);
}

FineTime ComPaceLeft() {
    const char* note;
    FineTime pause = WritePause(&note);
    if (firstWrite || pause == 0) return 0;
    return FineLeft(&lastWrite, pause);
}

int ComPaceReady() {
    if (ComPaceLeft() == 0) return 1;
    const char* note;
    WritePause(&note);
    if (!delayNoted && note && MonitorIsOn()) MonitorNote(note);
    delayNoted = 1;
    return 0;
}

void ComPaceWritten() {
    firstWrite = 0;
    delayNoted = 0;
    lastWrite = FineNow();
}

int ReadCom(int port, char* reply, int maxlen, int checksum) {
    if (!IsOpen(port) || reply == nullptr || maxlen <= 0) return COM_FAILED;
    if (maxlen > COM_REPLY_SIZE) maxlen = COM_REPLY_SIZE;
    HANDLE h = portHandle[port];
    char* accumulator = accumulators[port];
    int& accumulated = accumulatedBytes[port];
    COMSTAT status;
    const DWORD errors = ComHandleErrors(h, &status);
    int overlong = 0;
    int got = 0;
    // A whole line held already is answered first; what the port holds
    // waits behind it. With none held, the accumulator holds only the start
    // of a line, shorter than maxlen, so there is room behind it.
    const int lineHeld = memchr(accumulator, '\r', static_cast<size_t>(accumulated)) != nullptr;
    if (status.cbInQue > 0 && !lineHeld) {
        // What the port holds now comes behind the accumulated bytes. A line
        // that grows longer than any reply is broken: its bytes are dropped
        // up to its end, so neither it nor its tail is taken for a reply.
        char incoming[COM_REPLY_SIZE];
        int lineStart = 0;
        const int room = COM_REPLY_SIZE - accumulated;
        const int wanted =
            status.cbInQue < static_cast<DWORD>(room) ? static_cast<int>(status.cbInQue) : room;
        got = ComHandleRead(h, incoming, wanted);
        bytesHeard[port] += static_cast<unsigned long>(got);
        for (int i = 0; i < got; i++) {
            if (skipping[port]) {
                // The rest of a line too long for any reply, up to its end.
                if (incoming[i] == '\r') skipping[port] = 0;
                continue;
            }
            if (incoming[i] != '\r' && accumulated - lineStart >= maxlen - 1) {
                // Longer than any reply: a broken line, never two. The lines
                // of this read before it came in one stream with it and go
                // with it, as they do with a byte the port reported wrong.
                // A byte reported wrong among those still queued stays
                // counted: it may be in a line behind this one.
                overlong = 1;
                accumulated = 0;
                lineStart = 0;
                damagedBytes[port] = 0;
                skipping[port] = 1;
                continue;
            }
            accumulator[accumulated++] = incoming[i];
            if (incoming[i] == '\r') lineStart = accumulated;
        }
    }
    if (errors & kLineErrors) {
        // A byte the port reported as received wrong lies among those read
        // now, or among those it still holds.
        damagedBytes[port] = accumulated;
        damagedAhead[port] = status.cbInQue - static_cast<DWORD>(got);
    } else if (damagedAhead[port] > 0 && got > 0) {
        damagedBytes[port] = accumulated;
        const DWORD read = static_cast<DWORD>(got);
        damagedAhead[port] -= read < damagedAhead[port] ? read : damagedAhead[port];
    }
    if (overlong) {
        MonitorNote("Line too long");
        reply[0] = 0;
        return COM_DAMAGED;
    }
    // A line may also be whole among the bytes held behind the one before.
    char* cr = static_cast<char*>(memchr(accumulator, '\r', static_cast<size_t>(accumulated)));
    if (cr == nullptr) return COM_INCOMPLETE;

    // The line ends at the carriage return. What came after it stays
    // accumulated: the request engine takes it for a second line and does
    // not trust the first (ComPendingBytes), and the next request drops it.
    int length = static_cast<int>(cr - accumulator);
    memcpy(reply, accumulator, static_cast<size_t>(length));
    reply[length] = 0;
    int rest = accumulated - length - 1;
    memmove(accumulator, cr + 1, static_cast<size_t>(rest));
    accumulated = rest;
    const int damaged = damagedBytes[port] > 0;
    damagedBytes[port] -= length + 1;
    if (damagedBytes[port] < 0) damagedBytes[port] = 0;
    if (MonitorIsOn()) MonitorLogLine(port, 0, reply);
    const int result = CheckLineChecksum(reply, length, checksum);
    if (damaged) {
        MonitorNote("Line error");
        return COM_DAMAGED;
    }
    return result;
}

void ComDiscardReply(int port) {
    if (!ValidPort(port)) return;
    accumulatedBytes[port] = 0;
    damagedBytes[port] = 0;
    damagedAhead[port] = 0;
    skipping[port] = 0;
    if (IsOpen(port)) {
        COMSTAT status;
        // What the port reported of the bytes dropped goes with them.
        ComHandleErrors(portHandle[port], &status);
        bytesHeard[port] += status.cbInQue;
        ComHandlePurge(portHandle[port], 1);
    }
}

unsigned long ComBytesHeard(int port) {
    if (!ValidPort(port)) return 0;
    // Counts what the port holds unread too, so a look sees a line come.
    unsigned long heard = bytesHeard[port];
    if (IsOpen(port)) {
        COMSTAT status;
        memset(&status, 0, sizeof status);
        DWORD errors = 0;
        ClearCommError(portHandle[port], &errors, &status);
        savedErrors[port] |= errors;
        heard += status.cbInQue;
    }
    return heard;
}

int ComPendingBytes(int port) {
    if (!ValidPort(port)) return 0;
    int pending = accumulatedBytes[port];
    if (IsOpen(port)) {
        COMSTAT status;
        // What the port reports of its bytes stays for the read that takes them.
        savedErrors[port] |= ComHandleErrors(portHandle[port], &status);
        pending += static_cast<int>(status.cbInQue);
    }
    return pending;
}

FineTime ComCharTime(int port) {
    static const int bauds[] = {1200, 2400, 4800, 9600, 19200, 38400};
    const ComSettings* row = PortTableFind(port);
    int baud = 38400;
    int bits = 10;
    if (row) {
        if (row->Baud_Rate >= 0 && row->Baud_Rate <= 5) baud = bauds[row->Baud_Rate];
        int data = row->Data_Bits >= 5 && row->Data_Bits <= 8 ? row->Data_Bits : 7;
        int parity = row->Parity == 1 || row->Parity == 2 ? 1 : 0;
        int stop = row->Stop_Bits == 2 ? 2 : 1;
        bits = 1 + data + parity + stop;
    }
    return static_cast<FineTime>(bits) * 1000000LL / baud;
}
