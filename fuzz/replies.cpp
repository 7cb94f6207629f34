// Fuzz target: the forms of the replies and the readers of an accepted reply.
//
// An input is a header of six bytes and the reply's text:
//   0   the family the plug-in serves (mod 7)
//   1   the kind: a periodic request's (SCAN_*) or a reply a start reads
//       (REPLY_*), mod 41
//   2   the module's address
//   3   the channel the request named: the byte mod 17, less 1 (-1 names none:
//       the read of every channel of an analog module)
//   4   bits 0-1: the host's decimal separator ('.', ',' or ';'); bit 2: the
//       command gives the address as a new one ("%NNAA..."); bits 4-7: where
//       a byte is read from the reply
//   5   the pattern the reply's value cell is filled with beforehand
//   6.. the reply as ReadCom hands it over (checksum cut off), up to a NUL
//
// Every reply is judged twice: by the plug-in, and by a reading written here
// from the replies the modules' manuals show, apart from the plug-in's table
// of forms. The two must agree on whether the reply is one the module gives;
// an accepted reply's value in its cell must be the value this reading
// takes from its text, within the bounds of its field (an event count
// 0..65535, a count of 32 bits, a byte), and no byte beside the cell may
// change. A refused reply leaves the cell as it was.
#include "fuzz/bound.h"
#include "fuzz/support.h"

#include "host/driver.h"
#include "host/host.h"
#include "serial/replies.h"
#include "serial/scan.h"
#include "serial/sercomm.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

struct Kind {
    int kind;
    const char* name;
};

#define KIND(k) {k, #k}
const Kind kKinds[] = {
    KIND(SCAN_AI_READ),          KIND(SCAN_AO_WRITE),         KIND(SCAN_DI_READ),
    KIND(SCAN_DO_WRITE),         KIND(SCAN_DI_READ_6052),     KIND(SCAN_DI16_READ),
    KIND(SCAN_DIO_READ),         KIND(SCAN_EVENT_READ),       KIND(SCAN_COUNTER_READ_6080),
    KIND(SCAN_DI_READ_6080),     KIND(SCAN_DO_WRITE_6056),    KIND(SCAN_DIO_READ_6058),
    KIND(SCAN_DO_WRITE_6058),    KIND(SCAN_DI_READ_6024DI),   KIND(SCAN_EXCITATION_WRITE_6016),
    KIND(SCAN_DO1_WRITE_6016),   KIND(SCAN_DO0_WRITE),        KIND(SCAN_EVENT_READ_6016),
    KIND(SCAN_AO_WRITE_6024),    KIND(SCAN_DO1_WRITE16),      KIND(SCAN_EVENT_READ_6014),
    KIND(SCAN_DI16_READ_6041I),  KIND(SCAN_DO16_WRITE_6042O), KIND(SCAN_DO16_WRITE),
    KIND(SCAN_DO4_WRITE_6063),   KIND(SCAN_DI_READ_6005I),    KIND(REPLY_CONFIGURATION),
    KIND(REPLY_CHANNEL_TYPE),    KIND(REPLY_CHANNEL_ENABLE),  KIND(REPLY_OUTPUT_TYPE),
    KIND(REPLY_COUNTER_SETTING), KIND(REPLY_COUNTER_FILTER),  KIND(REPLY_COUNTER_WIDTH),
    KIND(REPLY_COUNTER_TRIGGER), KIND(REPLY_COUNTER_VALUE),   KIND(REPLY_ACK),
    KIND(REPLY_ACK_OUTPUT),      KIND(REPLY_REFUSED),         KIND(REPLY_MODEL),
    KIND(REPLY_FIRMWARE),        KIND(REPLY_ALARM_LIMIT),
};
#undef KIND
const int kKindCount = sizeof kKinds / sizeof kKinds[0];
static_assert(sizeof kKinds / sizeof kKinds[0] == 41, "every kind once");

const char kHex[] = "0123456789ABCDEF";
enum { FAMILY_DEFAULT = 0, FAMILY_01 = 1, FAMILY_04 = 2, FAMILY_05 = 4 };

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsDec(char c) {
    return c >= '0' && c <= '9';
}
unsigned HexValue(char c) {
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

// What the reading here makes of a reply: whether a module gives it, why
// not, and the value its cell takes (the cell's bytes as the plug-in's cell
// of the kind holds them).
struct Reading {
    bool given = false;
    std::string why;
    unsigned char cell[8] = {};
    int cellBytes = 0;
    char first = 0; // the first character of the kind's replies
};

class Reader {
  public:
    Reader(const std::string& r, int address, char separator) : r_(r), separator_(separator) {
        address_[0] = kHex[(address >> 4) & 15];
        address_[1] = kHex[address & 15];
    }

    // `count` characters of a class from `at` on, all there.
    bool All(size_t at, size_t count, bool (*is)(char)) const {
        if (at + count > r_.size()) return false;
        for (size_t i = at; i < at + count; i++)
            if (!is(r_[i])) return false;
        return true;
    }
    // The text is the lead character and the module's address, then `rest`
    // characters.
    bool Addressed(char lead, size_t rest) const {
        return r_.size() == 3 + rest && r_[0] == lead && r_[1] == address_[0] &&
               r_[2] == address_[1];
    }
    unsigned long long Hex(size_t at, size_t count) const {
        unsigned long long v = 0;
        for (size_t i = at; i < at + count; i++)
            v = v * 16 + HexValue(r_[i]);
        return v;
    }
    unsigned long long Dec(size_t at, size_t count) const {
        unsigned long long v = 0;
        for (size_t i = at; i < at + count; i++)
            v = v * 10 + static_cast<unsigned>(r_[i] - '0');
        return v;
    }
    // A reading in engineering units at `at`: a sign and six characters,
    // digits and one decimal point at most ('.', ',' or the host's), or a
    // thermocouple's "+9999" over and "-0000" under its range when `outside`.
    // Its length (0: none there) and its value.
    size_t Number(size_t at, bool outside, double* value) const {
        if (at >= r_.size() || (r_[at] != '+' && r_[at] != '-')) return 0;
        const bool negative = r_[at] == '-';
        if (at + 7 <= r_.size()) {
            long long mantissa = 0;
            int decimals = 0, points = 0;
            bool fits = true;
            for (size_t i = at + 1; i < at + 7 && fits; i++) {
                char c = r_[i];
                if (IsDec(c)) {
                    mantissa = mantissa * 10 + (c - '0');
                    decimals += points;
                } else if (c == '.' || c == ',' || c == separator_) {
                    fits = points++ == 0;
                } else {
                    fits = false;
                }
            }
            if (fits) {
                static const double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
                // Both exact, so the quotient is the double nearest the
                // decimal number, as a correctly rounded reading gives it.
                double v = static_cast<double>(mantissa) / kPowers[decimals];
                *value = negative ? -v : v;
                return 7;
            }
        }
        if (outside && r_.compare(at, 5, "+9999") == 0) {
            *value = 9999.0;
            return 5;
        }
        if (outside && r_.compare(at, 5, "-0000") == 0) {
            *value = -0.0;
            return 5;
        }
        return 0;
    }
    size_t size() const { return r_.size(); }
    char operator[](size_t i) const { return r_[i]; }

  private:
    const std::string& r_;
    char address_[2];
    char separator_;
};

template <typename T> void Store(Reading* out, T value) {
    memcpy(out->cell, &value, sizeof value);
    out->cellBytes = sizeof value;
}

// The digits of a counter module's minimum signal widths: four in the
// default family and in "XX04" and "XX05", five in the others.
size_t WidthDigits(int family) {
    return family == FAMILY_DEFAULT || family == FAMILY_04 || family == FAMILY_05 ? 4 : 5;
}

// Whether `r` is a reply that a module gives to the request of `kind`, and
// what it says.
Reading Read(int kind, const std::string& text, int address, int channel, int family,
             char separator) {
    Reading out;
    const Reader r(text, address, separator);
    auto given = [&](bool yes, const char* why) {
        out.given = yes;
        if (!yes) out.why = why;
    };
    auto ack = [&](char lead) {
        out.first = lead;
        if (lead == '>') {
            given(text == ">", "an output's acknowledgement is \">\"");
        } else {
            given(r.Addressed('!', 0), "a setting's acknowledgement is \"!AA\"");
        }
    };
    // A digital image: four hexadecimal digits after '!', with or without
    // two zeros behind them.
    auto image = [&]() {
        out.first = '!';
        given((r.size() == 5 || (r.size() == 7 && r[5] == '0' && r[6] == '0')) && r[0] == '!' &&
                  r.All(1, 4, IsHex),
              "an image is '!', four hexadecimal digits and maybe \"00\"");
    };
    auto event = [&]() {
        out.first = '!';
        given(r.Addressed('!', 5) && r.All(3, 5, IsDec), "an event count is five digits");
        if (out.given && r.Dec(3, 5) > 65535) given(false, "an event count above 65535");
        if (out.given) Store(&out, static_cast<unsigned short>(r.Dec(3, 5)));
    };
    switch (kind) {
    case SCAN_AI_READ: {
        out.first = '>';
        double value = 0.0;
        size_t at = 1;
        size_t n = text.empty() || text[0] != '>' ? 0 : r.Number(at, true, &value);
        if (channel >= 0) {
            given(n > 0 && 1 + n == r.size(), "a reading is '>' and one number");
        } else {
            double next;
            size_t m = n;
            while (m > 0 && at + m < r.size()) {
                at += m;
                m = r.Number(at, true, &next);
            }
            given(n > 0 && m > 0 && at + m == r.size(), "a module's readings follow '>'");
        }
        if (out.given) Store(&out, static_cast<float>(value));
        break;
    }
    case SCAN_AO_WRITE:
    case SCAN_DO_WRITE:
    case SCAN_DO_WRITE_6056:
    case SCAN_DO_WRITE_6058:
    case SCAN_DO16_WRITE_6042O:
    case SCAN_DO16_WRITE:
    case SCAN_DO4_WRITE_6063: ack('>'); break;
    case SCAN_EXCITATION_WRITE_6016:
    case SCAN_DO1_WRITE_6016:
    case SCAN_DO0_WRITE:
    case SCAN_DO1_WRITE16: ack('!'); break;
    case SCAN_AO_WRITE_6024: ack(family == FAMILY_01 ? '!' : '>'); break;
    case SCAN_DI_READ:
        image();
        if (out.given) Store(&out, static_cast<unsigned char>(r.Hex(3, 2)));
        break;
    case SCAN_DI_READ_6052:
        image();
        if (out.given) Store(&out, static_cast<unsigned char>(r.Hex(1, 2)));
        break;
    case SCAN_DI16_READ:
    case SCAN_DI16_READ_6041I:
        image();
        if (out.given) Store(&out, static_cast<unsigned short>(r.Hex(1, 4)));
        break;
    case SCAN_DIO_READ:
        // Alarm mode, outputs, inputs; the cell holds the inputs, then the outputs.
        out.first = '!';
        given(r.Addressed('!', 5) && IsDec(r[3]) && r.All(4, 4, IsHex),
              "a module's lines are \"!AA\", a digit and four hexadecimal digits");
        if (out.given) Store(&out, static_cast<unsigned short>(r.Hex(6, 2) | r.Hex(4, 2) << 8));
        break;
    case SCAN_EVENT_READ:
    case SCAN_EVENT_READ_6016:
    case SCAN_EVENT_READ_6014: event(); break;
    case SCAN_COUNTER_READ_6080:
        out.first = '>';
        if (family == FAMILY_DEFAULT) {
            given(r.size() == 11 && r[0] == '>' && r.All(1, 10, IsDec),
                  "a decimal count is ten digits");
            if (out.given && r.Dec(1, 10) > 4294967295ULL)
                given(false, "a decimal count above 32 bits");
            if (out.given) Store(&out, static_cast<float>(static_cast<double>(r.Dec(1, 10))));
        } else {
            given(r.size() == 9 && r[0] == '>' && r.All(1, 8, IsHex),
                  "a count is eight hexadecimal digits");
            if (out.given) Store(&out, static_cast<float>(static_cast<double>(r.Hex(1, 8))));
        }
        break;
    case SCAN_DI_READ_6080:
        // Alarm status, the two outputs, "00".
        out.first = '!';
        given(r.Addressed('!', 5) && r.All(3, 3, IsHex) && r[6] == '0' && r[7] == '0',
              "a counter's lines are \"!AA\", three hexadecimal digits and \"00\"");
        if (out.given) Store(&out, static_cast<unsigned char>(r.Hex(4, 2)));
        break;
    case SCAN_DIO_READ_6058:
        // The port flags, then inputs, port A, B and C, lowest byte first.
        out.first = '!';
        given(r.size() == 11 && r[0] == '!' && r.All(1, 10, IsHex),
              "the 28-line module answers '!' and ten hexadecimal digits");
        if (out.given)
            Store(&out, static_cast<unsigned>(r.Hex(3, 2) | r.Hex(5, 2) << 8 | r.Hex(7, 2) << 16 |
                                              r.Hex(9, 2) << 24));
        break;
    case SCAN_DI_READ_6024DI:
        out.first = '!';
        given(r.Addressed('!', 1) && IsHex(r[3]), "the inputs are one hexadecimal digit");
        if (out.given) Store(&out, static_cast<unsigned char>(r.Hex(3, 1)));
        break;
    case SCAN_DI_READ_6005I:
        out.first = '!';
        given(r.Addressed('!', 2) && r.All(3, 2, IsHex), "the outputs are two hexadecimal digits");
        if (out.given) Store(&out, static_cast<unsigned char>(r.Hex(3, 2)));
        break;
    case REPLY_CONFIGURATION:
        given(r.Addressed('!', 6) && r.All(3, 6, IsHex), "a configuration is six hex digits");
        break;
    case REPLY_CHANNEL_TYPE:
        given(r.Addressed('!', 5) && channel >= 0 && r[3] == 'C' && r[4] == kHex[channel & 15] &&
                  r[5] == 'R' && r.All(6, 2, IsHex),
              "a channel type is 'C', the channel asked, 'R' and two hex digits");
        break;
    case REPLY_CHANNEL_ENABLE:
        given(r.Addressed('!', 2) && r.All(3, 2, IsHex), "channel enables are two hex digits");
        break;
    case REPLY_OUTPUT_TYPE:
        given(r.Addressed('!', 2) && IsDec(r[3]) && IsHex(r[4]),
              "an output type is a digit and a hex digit");
        break;
    case REPLY_COUNTER_SETTING:
        given(r.Addressed('!', 1) && IsHex(r[3]), "a counter setting is one hex digit");
        break;
    case REPLY_COUNTER_FILTER:
        given(r.Addressed('!', 1) && IsDec(r[3]), "a filter setting is one digit");
        break;
    case REPLY_COUNTER_WIDTH: {
        size_t digits = WidthDigits(family);
        given(r.Addressed('!', digits) && r.All(3, digits, IsDec),
              "a width has the family's digits");
        break;
    }
    case REPLY_COUNTER_TRIGGER:
        given(r.Addressed('!', 2) && r.All(3, 2, IsDec), "a trigger level is two digits");
        break;
    case REPLY_COUNTER_VALUE:
        given(r.Addressed('!', 8) && r.All(3, 8, IsHex), "a preset is eight hex digits");
        break;
    case REPLY_ACK: ack('!'); break;
    case REPLY_ACK_OUTPUT: ack('>'); break;
    case REPLY_REFUSED: given(r.Addressed('?', 0), "a refusal is \"?AA\""); break;
    case REPLY_MODEL:
        given(r.size() >= 4 && r.Addressed('!', r.size() - 3) &&
                  r.All(3, r.size() - 3, [](char c) { return c >= ' ' && c <= '~'; }),
              "a name is one printable character or more");
        break;
    case REPLY_FIRMWARE:
        given(r.size() >= 5 && r.Addressed('!', r.size() - 3) &&
                  r.All(3, r.size() - 3, [](char c) { return c > ' ' && c <= '~'; }),
              "a firmware is two printable characters or more, no blank");
        break;
    case REPLY_ALARM_LIMIT: {
        double value;
        given(r.size() == 10 && r.Addressed('!', 7) && r.Number(3, false, &value) == 7,
              "an alarm limit is a sign and six characters");
        break;
    }
    default: fuzz::Broken("a kind without a reading");
    }
    if (kind >= REPLY_CONFIGURATION) out.first = 0;
    return out;
}

std::string Describe(const Kind& k, int family, int address, int channel, char separator,
                     const std::string& reply) {
    char text[160];
    snprintf(text, sizeof text, "%s, family %s, address %02X, channel %d, separator '%c', reply ",
             k.name, fuzz::FamilyFileName(family), address, channel, separator);
    return text + fuzz::Escaped(reply);
}

// The periodic request's reply through the scan list's reader.
void CheckScanKind(const Kind& k, const Reading& want, const std::string& reply, int address,
                   int channel, BYTE pattern, const std::string& what) {
    unsigned char cell[16], before[16];
    memset(cell, pattern, sizeof cell);
    memcpy(before, cell, sizeof cell);
    const ScanEntry entry = {k.kind, 1, address, channel, 0, cell};
    const int fits = ScanReplyFits(&entry, reply.c_str());
    if (memcmp(cell, before, sizeof cell) != 0) fuzz::Broken("the check of a reply wrote: " + what);
    const int parsed = ScanParseReply(&entry, reply.c_str());
    if (fits != parsed) fuzz::Broken("the check and the reader disagree: " + what);
    if (parsed && !want.given) fuzz::Broken("accepted (" + want.why + "): " + what);
    if (!parsed && want.given) fuzz::Broken("refused a reply the modules give: " + what);
    if (!parsed) {
        if (memcmp(cell, before, sizeof cell) != 0) fuzz::Broken("a refused reply wrote: " + what);
        return;
    }
    const size_t n = static_cast<size_t>(want.cellBytes);
    if (memcmp(cell, want.cell, n) != 0) {
        char got[80];
        snprintf(got, sizeof got, " (cell %02X %02X %02X %02X, read here %02X %02X %02X %02X)",
                 cell[0], cell[1], cell[2], cell[3], want.cell[0], want.cell[1], want.cell[2],
                 want.cell[3]);
        fuzz::Broken("the value stored is not the reply's" + std::string(got) + ": " + what);
    }
    if (memcmp(cell + n, before + n, sizeof cell - n) != 0)
        fuzz::Broken("a byte beside the kind's cell changed: " + what);
    if (ScanExpectedReply(k.kind) != want.first)
        fuzz::Broken("the first character the kind expects: " + what);
}

// A reply a start reads, through the check every such reply passes and the
// byte readers.
void CheckReplyKind(const Kind& k, const Reading& want, const Reading& unnamed,
                    const std::string& reply, int address, int channel, int oldAddress, size_t at,
                    BYTE pattern, const std::string& what) {
    const char* form = ReplyForm(k.kind, 0);
    const int has = ReplyHasForm(reply.c_str(), form, address, channel);
    if (has && !want.given) fuzz::Broken("accepted (" + want.why + "): " + what);
    if (!has && want.given) fuzz::Broken("refused a reply the modules give: " + what);
    if (ReplyOfKind(reply.c_str(), k.kind, address) != (unnamed.given ? 1 : 0))
        fuzz::Broken("the check without a channel: " + what);
    // The command that asked, naming the module by its address, or giving it
    // as the new address of a module that had `oldAddress`.
    char command[24];
    if (oldAddress >= 0) {
        snprintf(command, sizeof command, "%%%02X%02X0F0600", oldAddress, address);
    } else {
        snprintf(command, sizeof command, "$%02X2", address);
    }
    if (ReplyAnswers(command, reply.c_str(), COM_OK, k.kind, channel) != has)
        fuzz::Broken(std::string("the answer to ") + command + ": " + what);
    for (int result : {COM_INCOMPLETE, COM_TIMEOUT, COM_CHECKSUM, COM_FAILED})
        if (ReplyAnswers(command, reply.c_str(), result, k.kind, channel))
            fuzz::Broken("a reply taken from a broken line: " + what);
    // A byte read from the reply: two hexadecimal digits where it has them.
    for (int named : {channel, -1}) {
        const Reading& judged = named == channel ? want : unnamed;
        BYTE out = pattern;
        const int read = named == channel
                             ? ReplyChannelByte(reply.c_str(), k.kind, address, channel, at, &out)
                             : ReplyByte(reply.c_str(), k.kind, address, at, &out);
        const bool there =
            judged.given && at + 2 <= reply.size() && IsHex(reply[at]) && IsHex(reply[at + 1]);
        if (read != (there ? 1 : 0)) fuzz::Broken("a byte read where there is none: " + what);
        const BYTE expected =
            there ? static_cast<BYTE>(HexValue(reply[at]) * 16 + HexValue(reply[at + 1])) : pattern;
        if (out != expected) fuzz::Broken("the byte read is not the reply's: " + what);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::BindPluginSources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int family = data[0] % FUZZ_FAMILY_COUNT;
    const Kind& k = kKinds[data[1] % kKindCount];
    const int address = data[2];
    const int channel = data[3] % 17 - 1;
    static char separator[2];
    separator[0] = ".,;"[(data[4] & 3) % 3];
    const int oldAddress = data[4] & 4 ? data[5] : -1;
    const size_t at = data[4] >> 4;
    const BYTE pattern = data[5];
    const char* text = reinterpret_cast<const char*>(data + 6);
    const std::string reply(text, strnlen(text, size - 6));

    fuzz::SelectFamilyIndex(family);
    HostVariables[HV_DezTrenn] = static_cast<DWORD>(reinterpret_cast<uintptr_t>(separator));
    const std::string what = Describe(k, family, address, channel, separator[0], reply);
    const Reading want = Read(k.kind, reply, address, channel, family, separator[0]);
    if (k.kind < REPLY_CONFIGURATION) {
        CheckScanKind(k, want, reply, address, channel, pattern, what);
    } else {
        const Reading unnamed = Read(k.kind, reply, address, -1, family, separator[0]);
        CheckReplyKind(k, want, unnamed, reply, address, channel, oldAddress, at, pattern, what);
    }

    // The reply's text read as a command: the address it names, the two
    // hexadecimal digits after its lead character ("%NNAA...": NN).
    const size_t lead = !reply.empty() && reply[0] == '%' ? 3 : 1;
    const int named = reply.size() >= lead + 2 && IsHex(reply[lead]) && IsHex(reply[lead + 1])
                          ? static_cast<int>(HexValue(reply[lead]) * 16 + HexValue(reply[lead + 1]))
                          : -1;
    if (ReplyAddressOfCommand(reply.c_str()) != named)
        fuzz::Broken("the address of the command " + fuzz::Escaped(reply));
    return 0;
}
