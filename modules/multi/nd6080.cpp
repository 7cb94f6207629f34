// Block type ND6080: two-channel counter and frequency module whose two
// digital outputs can be driven as counter alarms.
#include "modules/multi/nd6080.h"

#include "frame/chanbar.h"
#include "frame/messparam.h"
#include "frame/modwatchdog.h"
#include "frame/setupdlg.h"
#include "frame/fields.h"
#include "frame/lifecycle.h"
#include "frame/loops.h"
#include "frame/start.h"
#include "frame/template.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "modules/types.h"
#include "resource.h"
#include "serial/ports.h"
#include "serial/replies.h"
#include "serial/scan.h"
#include "serial/sercomm.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// clang-format off
const ParamSchemaEntry ND6080_ParamSchema[ND6080_SCHEMA_ROWS] = {
    TEMPLATE_ROW(ND6080_Param, "Version", "int", Version),
    TEMPLATE_ROW(ND6080_Param, "Channel_Name[0..3]", "string[24]", Channel_Name),
    TEMPLATE_COM_ROWS(ND6080_Param, Com),
    TEMPLATE_MESS_ROWS(ND6080_Param, Mess),
    TEMPLATE_ROW(ND6080_Param, "Module_Address", "int", Module_Address),
    TEMPLATE_ROW(ND6080_Param, "Channel_Mask", "WORD", Channel_Mask),
    TEMPLATE_ROW(ND6080_Param, "Freq_Mode", "int", Freq_Mode),
    TEMPLATE_ROW(ND6080_Param, "Freq_Gate", "int", Freq_Gate),
    TEMPLATE_ROW(ND6080_Param, "Input", "int", Input),
    TEMPLATE_ROW(ND6080_Param, "Gate_Mode", "int", Gate_Mode),
    TEMPLATE_ROW(ND6080_Param, "Dig_Filter", "int", Dig_Filter),
    TEMPLATE_ROW(ND6080_Param, "Width_High", "int", Width_High),
    TEMPLATE_ROW(ND6080_Param, "Width_Low", "int", Width_Low),
    TEMPLATE_ROW(ND6080_Param, "Trig_High", "int", Trig_High),
    TEMPLATE_ROW(ND6080_Param, "Trig_Low", "int", Trig_Low),
    TEMPLATE_ROW(ND6080_Param, "Start_Counter[0..1]", "BOOL", Start_Counter),
    TEMPLATE_ROW(ND6080_Param, "Load_Value[0..1]", "BOOL", Load_Value),
    TEMPLATE_ROW(ND6080_Param, "Counter_Value[0..1]", "DWORD", Counter_Value),
    TEMPLATE_ROW(ND6080_Param, "Alarm_On[0..1]", "BOOL", Alarm_On),
    TEMPLATE_ROW(ND6080_Param, "Alarm_Value[0..1]", "DWORD", Alarm_Value),
    TEMPLATE_ROW(ND6080_Param, "Unit[0..3]", "string[64]", Unit),
    TEMPLATE_ROW(ND6080_Param, "Copy_Channel_Name[0..15]", "BOOL", Copy_Channel_Name),
    {nullptr, nullptr, 0, 0},
};
// clang-format on
static_assert(sizeof ND6080_ParamSchema / sizeof ND6080_ParamSchema[0] == 39,
              "38 rows and the end");

namespace {

// Model numbers the type accepts, closed by 0; the type's modelCount of 5 is the length of this
// array, the closing 0 included.
const int kModels[] = {6080, 4080, 7080, 8080, 0};
// One default channel name per kind, in kind order: the two counters, then the two digital
// outputs; Defaults copies them into Channel_Name.
const char* const kNames[ND6080_KINDS] = {"Counter 0", "Counter 1", "Alarm 0 / DO0",
                                          "Alarm 1 / DO1"};
const char* const kUnits[ND6080_KINDS] = {"", "", "V", "V"};
// Channel_Mask bits of the two output kinds; AddRequests registers the output-state read only when
// the mask has one of them.
const WORD kOutputBits = (1u << ND6080_OUTPUT0) | (1u << ND6080_OUTPUT1);

// clang-format off
const ActionDef kActions[ND6080_ACTIONS] = {
    {ND6080_START_COUNTER, "ND6080_START_COUNTER", IDS_ACTION_START_COUNTER},
    {ND6080_STOP_COUNTER, "ND6080_STOP_COUNTER", IDS_ACTION_STOP_COUNTER},
    {ND6080_RESET_COUNTER, "ND6080_RESET_COUNTER", IDS_ACTION_RESET_COUNTER},
    {ND6080_SET_DOUT, "ND6080_SET_DOUT", IDS_ACTION_SET_DOUT},
    {ND6080_RESET_DOUT, "ND6080_RESET_DOUT", IDS_ACTION_RESET_DOUT},
};
// clang-format on

ND6080_Param* ParamOf(ModuleRecord* module) {
    // The record's pParam seen as this type's settings; only records of the ND6080 type may be
    // passed.
    return static_cast<ND6080_Param*>(module->pParam);
}

// The record's pRuntime seen as this type's runtime state: the channel map, scan handles,
// readings, action queue and pending masks.
ND6080_Runtime* RuntimeOf(ModuleRecord* module) {
    return static_cast<ND6080_Runtime*>(module->pRuntime);
}

// Every start: no output value and no counter pending. The queue is kept:
// what was queued before the experiment goes out at its first idle turn.
void ClearPending(ModuleRecord* module) {
    // Clears the counter masks and the pending output byte that PerformAction fills, so a start
    // sends no counter command or output byte left over from the last run.
    ND6080_Runtime* rt = RuntimeOf(module);
    rt->Pending_DO = rt->Start_Mask = rt->Stop_Mask = rt->Reset_Mask = 0;
}

// A new or loaded block: nothing queued or pending.
void ClearActions(ModuleRecord* module) {
    // Used for a new block (Defaults) and after loading; clears the queue as well as the pending
    // state.
    ActionQueueClear(&RuntimeOf(module)->Actions);
    ClearPending(module);
}

// The settings as the module is told them: a value from a file beyond what
// the dialog offers stays in the record as it was saved, and is held within
// the dialog's bounds where it is used (the start's commands, the counter
// actions).
ND6080_Param Bounded(const ND6080_Param* settings) {
    // Works on a copy, so the record keeps what was saved. Example: a file with Width_High 2000
    // still holds 2000, but Configure compares and writes 1020.
    ND6080_Param b = *settings;
    ND6080_Param* p = &b;
    ClampInt(&p->Freq_Mode, 0, 1);
    ClampInt(&p->Freq_Gate, 0, 1);
    ClampInt(&p->Input, 0, 1);
    ClampInt(&p->Gate_Mode, 0, 2);
    ClampInt(&p->Dig_Filter, 0, 1);
    // The width bounds are those ReadWidth applies in the dialog.
    ClampInt(&p->Width_High, 4, 1020);
    ClampInt(&p->Width_Low, 4, 1020);
    // Trigger levels are in tenths: 1..50 is shown as 0.1 to 5.0 by ShowTenths, the bounds
    // ReadTenths applies.
    ClampInt(&p->Trig_High, 1, 50);
    ClampInt(&p->Trig_Low, 1, 50);
    return b;
}

// The counter mode, of the mode held within its bounds.
int CounterMode(const ND6080_Param* p) {
    // Returns 1 for counter mode. Example: a saved Freq_Mode of 7 clamps to 1 (frequency) and
    // gives 0; -3 clamps to 0 and gives 1. Configure's test on the Bounded copy agrees with this.
    int mode = p->Freq_Mode;
    ClampInt(&mode, 0, 1);
    return mode == 0;
}

// Defaults of a new block; triggers of 24 and 8 tenths show as 2.4 and 0.8 in the dialog.
void Defaults(ModuleRecord* module) {
    ND6080_Param* p = ParamOf(module);
    p->Freq_Mode = 0;
    p->Freq_Gate = 0;
    p->Input = 0;
    p->Gate_Mode = 0;
    p->Dig_Filter = 0;
    p->Width_High = 4;
    p->Width_Low = 4;
    p->Trig_High = 24;
    p->Trig_Low = 8;
    // Only the two counters have start, preset and alarm settings.
    for (int i = 0; i < 2; i++) {
        p->Start_Counter[i] = 1;
        p->Load_Value[i] = 1;
        p->Counter_Value[i] = 0;
        // The dialog shows the alarm of every counter.
        p->Alarm_On[i] = 0;
        p->Alarm_Value[i] = 0;
    }
    // Each of the four kinds gets its name and unit; "%s" with the field's size cuts a long text
    // and always terminates it.
    for (int c = 0; c < ND6080_KINDS; c++) {
        snprintf(p->Channel_Name[c], sizeof p->Channel_Name[c], "%s", kNames[c]);
        snprintf(p->Unit[c], sizeof p->Unit[c], "%s", kUnits[c]);
        p->Copy_Channel_Name[c] = 0;
    }
    // A new block starts with an empty queue and with checksums off.
    ClearActions(module);
    // Checksum() reads this flag, and every command and scan read of the block passes it on.
    RuntimeOf(module)->Frame.Uses_Checksum = 0;
}

// Declared ahead because startSteps names them while their bodies use `type`, which is defined
// between.
int Configure(ModuleRecord* module, const TemplateType* type, int model);
int AddRequests(ModuleRecord* module, const TemplateType* type);
int Finish(ModuleRecord* module, const TemplateType* type, int model);

// The four kinds are the block's channels (maxChannels and channelLimit); 6080 is the model
// assumed when none is given.
constexpr TemplateType type = {
    .type = "ND6080",
    .form = TEMPLATE_NO_EXCHANGE,
    .maxChannels = ND6080_KINDS,
    .channelLimit = ND6080_KINDS,
    .model = 6080,
    .models = kModels,
    .modelCount = 5,
    .nameFormat = "", // names and units are the type's defaults
    .unit = "",
    .restartNote = "Restart 6080",
    .schema = ND6080_ParamSchema,
    TEMPLATE_RECORD_OFFSETS(ND6080_Param),
    .dialogTemplate = "DLG_ND6080",
    .setupDlgProc = ND6080_SetupDlgProc,
    .defaults = Defaults,
    .configure = nullptr,                 // configured by the start steps
    .addRequest = nullptr,                // requests by kind, not per channel
    .watchdogTick = TEMPLATE_TICK_ALWAYS, // the module's watchdog
    .watchdogResetAtStop = 1,
    // A module that does not answer fails the start without stopping the
    // experiment; a negative model number is shown as no reply, a full scan
    // list once more under the block's name.
    .start = {.silent = TEMPLATE_SILENT_FAIL,
              .badNumberText = IDS_MODULE_NO_REPLY,
              .badAddressText = IDS_NO_ADDRESS,
              .fullListShown = 1},
};

// Handed to TemplateStartMeasurementWith on MODMSG_START; each step returns 1 to go on and 0 when
// the start fails.
constexpr TemplateStartSteps startSteps = {
    .configure = Configure,
    .addRequests = AddRequests,
    .finish = Finish,
};

// ---- The start ----

int Checksum(ModuleRecord* module) {
    // This file only ever clears the flag (in Defaults and after a load).
    return RuntimeOf(module)->Frame.Uses_Checksum;
}

// A start command that sets something, acknowledged "!AA"; the reply is
// left in `text`. In the family "XX01" the commands that are not strict pass
// whatever the module answers.
int Send(ModuleRecord* module, char* text, int strict, int waitMs = 0) {
    // waitMs is nonzero only for the configuration write, which passes 7000.
    if (FAMILY_XX01 && !strict) {
        TemplateQuery(&type, module, text, REPLY_ACK, -1, Checksum(module), waitMs);
        return 1;
    }
    // A strict command: the start goes on only when TemplateSendAndExpect sees the
    // acknowledgement.
    return TemplateSendAndExpect(&type, module, text, REPLY_ACK, Checksum(module), waitMs);
}

// Formats a command into `text` and sends it.
int Command(ModuleRecord* module, char* text, int strict, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Every caller passes a buffer of TEMPLATE_QUERY_SIZE bytes; vsnprintf cuts a longer command there
// and terminates it. The reply then replaces the command in the same buffer.
int Command(ModuleRecord* module, char* text, int strict, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(text, TEMPLATE_QUERY_SIZE, format, args);
    va_end(args);
    return Send(module, text, strict);
}

// Sends the read in `text` and leaves its reply there: 1 when the module
// answered with the whole reply of `kind`, "!AA" and the value. Anything
// else tells nothing of the module's setting, which is then written.
int Read(ModuleRecord* module, char* text, int kind) {
    // Only a reply of the whole `kind` counts; Setting and Holds write the value whenever this
    // returns 0.
    return TemplateQuery(&type, module, text, kind, -1, Checksum(module), 0);
}

// The settings as a whole reply of their kind gives them; -1 for a value
// the block never holds. An input type or a gate mode is the one digit
// behind the address ("!030").
long HexSetting(const char* text) {
    // text[3] is the first character after "!AA"; in "!030" it is '0', so the value is 0.
    return HexDigitValue(text[3]);
}

long FilterState(const char* text) {
    // Any character other than '0' or '1' gives -1, which never equals a wanted filter state of 0
    // or 1, so the filter is written.
    return text[3] == '1' ? 1 : text[3] == '0' ? 0 : -1;
}

long Decimal(const char* text) {
    // atol reads from behind "!AA" and stops at the first non-digit; a reply without digits gives
    // 0, which never equals a Bounded width (at least 4) or trigger (at least 1).
    return atol(text + 3);
}

// Reads a setting with `query`, answered with a reply of `kind`, and writes
// `set` with the block's value when the module reports another or no whole
// reply.
int Setting(ModuleRecord* module, int strict, const char* query, int kind, long wanted,
            long (*read)(const char*), const char* set) {
    // Only the low byte goes out, as two hex digits: address 19 gives "13", 300 gives 0x2C, "2C".
    const int a = ParamOf(module)->Module_Address & 0xFF;
    char text[TEMPLATE_QUERY_SIZE];
    snprintf(text, sizeof text, query, a);
    // The setting is written only when it cannot be read or differs, so a module that already
    // holds it gets no write.
    if (Read(module, text, kind) && read(text) == wanted) return 1;
    // `set` takes the address and then the value; the command is formatted into the buffer that
    // held the read's reply.
    return Command(module, text, strict, set, a, static_cast<int>(wanted));
}

// A preset or an alarm limit ("!AA" and eight hexadecimal digits),
// read with the command in `text`: 1 when the module holds `wanted`.
int Holds(ModuleRecord* module, char* text, DWORD wanted) {
    // Example: address 1 and wanted 1000 match the reply "!01000003E8", whose digits from text[3]
    // read as 0x3E8.
    return Read(module, text, REPLY_COUNTER_VALUE) && ParseHex32(text + 3) == wanted;
}

// Every value used here comes from the Bounded copy. In order: the configuration (type code and
// format byte), the input, then, in counter mode only, gate mode, filter and widths; the trigger
// levels for input 0; and, again in counter mode only, the presets and the alarms.
int Configure(ModuleRecord* module, const TemplateType*, int) {
    const ND6080_Param settings = Bounded(ParamOf(module));
    const ND6080_Param* p = &settings;
    const int a = p->Module_Address & 0xFF;
    // Equal to CounterMode(p), because the copy is already clamped.
    const int counting = p->Freq_Mode == 0;
    char text[TEMPLATE_QUERY_SIZE];
    // "!AATTCCFF": the type code 0x50 + mode and the format byte, with 0x40
    // for checksums and 0x04 for the gate of one second.
    int format = (Checksum(module) ? 0x40 : 0) | (p->Freq_Gate == 1 ? 0x04 : 0);
    // At address 3 the read is "$032"; without a whole configuration reply the start fails here.
    snprintf(text, sizeof text, "$%02X2", a);
    if (!TemplateSendAndExpect(&type, module, text, REPLY_CONFIGURATION, Checksum(module), 0))
        return 0;
    BYTE code = 0;
    BYTE held = 0;
    // The bytes at positions 3 and 7 of the reply are the type code and the format byte; a reply
    // that cannot be parsed fails the step with IDS_COMM_PROBLEM.
    if (!ReplyByte(text, REPLY_CONFIGURATION, a, 3, &code) ||
        !ReplyByte(text, REPLY_CONFIGURATION, a, 7, &held))
        return TemplateStepFailed(module, IDS_COMM_PROBLEM);
    // Example: a held code of 0x51 gives 1 and matches frequency mode. Any mismatch writes the
    // whole configuration back: the address twice, the type code, the port's baud code plus 3 and
    // the format, sent strict with a 7000 ms wait.
    if (code - 0x50 != p->Freq_Mode || held != format) {
        snprintf(text, sizeof text, "%%%02X%02X%02X%02X%02X", a, a, (p->Freq_Mode + 0x50) & 0xFF,
                 TemplatePortBaud(&type, module) + 3, format);
        if (!Send(module, text, 1, 7000)) return 0;
    }
    // The input is checked in both modes and strictly; the settings after it are not strict.
    if (!Setting(module, 1, "$%02XB", REPLY_COUNTER_SETTING, p->Input, HexSetting, "$%02XB%1X"))
        return 0;
    if (counting) {
        if (!Setting(module, 0, "$%02XA", REPLY_COUNTER_SETTING, p->Gate_Mode, HexSetting,
                     "$%02XA%1X"))
            return 0;
        if (!Setting(module, 0, "$%02X4", REPLY_COUNTER_FILTER, p->Dig_Filter, FilterState,
                     "$%02X4%1X"))
            return 0;
        // CounterWidthDigits chooses four or five digits: Width_Low 40 at address 3 is written as
        // "$030L0040" or "$030L00040".
        const int five = CounterWidthDigits() == 5;
        const char* low = five ? "$%02X0L%05d" : "$%02X0L%04d";
        const char* high = five ? "$%02X0H%05d" : "$%02X0H%04d";
        if (!Setting(module, 0, "$%02X0L", REPLY_COUNTER_WIDTH, p->Width_Low, Decimal, low))
            return 0;
        if (!Setting(module, 0, "$%02X0H", REPLY_COUNTER_WIDTH, p->Width_High, Decimal, high))
            return 0;
    }
    // Input 0 is the first entry of the input box (IDS_ND6080_TTL); only then are the trigger
    // levels set, e.g. Trig_Low 8 at address 3 as "$031L08".
    if (p->Input == 0) {
        if (!Setting(module, 0, "$%02X1L", REPLY_COUNTER_TRIGGER, p->Trig_Low, Decimal,
                     "$%02X1L%02d"))
            return 0;
        if (!Setting(module, 0, "$%02X1H", REPLY_COUNTER_TRIGGER, p->Trig_High, Decimal,
                     "$%02X1H%02d"))
            return 0;
    }
    // Presets and alarms belong to counter mode, so frequency mode is done here.
    if (!counting) return 1;
    for (int i = 0; i < 2; i++) {
        // A counter without Load_Value keeps whatever its preset and count were. Example: preset
        // 255 for counter 1 at address 3 is written as "@03P1000000FF" when "@03G1" does not
        // already report it.
        if (!p->Load_Value[i]) continue;
        snprintf(text, sizeof text, "@%02XG%1X", a, i);
        if (!Holds(module, text, p->Counter_Value[i]) &&
            !Command(module, text, 1, "@%02XP%1X%08lX", a, i,
                     static_cast<unsigned long>(p->Counter_Value[i])))
            return 0;
        // Loaded twice (its acknowledgement lost once), the counter holds
        // the preset and what it counted since the last load, as loaded once
        // a moment later: the counters are stopped and started below.
        if (!Command(module, text, 1, "$%02X6%1X", a, i)) return 0;
    }
    // Counter 0 uses the "RP" read and "PA" write, counter 1 "RA" and "SA"; a limit is checked and
    // written only while its alarm is on.
    for (int i = 0; i < 2; i++) {
        if (p->Alarm_On[i]) {
            snprintf(text, sizeof text, i == 0 ? "@%02XRP" : "@%02XRA", a);
            if (!Holds(module, text, p->Alarm_Value[i]) &&
                !Command(module, text, 1, i == 0 ? "@%02XPA%08lX" : "@%02XSA%08lX", a,
                         static_cast<unsigned long>(p->Alarm_Value[i])))
                return 0;
        }
        // The enable or disable command goes out at each start whatever Alarm_On says, so the
        // module's alarm state always follows the block.
        if (!Command(module, text, 1, p->Alarm_On[i] ? "@%02XEA%1X" : "@%02XDA%1X", a, i)) return 0;
    }
    return 1;
}

// Maps each block output to the kind of channel it carries and registers the scan reads that feed
// them; any failed registration fails the start.
int AddRequests(ModuleRecord* module, const TemplateType*) {
    ND6080_Param* p = ParamOf(module);
    ND6080_Runtime* rt = RuntimeOf(module);
    // Only channel bits the type allows count.
    WORD mask = p->Channel_Mask & TemplateChannelBits(&type);
    // Filling with ND6080_NO_KIND bytes and -1 handles means an output without a channel gets no
    // request and reads 0.
    memset(rt->Channel_Kind, ND6080_NO_KIND, sizeof rt->Channel_Kind);
    rt->Reading_Handle[0] = rt->Reading_Handle[1] = rt->DI_Handle = -1;
    // The loop stops at ND6080_KINDS even if the block has more outputs; an output for which
    // TemplateChannelOfOutput gives a negative channel keeps NO_KIND.
    for (int j = 0; j < static_cast<int>(module->uOutputs) && j < ND6080_KINDS; j++) {
        int c = TemplateChannelOfOutput(mask, j);
        if (c >= 0) rt->Channel_Kind[j] = static_cast<BYTE>(c);
    }
    int port = p->Com.Port_Number;
    int address = p->Module_Address;
    for (int i = 0; i < 2; i++) {
        // A counter that is not in the mask gets no scan read, and its handle stays -1.
        if (!(mask & (1u << i))) continue;
        rt->Reading_Handle[i] =
            ScanAddCounterRead6080(port, address, i, &rt->Counter_Reading[i], Checksum(module));
        if (rt->Reading_Handle[i] < 0) return 0;
    }
    // Only the output channels read the outputs' state.
    if (mask & kOutputBits) {
        // One read fills DO_State for both outputs, which SameReply lets them share.
        rt->DI_Handle = ScanAddDiRead6080(port, address, &rt->DO_State, Checksum(module));
        if (rt->DI_Handle < 0) return 0;
    }
    return 1;
}

// Sets up the watchdog as the model and family require, then, in counter mode, stops each counter
// and starts those with Start_Counter.
int Finish(ModuleRecord* module, const TemplateType*, int model) {
    ND6080_Param* p = ParamOf(module);
    const int a = p->Module_Address & 0xFF;
    // Example: a watchdog value of 3 gives onSafe "03" and offTail "0003"; onSafe holds the two
    // digits and the terminator.
    const int safe = p->Mess.Watchdog_Value & 0xFF;
    int done = 1;
    if (model == 6080 && FAMILY_ND) {
        char onSafe[4];
        char offTail[8];
        snprintf(onSafe, sizeof onSafe, "%02X", safe);
        snprintf(offTail, sizeof offTail, "00%02X", safe);
        done =
            ModuleWatchdog6000(&type, module, Checksum(module), a, &p->Mess, onSafe, 0, offTail, 0);
    } else if (model == 7080 && (FAMILY_XX03 || FAMILY_TELV)) {
        // The time set in the dialog, in units of 100 ms.
        done = ModuleWatchdog7000(&type, module, Checksum(module), a, &p->Mess,
                                  WATCHDOG7_CLEAR_FIRST, nullptr, 0, 0);
    } else if (FAMILY_ND || FAMILY_XX03 || FAMILY_TELV) {
        // Other models of these families report that the watchdog is not set up; in any other
        // family nothing is done and done stays 1.
        done = ModuleWatchdogNotSetUp(&type, module, a, p->Mess.Watchdog_On, model);
    }
    // A failed watchdog step or frequency mode ends the start here.
    if (!done || !CounterMode(p)) return done;
    char text[TEMPLATE_QUERY_SIZE];
    // "$AA5i0" stops counter i first, so a counter without Start_Counter stays stopped and one
    // with it starts from a known state after Configure's reset.
    for (int i = 0; i < 2; i++) {
        if (!Command(module, text, 1, "$%02X5%1X0", a, i)) return 0;
        if (p->Start_Counter[i] && !Command(module, text, 1, "$%02X5%1X1", a, i)) return 0;
    }
    return 1;
}

// ---- Processing ----

int Kind(ModuleRecord* module, int output) {
    // Outputs beyond the four kinds, or negative ones, have no kind.
    if (output < 0 || output >= ND6080_KINDS) return ND6080_NO_KIND;
    return RuntimeOf(module)->Channel_Kind[output];
}

// The scan read feeding an output; -1 when the output has no channel.
int Request(ModuleRecord* module, int output) {
    ND6080_Runtime* rt = RuntimeOf(module);
    switch (Kind(module, output)) {
    case ND6080_COUNTER0: return rt->Reading_Handle[0];
    case ND6080_COUNTER1: return rt->Reading_Handle[1];
    case ND6080_OUTPUT0:
    case ND6080_OUTPUT1: return rt->DI_Handle;
    default: return -1;
    }
}

// Output 0 follows bit 0 of DO_State and output 1 follows bit 1: DO_State 2 reads 0.0 and 5.0.
float Value(ModuleRecord* module, int output) {
    ND6080_Runtime* rt = RuntimeOf(module);
    switch (Kind(module, output)) {
    case ND6080_COUNTER0: return rt->Counter_Reading[0];
    case ND6080_COUNTER1: return rt->Counter_Reading[1];
    case ND6080_OUTPUT0: return rt->DO_State & 1 ? 5.0f : 0.0f;
    case ND6080_OUTPUT1: return rt->DO_State & 2 ? 5.0f : 0.0f;
    default: return 0.0f;
    }
}

// One output-state reply serves both output channels.
int SameReply(ModuleRecord* module, int output) {
    // Kind's range check makes `output + 1` safe at the last output, where it gives NO_KIND and so
    // 0.
    return Kind(module, output) == ND6080_OUTPUT0 && Kind(module, output + 1) == ND6080_OUTPUT1;
}

// The counters of a mask, one command each; the mask is then empty.
int CounterCommands(int a, WORD* mask, const char* format,
                    char commands[ACTION_COMMANDS_MAX][ACTION_COMMAND_CHARS + 1]) {
    // At most two commands. Example: a mask of 3 at address 3 with the start format gives "$03501"
    // and "$03511" and returns 2; an empty mask gives none.
    int n = 0;
    for (int i = 0; i < 2; i++)
        if (*mask & (1u << i)) snprintf(commands[n++], ACTION_COMMAND_CHARS + 1, format, a, i);
    *mask = 0;
    return n;
}

// Called back by SendQueuedActions for each queued code; returns how many commands were written.
int ActionCommands(ModuleRecord* module, int code,
                   char commands[ACTION_COMMANDS_MAX][ACTION_COMMAND_CHARS + 1]) {
    ND6080_Runtime* rt = RuntimeOf(module);
    int a = ParamOf(module)->Module_Address & 0xFF;
    switch (code) {
    case ND6080_START_COUNTER: return CounterCommands(a, &rt->Start_Mask, "$%02X5%1X1", commands);
    case ND6080_STOP_COUNTER: return CounterCommands(a, &rt->Stop_Mask, "$%02X5%1X0", commands);
    case ND6080_RESET_COUNTER: return CounterCommands(a, &rt->Reset_Mask, "$%02X6%1X", commands);
    case ND6080_SET_DOUT:
        // Set and reset are both queued as ND6080_SET_DOUT, so one command carries the whole
        // pending byte. Example: Pending_DO 1 at address 3 sends "@03DO01". The byte is not
        // cleared after sending, since it is the wanted state of both outputs.
        snprintf(commands[0], ACTION_COMMAND_CHARS + 1, "@%02XDO%02X", a, rt->Pending_DO & 0xFF);
        return 1;
    // Every other code, including ND6080_RESET_DOUT, gives no command.
    default: return 0;
    }
}

// At each idle turn the queued actions go out on the block's port and address.
int Idle(ModuleRecord* module, const TemplateType* type) {
    ND6080_Param* p = ParamOf(module);
    ND6080_Runtime* rt = RuntimeOf(module);
    // target points to this local poll block, which lives only for this call.
    const PollBlock poll = TemplatePoll(type, module);
    ActionTarget target = {p->Com.Port_Number, p->Module_Address, Checksum(module), &poll};
    return SendQueuedActions(module, &rt->Actions, &target, ActionCommands);
}

// Handed to TemplateProcessChannels in BLOCK_TYPE_PROCS.
const TemplateChannelSteps kChannelSteps = {Request, Value, SameReply, Idle};

// Returns 1 when the action is accepted, 0 when refused. Bits 0 and 1 of wParam pick counter or
// output 0 and 1; higher bits are dropped, so wParam 5 picks only the first.
int PerformAction(ModuleRecord* module, int msg, int wParam, const ActionRequest* request) {
    if (msg != MODMSG_ACTION_PERFORM || !request) return 0;
    // An action type not in kActions returns 1 without doing anything.
    if (!ActionFind(kActions, ND6080_ACTIONS, request->iActionType)) return 1;
    const ND6080_Param* p = ParamOf(module);
    ND6080_Runtime* rt = RuntimeOf(module);
    WORD bits = static_cast<WORD>(wParam & 3);
    WORD* mask = nullptr;
    switch (request->iActionType) {
    case ND6080_START_COUNTER: mask = &rt->Start_Mask; break;
    case ND6080_STOP_COUNTER: mask = &rt->Stop_Mask; break;
    case ND6080_RESET_COUNTER: mask = &rt->Reset_Mask; break;
    default: break;
    }
    if (mask) {
        // Counter actions are refused in frequency mode. Bits ORed in before the next idle turn
        // merge, so each counter gets at most one command per turn.
        if (!CounterMode(p) || !ActionAccept(&rt->Actions, request->iActionType)) return 0;
        *mask = static_cast<WORD>(*mask | bits);
        return 1;
    }
    // The outputs whose counter drives them as its alarm are not the host's.
    for (int i = 0; i < 2; i++)
        if (p->Alarm_On[i]) bits = static_cast<WORD>(bits & ~(1u << i));
    // Example: with Alarm_On[0] set, wParam 3 leaves bit 1 only; when the alarms take every chosen
    // output, the request is refused.
    if (bits == 0 || !ActionAccept(&rt->Actions, ND6080_SET_DOUT)) return 0;
    if (request->iActionType == ND6080_SET_DOUT)
        rt->Pending_DO = static_cast<WORD>(rt->Pending_DO | bits);
    else
        rt->Pending_DO = static_cast<WORD>(rt->Pending_DO & ~bits);
    return 1;
}

// ---- The setup dialog ----

const int kCounterControls[] = {IDC_ND6080_ALARM_ON, IDC_ND6080_ALARM_OFF, IDC_ND6080_ALARM_VALUE,
                                IDC_ND6080_START,    IDC_ND6080_LOAD,      IDC_ND6080_PRESET};
// Disabled as a group by InitDialog while an experiment runs; the counter controls are enabled per
// channel by ShowChannel.
const int kModuleControls[] = {IDC_ND6080_MODE,       IDC_ND6080_GATE,       IDC_ND6080_INPUT,
                               IDC_ND6080_GATE_MODE,  IDC_ND6080_FILTER_OFF, IDC_ND6080_FILTER_ON,
                               IDC_ND6080_WIDTH_HIGH, IDC_ND6080_WIDTH_LOW,  IDC_ND6080_TRIG_HIGH,
                               IDC_ND6080_TRIG_LOW};

// The dialog's working copy of the settings, sizeof(ND6080_Param) bytes as dialogType declares.
ND6080_Param* Work(void* work) {
    return static_cast<ND6080_Param*>(work);
}

// A control the dialog lacks is skipped.
void Enable(HWND dialog, int id, int on) {
    HWND control = GetDlgItem(dialog, id);
    if (control) EnableWindow(control, on ? TRUE : FALSE);
}

// A string that fails to load still adds an empty entry, so entry indices keep matching the stored
// values.
void AddString(HWND dialog, int id, UINT textId) {
    char text[64];
    if (LoadStringA(hInstDriver, textId, text, sizeof text) <= 0) text[0] = 0;
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void Select(HWND dialog, int id, int entry) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

// CB_ERR (-1) when nothing is selected; DialogCommand ignores anything out of range.
int Selected(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

// The gate box: its two times in frequency mode, "---" in counter mode.
void FillGateCombo(HWND dialog, void* work) {
    // The box is rebuilt on each mode change; in counter mode its single "---" entry is selected
    // and Freq_Gate is kept as it was.
    SendDlgItemMessageA(dialog, IDC_ND6080_GATE, CB_RESETCONTENT, 0, 0);
    int frequency = Work(work)->Freq_Mode == 1;
    const char* const texts[] = {"0.1 sec", "1.0 sec"};
    for (int i = 0; i < (frequency ? 2 : 1); i++)
        SendDlgItemMessageA(dialog, IDC_ND6080_GATE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(frequency ? texts[i] : "---"));
    Select(dialog, IDC_ND6080_GATE, frequency ? Work(work)->Freq_Gate : 0);
    // Editable only in frequency mode and while no experiment runs.
    Enable(dialog, IDC_ND6080_GATE, frequency && !bExperimentIsRunning);
}

void ShowInt(HWND dialog, int id, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetDlgItemTextA(dialog, id, text);
}

void ShowTenths(HWND dialog, int id, int tenths) {
    char text[NUMBER_TEXT_SIZE];
    // Example: 24 tenths is given as 2.4, with one decimal.
    FormatNumber(text, tenths / 10.0, 1);
    SetDlgItemTextA(dialog, id, text);
}

// A box that is off shows "---" and is disabled, as are all of them while an experiment runs.
void ShowCount(HWND dialog, int id, int on, DWORD value) {
    char text[16];
    snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    SetDlgItemTextA(dialog, id, on ? text : "---");
    Enable(dialog, id, on && !bExperimentIsRunning);
}

// The number typed into an edit.
double Typed(HWND dialog, int id) {
    char text[NUMBER_TEXT_SIZE];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return ParseNumber(text);
}

DWORD TypedCount(HWND dialog, int id) {
    double v = Typed(dialog, id);
    // `!(v > 0.0)` turns zero, negatives and NaN into 0; 4294967295 or more becomes the top DWORD;
    // the rest is truncated, so 12.7 gives 12.
    if (!(v > 0.0)) return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(v);
}

int Counter(int ch) {
    // Channel buttons are indexed like the kinds, so when this holds, ch also indexes the
    // two-element counter arrays.
    return ch == ND6080_COUNTER0 || ch == ND6080_COUNTER1;
}

void ShowChannel(HWND dialog, void* work, int ch) {
    ND6080_Param* p = Work(work);
    int counter = Counter(ch);
    for (int id : kCounterControls)
        Enable(dialog, id, counter && !bExperimentIsRunning);
    // `counter &&` comes first, so the two-element arrays are never indexed with channel 2 or 3.
    int load = counter && p->Load_Value[ch];
    int alarm = counter && p->Alarm_On[ch];
    CheckDlgButton(dialog, IDC_ND6080_LOAD, load ? BST_CHECKED : BST_UNCHECKED);
    ShowCount(dialog, IDC_ND6080_PRESET, load, load ? p->Counter_Value[ch] : 0);
    CheckDlgButton(dialog, IDC_ND6080_START,
                   counter && p->Start_Counter[ch] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_ND6080_ALARM_ON, alarm ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_ND6080_ALARM_OFF, counter && !alarm ? BST_CHECKED : BST_UNCHECKED);
    ShowCount(dialog, IDC_ND6080_ALARM_VALUE, alarm, alarm ? p->Alarm_Value[ch] : 0);
}

// The counts typed for a counter channel, before another channel shows.
void StoreChannel(HWND dialog, void* work, int ch) {
    ND6080_Param* p = Work(work);
    // Only boxes that are active are read, so a "---" box never overwrites a stored count.
    if (!Counter(ch)) return;
    if (p->Load_Value[ch]) p->Counter_Value[ch] = TypedCount(dialog, IDC_ND6080_PRESET);
    if (p->Alarm_On[ch]) p->Alarm_Value[ch] = TypedCount(dialog, IDC_ND6080_ALARM_VALUE);
}

void InitDialog(HWND dialog, void* work) {
    ND6080_Param* p = Work(work);
    // Entries must be added in value order: 0 counter, 1 frequency.
    AddString(dialog, IDC_ND6080_MODE, IDS_ND6080_COUNTER);
    AddString(dialog, IDC_ND6080_MODE, IDS_ND6080_FREQUENCY);
    Select(dialog, IDC_ND6080_MODE, p->Freq_Mode);
    FillGateCombo(dialog, work);
    AddString(dialog, IDC_ND6080_INPUT, IDS_ND6080_TTL);
    AddString(dialog, IDC_ND6080_INPUT, IDS_ND6080_PHOTO);
    Select(dialog, IDC_ND6080_INPUT, p->Input);
    AddString(dialog, IDC_ND6080_GATE_MODE, IDS_ND6080_LOW_LEVEL);
    AddString(dialog, IDC_ND6080_GATE_MODE, IDS_ND6080_HIGH_LEVEL);
    AddString(dialog, IDC_ND6080_GATE_MODE, IDS_ND6080_GATE_OFF);
    Select(dialog, IDC_ND6080_GATE_MODE, p->Gate_Mode);
    CheckDlgButton(dialog, p->Dig_Filter ? IDC_ND6080_FILTER_ON : IDC_ND6080_FILTER_OFF,
                   BST_CHECKED);
    ShowInt(dialog, IDC_ND6080_WIDTH_HIGH, p->Width_High);
    ShowInt(dialog, IDC_ND6080_WIDTH_LOW, p->Width_Low);
    ShowTenths(dialog, IDC_ND6080_TRIG_HIGH, p->Trig_High);
    ShowTenths(dialog, IDC_ND6080_TRIG_LOW, p->Trig_Low);
    // The watchdog button is hidden in the families Finish does not handle.
    if (!FAMILY_ND && !FAMILY_XX03 && !FAMILY_TELV)
        ShowWindow(GetDlgItem(dialog, IDC_ALARM_WATCHDOG), SW_HIDE);
    // Module-wide settings cannot change while an experiment runs.
    if (bExperimentIsRunning)
        for (int id : kModuleControls)
            Enable(dialog, id, 0);
}

// Example: "2000" is stored as 1020 and "abc" (atoi gives 0) as 4; the box then shows the stored
// value.
void ReadWidth(HWND dialog, int id, int* field) {
    char text[16];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    *field = atoi(text);
    ClampInt(field, 4, 1020);
    ShowInt(dialog, id, *field);
}

void ReadTenths(HWND dialog, int id, int* field) {
    // Example: 2.45 becomes 24.5, cut to 24 and shown as 2.4; 9 becomes 90, clamped to 50 and
    // shown as 5.0.
    double tenths = Typed(dialog, id) * 10.0;
    // Cut towards zero; far beyond the range only the bound matters.
    *field = tenths > 1000.0 ? 1000 : tenths < -1000.0 ? -1000 : static_cast<int>(tenths);
    ClampInt(field, 1, 50);
    ShowTenths(dialog, id, *field);
}

// `selected` is -1 for every notification except a selection change, so other combo notifications
// change nothing; ids this type does not know return 0.
int DialogCommand(HWND dialog, void* work, int id, int code) {
    ND6080_Param* p = Work(work);
    int ch = CurrentChannel;
    int counter = Counter(ch);
    int selected = code == CBN_SELCHANGE ? Selected(dialog, id) : -1;
    switch (id) {
    case IDC_ND6080_MODE:
        if (selected == 0 || selected == 1) {
            p->Freq_Mode = selected;
            FillGateCombo(dialog, work);
        }
        return 1;
    case IDC_ND6080_GATE:
        // Ignored in counter mode, where the box only holds "---".
        if (p->Freq_Mode == 1 && (selected == 0 || selected == 1)) p->Freq_Gate = selected;
        return 1;
    case IDC_ND6080_INPUT:
        if (selected == 0 || selected == 1) p->Input = selected;
        return 1;
    case IDC_ND6080_GATE_MODE:
        if (selected >= 0 && selected <= 2) p->Gate_Mode = selected;
        return 1;
    case IDC_ND6080_FILTER_OFF:
    case IDC_ND6080_FILTER_ON:
        // Both radio buttons land here; the one clicked sets the filter.
        if (code == BN_CLICKED) p->Dig_Filter = id == IDC_ND6080_FILTER_ON;
        return 1;
    case IDC_ND6080_WIDTH_HIGH:
    case IDC_ND6080_WIDTH_LOW:
        if (code == EN_KILLFOCUS)
            ReadWidth(dialog, id, id == IDC_ND6080_WIDTH_HIGH ? &p->Width_High : &p->Width_Low);
        return 1;
    case IDC_ND6080_TRIG_HIGH:
    case IDC_ND6080_TRIG_LOW:
        if (code == EN_KILLFOCUS)
            ReadTenths(dialog, id, id == IDC_ND6080_TRIG_HIGH ? &p->Trig_High : &p->Trig_Low);
        return 1;
    case IDC_ND6080_LOAD:
        if (code == BN_CLICKED && counter) {
            // The preset box is re-enabled or set to "---" at once, still showing the stored
            // count.
            p->Load_Value[ch] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
            ShowCount(dialog, IDC_ND6080_PRESET, p->Load_Value[ch], p->Counter_Value[ch]);
        }
        return 1;
    case IDC_ND6080_PRESET:
        // The count is taken when the box loses focus and is shown back as stored, e.g. 12 for
        // "12.7".
        if (code == EN_KILLFOCUS && counter && p->Load_Value[ch]) {
            p->Counter_Value[ch] = TypedCount(dialog, id);
            ShowCount(dialog, id, 1, p->Counter_Value[ch]);
        }
        return 1;
    case IDC_ND6080_START:
        if (code == BN_CLICKED && counter)
            p->Start_Counter[ch] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        return 1;
    case IDC_ND6080_ALARM_ON:
    case IDC_ND6080_ALARM_OFF:
        // StoreChannel runs first so counts typed but not yet taken by a focus loss survive
        // ShowChannel's redraw.
        if (code == BN_CLICKED && counter) {
            StoreChannel(dialog, work, ch);
            p->Alarm_On[ch] = id == IDC_ND6080_ALARM_ON;
            ShowChannel(dialog, work, ch);
        }
        return 1;
    case IDC_ND6080_ALARM_VALUE:
        if (code == EN_KILLFOCUS && counter && p->Alarm_On[ch])
            p->Alarm_Value[ch] = TypedCount(dialog, id);
        return 1;
    case IDC_ALARM_WATCHDOG:
        // The watchdog settings live in p->Mess, which Finish passes to the watchdog setup.
        if (code == BN_CLICKED) WatchdogDialog(&p->Mess, 2);
        return 1;
    default: return 0;
    }
}

// InitDialog runs once and DialogCommand on each notification; StoreChannel and ShowChannel run
// around a change of channel.
constexpr SetupDialogType dialogType = {
    &type,
    sizeof(ND6080_Param),
    ND6080_KINDS, // channel buttons
    1145,         // help context
    // captions: default (the template's), XX01, XX04, XX03, XX05, XX06, TELV
    {nullptr, "XX01-4080", "YY04 PAD-CNT2", "XX03-7080", "ZAV-6080", "YY06-8080", "ZEMX-7080"},
    {0, 0, 0, 0}, // the type locks its own controls
    InitDialog,
    DialogCommand,
    StoreChannel,
    ShowChannel,
};

} // namespace

// lParam is read as an action request here; only the action messages use it that way.
static int ClassProc(ModuleRecord* module, int msg, int wParam, int lParam) {
    const ActionRequest* request = reinterpret_cast<const ActionRequest*>(lParam);
    switch (msg) {
    case MODMSG_CREATE:
        // A new block has the first counter.
        module->uOutputs = 1;
        // A block has no inputs; it only delivers outputs.
        module->uInputs = 0;
        return TemplateCreateDefaults(&type, module);
    case MODMSG_AFTER_LOAD: {
        // The settings stay as they were saved (Bounded, where they are used).
        int answer = TemplateAfterLoad(&type, module);
        // Whatever queue or pending state the runtime holds is cleared after a load, and checksums
        // are off.
        ClearActions(module);
        RuntimeOf(module)->Frame.Uses_Checksum = 0;
        return answer;
    }
    case MODMSG_START:
        // Pending counter masks and the output byte from the last run are dropped before the start
        // steps run.
        ClearPending(module);
        return TemplateStartMeasurementWith(&type, module, &startSteps);
    case MODMSG_ACTION_SUPPORTED:
    case MODMSG_ACTION119: return ActionQuery(kActions, ND6080_ACTIONS, msg, request);
    case MODMSG_ACTION_PERFORM:
    case MODMSG_ACTION120:
    case MODMSG_ACTION121:
    case MODMSG_ACTION122:
    // All these messages reach PerformAction, which acts only on MODMSG_ACTION_PERFORM and returns
    // 0 for the others.
    case MODMSG_ACTION123: return PerformAction(module, msg, wParam, request);
    case MODMSG_ACTION_DESCRIBE:
        return ActionDescribe(kActions, ND6080_ACTIONS, reinterpret_cast<ActionInfo*>(lParam));
    case MODMSG_OUTPUT_NAMES:
        // The type's names are set before the default handling.
        TemplateOutputNames(&type, module);
        return PerformDefaultAction(module, msg, wParam, lParam);
    case MODMSG_QUERY172: return 1;
    case MODMSG_GET_UNIT:
        // The result is the address of the unit text for kinds 0 to 3; any other wParam gives 0.
        if (wParam < 0 || wParam >= ND6080_KINDS) return 0;
        return static_cast<int>(reinterpret_cast<uintptr_t>(ParamOf(module)->Unit[wParam]));
    default: return TemplateClassProc(&type, module, msg, wParam, lParam);
    }
}

// Ties the setup dialog, the class messages and the per-channel processing of this type together.
BLOCK_TYPE_PROCS(ND6080, SetupDialogProc(&dialogType, dialog, msg, wParam, lParam),
                 ClassProc(module, msg, wParam, lParam),
                 TemplateProcessChannels(&type, module, &kChannelSteps))
