// The scan list, its registrars, and the command and reply of every request
// kind.
#include "serial/scan.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/warnings.h"
#include "host/numbers.h"
#include "serial/engine.h"
#include "serial/replies.h"

#include "resource.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kSource[] = "scan";

// The scan list itself: SCAN_LIST_SIZE entries allocated by ScanListCreate, null before that and
// after ScanListFree.
ScanEntry* scanList;
// Entries in use; ScanListAdd hands out each index below it as a handle.
int scanCount;
// Rises by one each time ScanListCreate allocates a new list; ScanListRun reports it.
int scanRun;

// Command head and a value in the given conversion, with '.' as the point.
int WithValue(char* request, int size, const char* head, const char* conversion, double value) {
    // Formats `value` with `conversion` and appends it to `head`; 0 when the whole request does
    // not fit `size`. With head "#01", "%06.3f" and 5.0 the request is "#01005.000".
    char number[NUMBER_TEXT_SIZE];
    FormatDouble(number, sizeof number, conversion, value);
    int n = snprintf(request, static_cast<size_t>(size), "%s%s", head, number);
    return n > 0 && n < size;
}

// snprintf returns the length it would have written, so n >= size means the text was cut, and n <=
// 0 means an error or nothing written.
int Fits(int n, int size) {
    return n > 0 && n < size;
}

} // namespace

int ScanListCreate() {
    // A list that already exists is kept as it is: its entries, scanCount and scanRun stay
    // unchanged.
    if (scanList) return 1;
    scanList =
        static_cast<ScanEntry*>(NewMemAlloc(SCAN_LIST_SIZE * sizeof(ScanEntry), kSource, __LINE__));
    if (scanList == nullptr) {
        ShowWarningByIds(IDS_ERROR, IDS_NO_MEMORY);
        return 0;
    }
    // A new list starts empty, and the run count and the engine are reset only once the allocation
    // has succeeded.
    scanCount = 0;
    scanRun++;
    ScanEngineReset();
    return 1;
}

int ScanListRun() {
    return scanRun;
}

void ScanListFree() {
    // Nothing to free is not an error. The pointer is cleared so ScanListCreate allocates again;
    // scanCount stays, but ScanListEntry refuses every handle while the list is null.
    if (scanList == nullptr) return;
    NewDoMemFree(scanList, kSource, __LINE__);
    scanList = nullptr;
}

int ScanListExists() {
    return scanList != nullptr;
}

int ScanListCount() {
    return scanCount;
}

ScanEntry* ScanListEntry(ScanHandle handle) {
    // A handle is the index ScanListAdd returned.
    if (scanList == nullptr || handle < 0 || handle >= scanCount) return nullptr;
    return &scanList[handle];
}

ScanHandle ScanListAdd(int kind, int port, int address, int param, void* data, int checksum) {
    if (scanList == nullptr) return -1;
    // A full list stops the experiment, warns the user and registers nothing.
    if (scanCount >= SCAN_LIST_SIZE) {
        StopExperiment();
        ShowWarningByIds(IDS_ERROR, IDS_TOO_MANY_CHANNELS);
        return -1;
    }
    // The entry keeps the caller's `data` pointer, not a copy: the request reads outputs from it
    // and the reply is written into it.
    ScanEntry* e = &scanList[scanCount];
    e->Kind = kind;
    e->Port = port;
    e->Address = address;
    e->Param = param;
    e->Checksum = checksum;
    e->Data = data;
    return scanCount++;
}

// Each registrar fixes one kind. Channel kinds put their channel or counter in Param; the others
// pass -1, so their request names no channel and their forms take none.
ScanHandle ScanAddAiRead(int port, int address, int channel, float* data, int checksum) {
    return ScanListAdd(SCAN_AI_READ, port, address, channel, data, checksum);
}
ScanHandle ScanAddAoWrite(int port, int address, int channel, float* data, int checksum) {
    return ScanListAdd(SCAN_AO_WRITE, port, address, channel, data, checksum);
}
ScanHandle ScanAddExcitationWrite6016(int port, int address, int param, float* data, int checksum) {
    return ScanListAdd(SCAN_EXCITATION_WRITE_6016, port, address, param, data, checksum);
}
ScanHandle ScanAddAoWrite6024(int port, int address, int channel, float* data, int checksum) {
    return ScanListAdd(SCAN_AO_WRITE_6024, port, address, channel, data, checksum);
}
ScanHandle ScanAddCounterRead6080(int port, int address, int counter, float* data, int checksum) {
    return ScanListAdd(SCAN_COUNTER_READ_6080, port, address, counter, data, checksum);
}
ScanHandle ScanAddDiRead(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DI_READ, port, address, -1, data, checksum);
}
ScanHandle ScanAddDoWrite(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DO_WRITE, port, address, -1, data, checksum);
}
ScanHandle ScanAddDiRead6052(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DI_READ_6052, port, address, -1, data, checksum);
}
ScanHandle ScanAddDi16Read(int port, int address, WORD* data, int checksum) {
    return ScanListAdd(SCAN_DI16_READ, port, address, -1, data, checksum);
}
ScanHandle ScanAddDi16Read6041I(int port, int address, WORD* data, int checksum) {
    return ScanListAdd(SCAN_DI16_READ_6041I, port, address, -1, data, checksum);
}
ScanHandle ScanAddDioRead(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DIO_READ, port, address, -1, data, checksum);
}
ScanHandle ScanAddEventRead(int port, int address, short* data, int checksum) {
    return ScanListAdd(SCAN_EVENT_READ, port, address, -1, data, checksum);
}
ScanHandle ScanAddEventRead6014(int port, int address, short* data, int checksum) {
    return ScanListAdd(SCAN_EVENT_READ_6014, port, address, -1, data, checksum);
}
ScanHandle ScanAddEventRead6016(int port, int address, short* data, int checksum) {
    return ScanListAdd(SCAN_EVENT_READ_6016, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo0Write(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DO0_WRITE, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo0Write6016(int port, int address, BYTE* data, int checksum) {
    // Registers the same kind as ScanAddDo0Write.
    return ScanListAdd(SCAN_DO0_WRITE, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo1Write6016(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DO1_WRITE_6016, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo16Write6042O(int port, int address, WORD* data, int checksum) {
    return ScanListAdd(SCAN_DO16_WRITE_6042O, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo16Write(int port, int address, WORD* data, int checksum) {
    return ScanListAdd(SCAN_DO16_WRITE, port, address, -1, data, checksum);
}
ScanHandle ScanAddDo4Write6063(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DO4_WRITE_6063, port, address, -1, data, checksum);
}
ScanHandle ScanAddDoWrite6056(int port, int address, WORD* data, int checksum) {
    return ScanListAdd(SCAN_DO_WRITE_6056, port, address, -1, data, checksum);
}
ScanHandle ScanAddDioRead6058(int port, int address, DWORD* data, int checksum) {
    return ScanListAdd(SCAN_DIO_READ_6058, port, address, -1, data, checksum);
}
ScanHandle ScanAddDoWrite6058(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DO_WRITE_6058, port, address, -1, data, checksum);
}
ScanHandle ScanAddDiRead6080(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DI_READ_6080, port, address, -1, data, checksum);
}
ScanHandle ScanAddDiRead6005I(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DI_READ_6005I, port, address, -1, data, checksum);
}
ScanHandle ScanAddDiRead6024Di(int port, int address, BYTE* data, int checksum) {
    return ScanListAdd(SCAN_DI_READ_6024DI, port, address, -1, data, checksum);
}

int ScanFormatRequest(const ScanEntry* e, char* request, int size) {
    if (e == nullptr || request == nullptr || size <= 0) return 0;
    // On every failure the caller gets either an empty request or a cut one, together with 0.
    request[0] = 0;
    const size_t n = static_cast<size_t>(size);
    // Only the low byte of the address is sent, as two upper-case hexadecimal digits, the same way
    // the reply's "AA" is checked.
    const int a = e->Address & 0xFF;
    const int p = e->Param;
    // An entry without a cell has nothing to send for an output kind.
    BYTE* byte = static_cast<BYTE*>(e->Data);
    WORD* word = static_cast<WORD*>(e->Data);
    float* value = static_cast<float*>(e->Data);
    char head[16];
    switch (e->Kind) {
    case SCAN_AI_READ:
        // Param -1 reads every channel: address 1 gives "#01". Channel 3 gives "#013".
        if (p < 0) return Fits(snprintf(request, n, "#%02X", a), size);
        return Fits(snprintf(request, n, "#%02X%X", a, p), size);
    case SCAN_AO_WRITE:
        if (value == nullptr) return 0;
        // Without a channel the value alone follows the address: 5.0 at address 1 gives
        // "#01005.000".
        if (p < 0) {
            snprintf(head, sizeof head, "#%02X", a);
            return WithValue(request, size, head, "%06.3f", *value);
        }
        // The channel character depends on the family. XX03 and TELV send '0' + channel; the
        // others send 'A' + channel, so channel 1 with 5.0 at address 1 gives "#01B+05.000".
        if (FAMILY_XX03) {
            snprintf(head, sizeof head, "#%02X%c", a, '0' + p);
            return WithValue(request, size, head, "%+07.3f", *value);
        }
        if (FAMILY_TELV) {
            snprintf(head, sizeof head, "#%02X%c", a, '0' + p);
            return WithValue(request, size, head, "%06.3f", *value);
        }
        snprintf(head, sizeof head, "#%02X%c", a, 'A' + p);
        return WithValue(request, size, head, "%+07.3f", *value);
    case SCAN_DI_READ:
    case SCAN_DI_READ_6052:
    case SCAN_DI16_READ:
    case SCAN_DI16_READ_6041I:
    case SCAN_DIO_READ_6058: return Fits(snprintf(request, n, "$%02X6", a), size);
    case SCAN_DO_WRITE:
        if (byte == nullptr) return 0;
        // "00" and then the byte in two hexadecimal digits: 0x0F at address 2 gives "#02000F".
        return Fits(snprintf(request, n, "#%02X00%02X", a, *byte), size);
    case SCAN_DIO_READ:
    case SCAN_DI_READ_6080:
    case SCAN_DI_READ_6005I: return Fits(snprintf(request, n, "@%02XDI", a), size);
    case SCAN_EVENT_READ:
    case SCAN_EVENT_READ_6016:
    case SCAN_EVENT_READ_6014: return Fits(snprintf(request, n, "@%02XRE", a), size);
    case SCAN_COUNTER_READ_6080:
        // The default family appends 'D' and gets the count in ten decimal digits; the others get
        // eight hexadecimal digits (see the two forms in replies.cpp). Only the counter's low four
        // bits are sent.
        if (FAMILY_ND) return Fits(snprintf(request, n, "#%02X%1XD", a, p & 0xF), size);
        return Fits(snprintf(request, n, "#%02X%1X", a, p & 0xF), size);
    case SCAN_DO_WRITE_6056:
        if (word == nullptr) return 0;
        return Fits(snprintf(request, n, "#%02XT%04X", a, *word), size);
    case SCAN_DO_WRITE_6058:
        if (byte == nullptr) return 0;
        // The three bytes are sent in array order, two hexadecimal digits each.
        return Fits(snprintf(request, n, "#%02XT%02X%02X%02X", a, byte[0], byte[1], byte[2]), size);
    case SCAN_DI_READ_6024DI: return Fits(snprintf(request, n, "$%02XI", a), size);
    case SCAN_EXCITATION_WRITE_6016:
        if (value == nullptr) return 0;
        snprintf(head, sizeof head, "$%02X7", a);
        return WithValue(request, size, head, "%+07.3f", *value);
    case SCAN_DO1_WRITE_6016:
        if (byte == nullptr) return 0;
        *byte &= 3;
        return Fits(snprintf(request, n, "@%02XDO1%1X", a, *byte), size);
    case SCAN_DO0_WRITE:
        if (byte == nullptr) return 0;
        *byte &= 3;
        return Fits(snprintf(request, n, "@%02XDO0%1X", a, *byte), size);
    case SCAN_AO_WRITE_6024:
        if (value == nullptr) return 0;
        if (FAMILY_XX01) {
            snprintf(head, sizeof head, "#%02XC%c", a, '0' + p);
        } else {
            snprintf(head, sizeof head, "#%02X%c", a, '0' + p);
        }
        return WithValue(request, size, head, "%+07.3f", *value);
    case SCAN_DO1_WRITE16:
        if (word == nullptr) return 0;
        return Fits(snprintf(request, n, "@%02XDO1%1X", a, *word), size);
    case SCAN_DO16_WRITE_6042O:
    case SCAN_DO16_WRITE:
        if (word == nullptr) return 0;
        // The 16 lines are sent as four hexadecimal digits after the address.
        return Fits(snprintf(request, n, "@%02X%04X", a, *word), size);
    case SCAN_DO4_WRITE_6063:
        if (byte == nullptr) return 0;
        return Fits(snprintf(request, n, "@%02X%1X", a, *byte), size);
    }
    // A kind not listed here builds no request.
    return 0;
}

char ScanExpectedReply(int kind) {
    // A reply's lead character is the first character of its form ('>' or '!'); a kind without a
    // form falls back to '!'.
    const char* form = ReplyForm(kind, 0);
    return form ? form[0] : '!';
}

namespace {

// The byte of the two hexadecimal digits at `at` of a reply of its form.
BYTE Byte(const char* reply, size_t at) {
    // Does no check of its own; it is valid only on a reply that ReplyHasForm has already
    // accepted.
    return static_cast<BYTE>(ParseHexByte(reply + at));
}

// The first reading of an analog reply of its form: the seven characters
// behind the '>', or the five of a reading outside the input's range
// ("+9999", "-0000"), which the next reading's sign or the end follows.
float Reading(const char* reply) {
    // Starts at length 1 because reply[1] is the sign, and stops at seven characters or at the
    // next sign. ">+025.30-001.00" gives "+025.30"; ">+9999+025.30" gives "+9999".
    char number[8];
    size_t length = 1;
    while (length < 7 && reply[1 + length] != 0 && reply[1 + length] != '+' &&
           reply[1 + length] != '-')
        length++;
    memcpy(number, reply + 1, length);
    number[length] = 0;
    return static_cast<float>(ParseNumber(number));
}

// The reply's value into `data` (none: only whether the reply is one). The
// whole reply is checked against its form first; its value is read from
// where the form puts it.
int ParseReply(const ScanEntry* e, const char* reply, void* data) {
    if (e == nullptr || reply == nullptr) return 0;
    // Param < 0 selects the whole-module form for an analog read of every channel ("#AA").
    const char* form = ReplyForm(e->Kind, e->Param < 0);
    if (form == nullptr) {
        ShowInternalError("scan kind", kSource, __LINE__);
        return 0;
    }
    // Param is the channel that the form's 'N' must match; -1 lets only forms without 'N' fit.
    if (!ReplyHasForm(reply, form, e->Address, e->Param)) return 0;
    if (data == nullptr) return 1;
    BYTE* byte = static_cast<BYTE*>(data);
    switch (e->Kind) {
    // A whole-module reply stores only its first reading.
    case SCAN_AI_READ: *static_cast<float*>(data) = Reading(reply); break;
    case SCAN_DI_READ:
    // For "!hhhh[00]" the byte at 3 is the second of the two data bytes; for "!AAhh" it is the
    // only one.
    case SCAN_DI_READ_6005I: byte[0] = Byte(reply, 3); break;
    case SCAN_DI_READ_6052: byte[0] = Byte(reply, 1); break;
    case SCAN_DI16_READ:
    case SCAN_DI16_READ_6041I:
        *static_cast<WORD*>(data) = static_cast<WORD>(Byte(reply, 1) * 256 + Byte(reply, 3));
        break;
    case SCAN_DIO_READ:
        // "!AAdhhhh" holds the mode, then the outputs at 4 and the inputs at 6. The cell takes two
        // bytes, with the inputs first.
        byte[0] = Byte(reply, 6);
        byte[1] = Byte(reply, 4);
        break;
    case SCAN_EVENT_READ:
    case SCAN_EVENT_READ_6016:
    case SCAN_EVENT_READ_6014:
        *static_cast<short*>(data) = static_cast<short>(strtol(reply + 3, nullptr, 10));
        break;
    case SCAN_COUNTER_READ_6080:
        *static_cast<float*>(data) = static_cast<float>(
            FAMILY_ND ? ParsePlain(reply + 1) : static_cast<double>(ParseHex32(reply + 1)));
        break;
    // "!AAhhh00": the two digits at 4 and 5.
    case SCAN_DI_READ_6080: byte[0] = Byte(reply, 4); break;
    case SCAN_DIO_READ_6058:
        *static_cast<DWORD*>(data) =
            static_cast<DWORD>(Byte(reply, 3)) | static_cast<DWORD>(Byte(reply, 5)) << 8 |
            static_cast<DWORD>(Byte(reply, 7)) << 16 | static_cast<DWORD>(Byte(reply, 9)) << 24;
        break;
    // "!AAh": a single hexadecimal digit.
    case SCAN_DI_READ_6024DI: byte[0] = static_cast<BYTE>(HexDigitValue(reply[3])); break;
    default: break; // an acknowledgement: nothing to store
    }
    return 1;
}

} // namespace

int ScanParseReply(const ScanEntry* e, const char* reply) {
    // Stores the value in the entry's own cell. ScanReplyFits below only checks whether the reply
    // has its form.
    return e ? ParseReply(e, reply, e->Data) : 0;
}

int ScanReplyFits(const ScanEntry* e, const char* reply) {
    return ParseReply(e, reply, nullptr);
}
