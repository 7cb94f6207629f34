// What every reply the driver reads must look like: one table of forms, kind
// by kind, and the one function that checks a reply against its form. No
// part of a reply is used before the whole reply has its form: its length,
// every character of its class, and the module's address where it names one.
//
// A form is the reply character by character:
//   AA    the module's address, two upper-case hexadecimal digits
//   N     the channel the request named, one upper-case hexadecimal digit
//   h     an upper-case hexadecimal digit
//   c     a printable character other than the blank
//   p     a printable character, the blank among them
//   d     a decimal digit
//   s     a sign, '+' or '-'
//   n     a decimal digit or the decimal point ('.', ',' or the host's
//         separator); the n of one number hold one point at most
//   [..]  what the brackets hold, whole, or nothing
//   {..}  what the braces hold, once or more
//   (..|..) the first of the alternatives between the bars that fits
//   <n>   the decimal digits right before it make a number no greater than
//         n: a module never sends more there
//   any other character stands for itself.
#ifndef TELVIO_SERIAL_REPLIES_H
#define TELVIO_SERIAL_REPLIES_H

#include <windows.h>

#include <stddef.h>

// The replies the starts, the module test and the host actions read, beside
// those of the periodic requests, whose kinds are the request kinds (SCAN_*).
enum {
    REPLY_CONFIGURATION = 101, // "$AA2": type code, baud code, data format
    REPLY_CHANNEL_TYPE,        // "$AA8Cn": the type code of channel n
    REPLY_CHANNEL_ENABLE,      // "$AA6" of an analog input module: its channel enables
    REPLY_OUTPUT_TYPE,         // "$AA9N" of the two-channel output module: range, slew rate
    REPLY_COUNTER_SETTING,     // "$AAB", "$AAA" of the counter module: input type, gate mode
    REPLY_COUNTER_FILTER,      // "$AA4": the digital filter, '0' off or '1' on
    REPLY_COUNTER_WIDTH,       // "$AA0L", "$AA0H": a minimum signal width in microseconds
    REPLY_COUNTER_TRIGGER,     // "$AA1L", "$AA1H": a trigger level in tenths of a volt
    REPLY_COUNTER_VALUE,       // "@AAGN", "@AARP", "@AARA": a preset or an alarm limit
    REPLY_ACK,                 // a setting taken: "!AA"
    REPLY_ACK_OUTPUT,          // an output written ("#AA(data)" and its kin): ">"
    REPLY_REFUSED,             // a command the module does not take: "?AA"
    REPLY_MODEL,               // "$AAM": the model number
    REPLY_FIRMWARE,            // "$AAF": the firmware, whose second character tells the time base
    REPLY_ALARM_LIMIT,         // "@AARH", "@AARL": the high or low alarm limit
};

// The form of the reply of `kind` (a SCAN_* or REPLY_* kind) in the family
// the plug-in serves; `wholeModule`: the reply to the read of every channel
// of an analog module ("#AA"). Null for a kind without a reply to read.
const char* ReplyForm(int kind, int wholeModule);
// 1 when `reply` has `form` from its first character to its last, naming the
// module at `address` where the form has "AA" and the channel `channel`
// where it has "N" (-1: the request named none, and no such form fits);
// else 0.
int ReplyHasForm(const char* reply, const char* form, int address, int channel);
// The same with the form of `kind` (a reply to a read of one channel), for
// a request that named no channel.
int ReplyOfKind(const char* reply, int kind, int address);
// The address a reply to `command` names: the two hexadecimal digits after
// its lead character, for "%AANN..." the new address NN; -1 when the
// command has none.
int ReplyAddressOfCommand(const char* command);
// 1 when a query of `command` that ended with the COM_* `result` brought a
// whole, clean reply with the form of `kind`, naming the module the command
// addressed and, where the form names one, `channel` (-1: none); else 0.
// Every reply a start, the module test or a host action reads is taken
// through this check before any of it is used.
int ReplyAnswers(const char* command, const char* reply, int result, int kind, int channel);
// 1 for a kind whose reply is free in length (a module's name, its
// firmware): a character lost on the line leaves a reply of the same form,
// so one such reply alone decides nothing.
int ReplyFreeLength(int kind);
// The digits of a counter module's minimum signal widths in the family the
// plug-in serves: five in the families "XX01", "XX03", "XX06" and "TELV",
// four in the others. The start writes a width in as many ("$AA0L00100",
// "$AA0L0100"), and the modules answer theirs so ("!0100100", "!010100").
int CounterWidthDigits();
// The byte of the two hexadecimal digits at `at` of a reply of `kind` to a
// request that named `channel` (-1: none); 0 and *out unchanged when the
// reply has not the form of its kind.
int ReplyChannelByte(const char* reply, int kind, int address, int channel, size_t at, BYTE* out);
// The same for a request that named no channel.
int ReplyByte(const char* reply, int kind, int address, size_t at, BYTE* out);

#endif
