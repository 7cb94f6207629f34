// The form of every reply the driver reads, and its check.
#include "serial/replies.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "serial/scan.h"
#include "serial/sercomm.h"

#include <stdio.h>
#include <string.h>

namespace {

// When a row holds: the first row of a kind that holds gives its form.
enum {
    ALWAYS,
    WHOLE_MODULE,      // the read of every channel of an analog module
    DEFAULT_FAMILY,    // the plug-in serves the default family
    IN_FAMILY_XX01,    // the plug-in serves the family "XX01"
    FOUR_DIGIT_WIDTHS, // the family's counter modules give their widths in four digits
};

struct ReplyFormRow {
    int kind;
    int when;
    const char* form;
};

// Every field a module sends at a fixed width has that width in its form, so
// a reply with a character lost on the line (cut short, or one dropped from
// its middle) is refused, never read as a smaller number or another
// setting: without checksums nothing else tells it. Where a form has a part
// that a reply may leave out, the comment beside it says why no cut or
// dropped character of a real reply fits it.
// clang-format off
const ReplyFormRow kForms[] = {
    // The periodic requests.
    //
    // A reading in engineering units is a sign and six characters, the
    // decimal point where the range's format puts it whatever the value
    // ("+025.30", "-1.2345", "+0025.3"): every range of every analog input
    // module the starts leave or set has this width. A thermocouple or RTD
    // input outside its range reads "+9999" above it (an open sensor among
    // them) and "-0000" below it; no other four-digit reading is taken,
    // since "+1370" is what a cut "+1370.0" leaves. One character short, or
    // with one dropped, a reading has five characters behind its sign and is
    // none of these. A reading cut by two, "-0000.5" to "-0000", cannot be
    // told from one under the range short of checksums. The read of every
    // channel takes as many readings as the module sends: a reading with a
    // character lost among them leaves six characters before the next sign.
    {SCAN_AI_READ,               WHOLE_MODULE,   ">{(snnnnnn|+9999|-0000)}"}, // "#AA": every channel
    {SCAN_AI_READ,               ALWAYS,         ">(snnnnnn|+9999|-0000)"},   // "#AAN"
    {SCAN_AO_WRITE,              ALWAYS,         ">"},
    // A digital image is four data characters, which modules send with or
    // without two zeros behind them ("!0F0000", "!1234"): the zeros come
    // both or neither, so an image one character short is neither form.
    {SCAN_DI_READ,               ALWAYS,         "!hhhh[00]"},           // "$AA6": outputs, inputs
    {SCAN_DO_WRITE,              ALWAYS,         ">"},
    {SCAN_DI_READ_6052,          ALWAYS,         "!hhhh[00]"},           // "$AA6": inputs first
    {SCAN_DI16_READ,             ALWAYS,         "!hhhh[00]"},           // "$AA6": lines 15-8, 7-0
    {SCAN_DIO_READ,              ALWAYS,         "!AAdhhhh"},            // "@AADI": mode, DO, DI
    // An event count is always five digits, 00000 to 65535.
    {SCAN_EVENT_READ,            ALWAYS,         "!AAddddd<65535>"},     // "@AARE"
    // A count is 32 bits: always ten decimal digits, up to 4294967295, or
    // eight hexadecimal ones.
    {SCAN_COUNTER_READ_6080,     DEFAULT_FAMILY, ">dddddddddd<4294967295>"}, // "#AAND"
    {SCAN_COUNTER_READ_6080,     ALWAYS,         ">hhhhhhhh"},           // "#AAN"
    {SCAN_DI_READ_6080,          ALWAYS,         "!AAhhh00"},            // "@AADI": alarms, outputs
    {SCAN_DO_WRITE_6056,         ALWAYS,         ">"},
    // The 28-line module names no address: its port flags stand where
    // others have it.
    {SCAN_DIO_READ_6058,         ALWAYS,         "!hhhhhhhhhh"},         // "$AA6": flags, low byte first
    {SCAN_DO_WRITE_6058,         ALWAYS,         ">"},
    {SCAN_DI_READ_6024DI,        ALWAYS,         "!AAh"},                // "$AAI"
    {SCAN_EXCITATION_WRITE_6016, ALWAYS,         "!AA"},
    {SCAN_DO1_WRITE_6016,        ALWAYS,         "!AA"},
    {SCAN_DO0_WRITE,             ALWAYS,         "!AA"},
    {SCAN_EVENT_READ_6016,       ALWAYS,         "!AAddddd<65535>"},     // "@AARE"
    {SCAN_AO_WRITE_6024,         IN_FAMILY_XX01, "!AA"},                 // "#AACN(data)"
    {SCAN_AO_WRITE_6024,         ALWAYS,         ">"},                   // "#AAN(data)"
    {SCAN_DO1_WRITE16,           ALWAYS,         "!AA"},
    {SCAN_EVENT_READ_6014,       ALWAYS,         "!AAddddd<65535>"},     // "@AARE"
    {SCAN_DI16_READ_6041I,       ALWAYS,         "!hhhh[00]"},           // "$AA6": lines 15-8, 7-0
    {SCAN_DO16_WRITE_6042O,      ALWAYS,         ">"},
    {SCAN_DO16_WRITE,            ALWAYS,         ">"},
    {SCAN_DO4_WRITE_6063,        ALWAYS,         ">"},
    {SCAN_DI_READ_6005I,         ALWAYS,         "!AAhh"},               // "@AADI": the outputs
    // What the starts read. A channel type names the channel asked. A
    // counter's input type and gate mode are one digit; its minimum signal
    // widths five digits, four in the families whose counters are written
    // and answer so; a preset or an alarm limit eight hexadecimal digits.
    {REPLY_CONFIGURATION,        ALWAYS,         "!AAhhhhhh"},           // type, baud, format
    {REPLY_CHANNEL_TYPE,         ALWAYS,         "!AACNRhh"},            // channel, type code
    {REPLY_CHANNEL_ENABLE,       ALWAYS,         "!AAhh"},
    {REPLY_OUTPUT_TYPE,          ALWAYS,         "!AAdh"},               // '0' + range, slew rate
    {REPLY_COUNTER_SETTING,      ALWAYS,         "!AAh"},
    {REPLY_COUNTER_FILTER,       ALWAYS,         "!AAd"},
    {REPLY_COUNTER_WIDTH,        FOUR_DIGIT_WIDTHS, "!AAdddd"},
    {REPLY_COUNTER_WIDTH,        ALWAYS,         "!AAddddd"},
    {REPLY_COUNTER_TRIGGER,      ALWAYS,         "!AAdd"},
    {REPLY_COUNTER_VALUE,        ALWAYS,         "!AAhhhhhhhh"},
    // Acknowledgements: of a setting, of an output written, and the refusal
    // of a command the module does not take.
    {REPLY_ACK,                  ALWAYS,         "!AA"},
    {REPLY_ACK_OUTPUT,           ALWAYS,         ">"},
    {REPLY_REFUSED,              ALWAYS,         "?AA"},
    // A module's name is free in length: its model number, four or five
    // digits, often with letters behind it ("7018", "87017", "7011D",
    // "8017SC"), or any name of printable characters the user gave it
    // ("TANK1", "7017-1"). The firmware is free in length too, two printable
    // characters or more. No form tells one of these with a character lost
    // from another real one: what they decide is taken only from two replies
    // that agree (ReplyFreeLength). An alarm limit is a sign and six
    // characters, as a reading: a limit cut short is no limit, never a
    // rounder one.
    {REPLY_MODEL,                ALWAYS,         "!AAp[{p}]"},
    {REPLY_FIRMWARE,             ALWAYS,         "!AAcc[{c}]"},
    {REPLY_ALARM_LIMIT,          ALWAYS,         "!AAsnnnnnn"},
};
// clang-format on

int Holds(int when, int wholeModule) {
    switch (when) {
    case WHOLE_MODULE: return wholeModule;
    case DEFAULT_FAMILY: return FAMILY_ND;
    case IN_FAMILY_XX01: return FAMILY_XX01;
    case FOUR_DIGIT_WIDTHS: return CounterWidthDigits() == 4;
    default: return 1;
    }
}

int IsPoint(char c) {
    return c == '.' || c == ',' || c == HostDecimalSeparator();
}

// One character of the reply against one element of the form; `points`
// counts the decimal points of the number the character belongs to.
int Fits(char c, char element, int* points) {
    switch (element) {
    case 'h': return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    case 'd': return c >= '0' && c <= '9';
    case 'c': return c > ' ' && c < 0x7F;
    case 'p': return c >= ' ' && c < 0x7F;
    case 's':
        if (c != '+' && c != '-') return 0;
        *points = 0;
        return 1;
    case 'n':
        if (c >= '0' && c <= '9') return 1;
        if (!IsPoint(c) || *points > 0) return 0;
        *points = 1;
        return 1;
    default:
        if (c != element) return 0;
        *points = 0;
        return 1;
    }
}

// Whether the number the run of 'd' right before `bound` in the form (which
// begins at `form`) took, the reply's characters right before `at`, is no
// greater than the decimal number from `from` to `to`.
int WithinBound(const char* form, const char* bound, const char* at, const char* from,
                const char* to) {
    int digits = 0;
    for (const char* f = bound; f > form && f[-1] == 'd'; f--)
        digits++;
    unsigned long long value = 0;
    for (int i = digits; i > 0; i--)
        value = value * 10 + static_cast<unsigned>(at[-i] - '0');
    unsigned long long largest = 0;
    for (const char* b = from; b < to; b++) {
        if (*b < '0' || *b > '9') return 0;
        largest = largest * 10 + static_cast<unsigned>(*b - '0');
    }
    return value <= largest;
}

// What a reply names of its request: the module's address as two digits,
// and the channel as one (0 when the request named none).
struct Named {
    char address[3];
    char channel;
};

// The character that closes the group opened at `open`, or at the first
// '|' of its own level when `bar`; null when the form has none before `end`.
const char* Closing(const char* open, const char* end, int bar) {
    int depth = 0;
    for (const char* f = open + 1; f < end; f++) {
        if (*f == '[' || *f == '{' || *f == '(') {
            depth++;
        } else if (*f == ']' || *f == '}' || *f == ')') {
            if (depth == 0) return f;
            depth--;
        } else if (*f == '|' && bar && depth == 0) {
            return f;
        }
    }
    return nullptr;
}

// The reply from *at on against the form from `form` to `end`; on success
// *at stands behind what the form took.
int Match(const char** at, const char* form, const char* end, const Named* named, int* points) {
    const char* r = *at;
    for (const char* f = form; f < end;) {
        if (f[0] == 'A' && f + 1 < end && f[1] == 'A') {
            if (r[0] != named->address[0] || r[1] != named->address[1]) return 0;
            r += 2;
            f += 2;
            *points = 0;
        } else if (f[0] == 'N') {
            if (named->channel == 0 || r[0] != named->channel) return 0;
            r++;
            f++;
            *points = 0;
        } else if (f[0] == '[') {
            // What the brackets hold, whole or not at all.
            const char* close = Closing(f, end, 0);
            if (close == nullptr) return 0;
            const char* taken = r;
            int p = *points;
            if (Match(&taken, f + 1, close, named, &p)) {
                r = taken;
                *points = p;
            }
            f = close + 1;
        } else if (f[0] == '(') {
            // The first of the alternatives between the bars that fits.
            const char* close = Closing(f, end, 0);
            if (close == nullptr) return 0;
            int fitted = 0;
            for (const char* alt = f; !fitted && alt < close;) {
                const char* stop = Closing(alt, close + 1, 1);
                const char* taken = r;
                int p = *points;
                if (Match(&taken, alt + 1, stop, named, &p)) {
                    r = taken;
                    *points = p;
                    fitted = 1;
                }
                alt = stop;
            }
            if (!fitted) return 0;
            f = close + 1;
        } else if (f[0] == '<') {
            // The decimal digits the form took right before: no more than
            // the bound.
            const char* close =
                static_cast<const char*>(memchr(f, '>', static_cast<size_t>(end - f)));
            if (close == nullptr || !WithinBound(form, f, r, f + 1, close)) return 0;
            f = close + 1;
        } else if (f[0] == '{') {
            const char* close = Closing(f, end, 0);
            if (close == nullptr || !Match(&r, f + 1, close, named, points)) return 0;
            for (;;) {
                const char* again = r;
                int p = *points;
                if (*again == 0 || !Match(&again, f + 1, close, named, &p)) break;
                r = again;
                *points = p;
            }
            f = close + 1;
        } else {
            if (*r == 0 || !Fits(*r, *f, points)) return 0;
            r++;
            f++;
        }
    }
    *at = r;
    return 1;
}

} // namespace

int ReplyFreeLength(int kind) {
    return kind == REPLY_MODEL || kind == REPLY_FIRMWARE;
}

int CounterWidthDigits() {
    return FAMILY_XX01 || FAMILY_XX03 || FAMILY_XX06 || FAMILY_TELV ? 5 : 4;
}

const char* ReplyForm(int kind, int wholeModule) {
    for (const ReplyFormRow& row : kForms)
        if (row.kind == kind && Holds(row.when, wholeModule)) return row.form;
    return nullptr;
}

int ReplyHasForm(const char* reply, const char* form, int address, int channel) {
    if (reply == nullptr || form == nullptr) return 0;
    Named named;
    snprintf(named.address, sizeof named.address, "%02X", address & 0xFF);
    // The channel as the request sends it ("%1X").
    named.channel = channel < 0 ? 0 : "0123456789ABCDEF"[channel & 0xF];
    int points = 0;
    const char* at = reply;
    return Match(&at, form, form + strlen(form), &named, &points) && *at == 0;
}

int ReplyOfKind(const char* reply, int kind, int address) {
    return ReplyHasForm(reply, ReplyForm(kind, 0), address, -1);
}

int ReplyAddressOfCommand(const char* command) {
    if (command == nullptr || command[0] == 0) return -1;
    size_t length = strlen(command);
    BYTE address = 0;
    if (!ParseHexByteAt(command, length, command[0] == '%' ? 3 : 1, &address)) return -1;
    return address;
}

int ReplyAnswers(const char* command, const char* reply, int result, int kind, int channel) {
    int address = ReplyAddressOfCommand(command);
    if (result != COM_OK || address < 0) return 0;
    return ReplyHasForm(reply, ReplyForm(kind, 0), address, channel);
}

int ReplyChannelByte(const char* reply, int kind, int address, int channel, size_t at, BYTE* out) {
    if (out == nullptr || !ReplyHasForm(reply, ReplyForm(kind, 0), address, channel)) return 0;
    return ParseHexByteAt(reply, strlen(reply), at, out);
}

int ReplyByte(const char* reply, int kind, int address, size_t at, BYTE* out) {
    return ReplyChannelByte(reply, kind, address, -1, at, out);
}
