// The modules' own output watchdogs: the set-up sequences of both module
// series.
#include "frame/modwatchdog.h"
#include "frame/fields.h"
#include "frame/start.h"
#include "host/host.h"
#include "serial/modtable.h"
#include "serial/replies.h"
#include "serial/watchdog.h"

#include "resource.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Copies the step's text into a local buffer and ends it at the last byte, so text that fills the
// array still ends; an empty text, which FormatStep leaves for a command that did not fit, fails
// the start with the communication problem instead of being sent.
int SendStep(const TemplateType* type, ModuleRecord* module, int checksum,
             const WatchdogStep& step) {
    char text[TEMPLATE_QUERY_SIZE];
    memcpy(text, step.text, sizeof text);
    text[sizeof text - 1] = 0;
    if (text[0] == 0) return TemplateStepFailed(module, IDS_COMM_PROBLEM);
    return TemplateSendAndExpect(type, module, text, step.kind, checksum, step.waitMs);
}

// Kind and wait are set even when the text does not fit, so the step is still a complete, failing
// step.
int FormatStep(WatchdogStep* step, int kind, int waitMs, const char* format, va_list args) {
    step->kind = kind;
    step->waitMs = waitMs;
    // vsnprintf answers the length the whole text needs, so n at or above the array size means the
    // text was cut.
    int n = vsnprintf(step->text, sizeof step->text, format, args);
    if (n < 0 || n >= static_cast<int>(sizeof step->text)) {
        // Cut short, it would tell the module something else: send nothing.
        step->text[0] = 0;
        return 0;
    }
    return 1;
}

// A block of a type with a module watchdog, in the worksheet.
struct Noted {
    ModuleRecord* module;
    const TemplateType* type;
    int armedPort; // the port its start armed, 0 for none
};
// The noted blocks in order of entry; ModuleWatchdogOwner uses that order to pick among blocks of
// equal rank, so entries are shifted, not swapped, on leaving.
Noted noted[MODULE_TABLE_SIZE];
int notedCount;

Noted* Find(const ModuleRecord* module) {
    for (int i = 0; i < notedCount; i++)
        if (noted[i].module == module) return &noted[i];
    return nullptr;
}

// Output-form types rank 2 and all others 1; the higher rank owns a shared module's watchdog.
int Rank(const TemplateType* type) {
    return type->form == TEMPLATE_OUTPUT_FORM ? 2 : 1;
}

// The port is recorded only when WatchdogArm reports it armed, so ModuleWatchdogStopped disarms
// only what this block armed; a failed arm answers 1 all the same and the sequence goes on.
int Arm(const TemplateType* type, ModuleRecord* module, const MessParam* watch) {
    int port = TemplateCom(module, type)->Port_Number;
    if (WatchdogArm(port, watch)) {
        Noted* n = Find(module);
        if (n) n->armedPort = port;
    }
    return 1;
}

} // namespace

void ModuleWatchdogEnter(const TemplateType* type, ModuleRecord* module) {
    // A block already noted, or one beyond a full table, is not entered; ModuleWatchdogOwner then
    // treats it as owner.
    if (!type || !module || Find(module) || notedCount >= MODULE_TABLE_SIZE) return;
    noted[notedCount++] = Noted{module, type, 0};
}

void ModuleWatchdogLeave(ModuleRecord* module) {
    Noted* n = Find(module);
    if (!n) return;
    int at = static_cast<int>(n - noted);
    // Shifting the later entries down keeps the order of entry the owner choice relies on.
    for (int i = at; i + 1 < notedCount; i++)
        noted[i] = noted[i + 1];
    notedCount--;
}

// Example: an output block and an input block on the same port at address 1; the input block gets
// 0 because rank 2 beats 1. Between two input blocks the one earlier in the table gets 1, the
// later one 0.
int ModuleWatchdogOwner(const TemplateType* type, ModuleRecord* module, int address) {
    const Noted* self = Find(module);
    if (!self) return 1;
    int port = TemplateCom(module, type)->Port_Number;
    for (int i = 0; i < notedCount; i++) {
        const Noted& other = noted[i];
        // Blocks without parameters are passed over, since their port and address cannot be read.
        if (other.module == module || !other.module->pParam) continue;
        if (TemplateCom(other.module, other.type)->Port_Number != port ||
            (*TemplateAddress(other.module, other.type) & 0xFF) != (address & 0xFF))
            continue;
        int rank = Rank(other.type);
        if (rank > Rank(type) || (rank == Rank(type) && &other < self)) return 0;
    }
    return 1;
}

void ModuleWatchdogStopped(ModuleRecord* module) {
    Noted* n = Find(module);
    // Nothing to do for a block not noted or one whose start armed no port.
    if (!n || !n->armedPort) return;
    WatchdogDisarm(n->armedPort);
    n->armedPort = 0;
}

int ModuleWatchdogNotSetUp(const TemplateType* type, ModuleRecord* module, int address, BOOL on,
                           int model) {
    const int a = address & 0xFF;
    // Warns only for a module without a model, with the watchdog switched on, and only from the
    // owning block.
    if (model != 0 || !on || !ModuleWatchdogOwner(type, module, a)) return 1;
    char name[16];
    TemplateBlockName(module, name, sizeof name);
    char text[160];
    snprintf(text, sizeof text,
             "%s: the module on COM%d, address %d names no model; its watchdog was not set up.",
             name, TemplateCom(module, type)->Port_Number, a);
    ShowWarning(name, text);
    return 1;
}

int WatchdogTimeoutCode(int seconds, int unitMs) {
    if (unitMs <= 0) return 255;
    // Computed in long long so seconds times 1000 cannot overflow; e.g. 10 s in 53 ms units gives
    // 188, 30 s in 100 ms units gives 300 and so 255, and 0 s gives 0 and so 1.
    long long t = static_cast<long long>(seconds) * 1000 / unitMs;
    if (t >= 255) return 255;
    if (t <= 1) return 1;
    return static_cast<int>(t);
}

int WatchdogStepFormat(WatchdogStep* step, int kind, int waitMs, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int ok = FormatStep(step, kind, waitMs, format, args);
    va_end(args);
    return ok;
}

int WatchdogCommand(const TemplateType* type, ModuleRecord* module, int checksum, int kind,
                    int waitMs, const char* format, ...) {
    WatchdogStep step;
    va_list args;
    va_start(args, format);
    // The fit is not checked here: a text that does not fit is left empty and SendStep fails it.
    FormatStep(&step, kind, waitMs, format, args);
    va_end(args);
    return SendStep(type, module, checksum, step);
}

int Watchdog6000Code(const TemplateType* type, ModuleRecord* module, int checksum, int address,
                     int seconds, int* code) {
    char text[TEMPLATE_QUERY_SIZE];
    snprintf(text, sizeof text, "$%02XF", address & 0xFF);
    if (!TemplateSendAndExpect(type, module, text, REPLY_FIRMWARE, checksum, 0)) return 0;
    *code = WatchdogTimeoutCode(seconds, text[4] == '1' ? 53 : 100);
    return 1;
}

int ModuleWatchdog6000(const TemplateType* type, ModuleRecord* module, int checksum, int address,
                       const MessParam* watch, const char* onSafe, int onWaitMs,
                       const char* offTail, int offWaitMs) {
    const int a = address & 0xFF;
    if (!ModuleWatchdogOwner(type, module, a)) return 1;
    // Switching off sends no time-base query and arms no keep-alive.
    if (!watch->Watchdog_On)
        return WatchdogCommand(type, module, checksum, REPLY_ACK, offWaitMs, "~%02X20%s", a,
                               offTail ? offTail : "");
    // The keep-alive is armed before the module hears the time-out, so the port keeps it alive
    // once it counts.
    Arm(type, module, watch);
    int code = 0;
    if (!Watchdog6000Code(type, module, checksum, a, watch->Watchdog_Time, &code)) return 0;
    return WatchdogCommand(type, module, checksum, REPLY_ACK, onWaitMs, "~%02X21%02X%s", a, code,
                           onSafe ? onSafe : "");
}

int ModuleWatchdog7000(const TemplateType* type, ModuleRecord* module, int checksum, int address,
                       const MessParam* watch, int flags, const WatchdogStep* safe, int safeCount,
                       int offWaitMs) {
    const int a = address & 0xFF;
    if (!ModuleWatchdogOwner(type, module, a)) return 1;
    // The clear command opens the sequence for both on and off.
    if ((flags & WATCHDOG7_CLEAR_FIRST) &&
        !WatchdogCommand(type, module, checksum, REPLY_ACK, 0, "~%02X1", a)) {
        return 0;
    }
    if (!watch->Watchdog_On)
        return WatchdogCommand(type, module, checksum, REPLY_ACK, offWaitMs, "~%02X3000", a);
    Arm(type, module, watch);
    const int code = WatchdogTimeoutCode(watch->Watchdog_Time, 100);
    if ((flags & WATCHDOG7_TIMEOUT_FIRST) &&
        !WatchdogCommand(type, module, checksum, REPLY_ACK, 0, "~%02X31%02X", a, code)) {
        return 0;
    }
    for (int i = 0; i < safeCount; i++)
        if (!SendStep(type, module, checksum, safe[i])) return 0;
    // Without WATCHDOG7_TIMEOUT_FIRST the time-out goes last, after every safe-value step.
    if (!(flags & WATCHDOG7_TIMEOUT_FIRST))
        return WatchdogCommand(type, module, checksum, REPLY_ACK, 0, "~%02X31%02X", a, code);
    return 1;
}
