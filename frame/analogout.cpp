// What the analog output types share.
#include "frame/analogout.h"

#include "frame/chanbar.h"
#include "frame/fields.h"
#include "frame/lifecycle.h"
#include "frame/loops.h"
#include "frame/modwatchdog.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "resource.h"
#include "serial/replies.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// A range's limits and unit; its index in kRanges is the range number the block stores.
struct AoRange {
    float low;
    float high;
    const char* unit;
};
const AoRange kRanges[AO_RANGES] = {
    {0.0f, 20.0f, "mA"},  {4.0f, 20.0f, "mA"}, {0.0f, 10.0f, "V"},
    {-10.0f, 10.0f, "V"}, {0.0f, 5.0f, "V"},   {-5.0f, 5.0f, "V"},
};

// Every lookup of the table goes through here, so out-of-range numbers give null instead of
// reading past the table.
const AoRange* RangeOf(int range) {
    return range >= 0 && range < AO_RANGES ? &kRanges[range] : nullptr;
}

// The value held within low..high; a value that is no number stays one.
float Within(float value, float low, float high) {
    // Comparisons with NaN are false, so NaN passes through unchanged; for example, Within(25, 4,
    // 20) gives 20.
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

} // namespace

// A range must be valid both for the type, which may offer fewer than AO_RANGES, and for the
// table.
int AoRangeKnown(int range, int ranges) {
    return range >= 0 && range < ranges && range < AO_RANGES;
}

// An unknown range gives 0..0; AoSafetyCode6021 then sees no span and uses the value unclamped,
// and SafeBounds hands the 0..0 to the dialog.
void AoRangeLimits(int range, float* low, float* high) {
    const AoRange* r = RangeOf(range);
    *low = r ? r->low : 0.0f;
    *high = r ? r->high : 0.0f;
}

// Current ranges get their own slew-rate texts and always use the range's limits as safety bounds.
int AoCurrentRange(int range) {
    return range == AO_RANGE_0_20_MA || range == AO_RANGE_4_20_MA;
}

// The empty string lets callers print the unit without checking for null.
const char* AoRangeUnit(int range) {
    const AoRange* r = RangeOf(range);
    return r ? r->unit : "";
}

// Under an unknown range the value, NaN included, is returned as it came.
float AoLimit(int range, float value) {
    const AoRange* r = RangeOf(range);
    return r ? Within(value, r->low, r->high) : value;
}

// The slew rate fills bits 2..5 and the checksum sets bit 6: slew 3 with checksum gives
// (3<<2)|0x40 = 0x4C, and slew 17 wraps to 1.
int AoDataFormat(int slewRate, int checksum) {
    return ((slewRate & 0x0F) << 2) | (checksum ? 0x40 : 0);
}

// Like AnalogConfigureModuleType but comparing both the type code and the data format, with the
// caller's checksum flag instead of the block's, and writing only when either differs.
int AoConfigure(const TemplateType* type, ModuleRecord* module, int address, int checksum,
                int typeCode, int dataFormat) {
    const int a = address & 0xFF;
    char text[TEMPLATE_QUERY_SIZE];
    snprintf(text, sizeof text, "$%02X2", a);
    if (!TemplateSendAndExpect(type, module, text, REPLY_CONFIGURATION, checksum, 0)) return 0;
    // "!AATTCCFF": the type code after the address, the data format last.
    BYTE code = 0;
    BYTE format = 0;
    // In "!AATTCCFF" position 3 is TT and position 7 is FF (0 '!', 1-2 AA, 5-6 CC).
    if (!ReplyByte(text, REPLY_CONFIGURATION, a, 3, &code) ||
        !ReplyByte(text, REPLY_CONFIGURATION, a, 7, &format))
        return TemplateStepFailed(module, IDS_COMM_PROBLEM);
    // One differing field is enough to rewrite the whole configuration.
    if (code == (typeCode & 0xFF) && format == (dataFormat & 0xFF)) return 1;
    snprintf(text, sizeof text, "%%%02X%02X%02X%02X%02X", a, a, typeCode & 0xFF,
             TemplatePortBaud(type, module) + 3, dataFormat & 0xFF);
    return TemplateSendAndExpect(type, module, text, REPLY_ACK, checksum, 0);
}

// Builds a 12-bit code scaled to 10 for the 0..10 V range and to 20 for every other range. NaN
// gives the range's low end; for example, 12 mA on 4..20 mA gives 12/20*4095 = 2457.
int AoSafetyCode6021(int range, float value) {
    float low = 0.0f;
    float high = 0.0f;
    AoRangeLimits(range, &low, &high);
    float v = isnan(value) ? low : high > low ? Within(value, low, high) : value;
    float fullScale = range == AO_RANGE_0_10_V ? 10.0f : 20.0f;
    return static_cast<int>(v / fullScale * 4095.0f) & 0xFFF;
}

// The range is ignored and the value clamped to ±10 in offset binary with 0x800 as zero: 5 V gives
// 0x800+1023 = 3071, -5 V gives 1025, and NaN gives 0x800.
int AoSafetyCode6024(int, float value) {
    float v = isnan(value) ? 0.0f : Within(value, -10.0f, 10.0f);
    int m = static_cast<int>(fabsf(v) / 10.0f * 2047.0f) & 0x7FF;
    return v >= 0.0f ? 0x800 + m : 0x800 - m;
}

// With `on`, the watchdog fields of `mess` itself are changed and `mess` is returned. Otherwise
// `off` is zeroed (watchdog off) with only the time set, so `off` must stay alive while the
// returned pointer is used.
const MessParam* AoStartWatch(MessParam* mess, BOOL on, int seconds, MessParam* off) {
    if (on) {
        mess->Watchdog_On = 1;
        mess->Watchdog_Time = seconds;
        return mess;
    }
    memset(off, 0, sizeof *off);
    off->Watchdog_Time = seconds;
    return off;
}

// Each channel gets a pair of steps: "#AAn<value>" expecting REPLY_ACK_OUTPUT, then "~AA5n"
// expecting REPLY_ACK. Channels outside `mask` get 0.0, and with the watchdog off no steps are
// built, but ModuleWatchdog7000 is still called.
int AoWatchdog7000Channels(const TemplateType* type, ModuleRecord* module, int checksum,
                           int address, const MessParam* watch, int channels, WORD mask,
                           const float* values, const char* format) {
    const int a = address & 0xFF;
    // The loop stops at TEMPLATE_CHANNELS, so at most two steps per channel fit this array.
    WatchdogStep steps[2 * TEMPLATE_CHANNELS];
    int count = 0;
    for (int n = 0; watch->Watchdog_On && n < channels && n < TEMPLATE_CHANNELS; n++) {
        char value[NUMBER_TEXT_SIZE];
        FormatDouble(value, sizeof value, format, (mask >> n) & 1 ? values[n] : 0.0);
        WatchdogStepFormat(&steps[count++], REPLY_ACK_OUTPUT, 0, "#%02X%c%s", a, '0' + n, value);
        WatchdogStepFormat(&steps[count++], REPLY_ACK, 10, "~%02X5%c", a, '0' + n);
    }
    return ModuleWatchdog7000(type, module, checksum, a, watch, WATCHDOG7_CLEAR_FIRST, steps, count,
                              10);
}

namespace {

// Only inputs 0..TEMPLATE_CHANNELS-1 have a write record; any other input gives null, so callers
// do nothing.
ChannelScan12* WriteRecord(ModuleRecord* module, int input) {
    if (input < 0 || input >= TEMPLATE_CHANNELS) return nullptr;
    return static_cast<ChannelScan12*>(module->apChannelScan[input]);
}

} // namespace

// The comparison is exact; after AoForgetWritten the marker makes it differ unless the wanted
// value equals AO_NOTHING_WRITTEN, and a NaN wanted value always differs.
int AoChangedWanted(ModuleRecord* module, int input) {
    ChannelScan12* scan = WriteRecord(module, input);
    return scan && scan->Channel_Value != scan->Last_Written;
}

// Called after a write so that an unchanged value is not sent again.
void AoChangedWritten(ModuleRecord* module, int input) {
    ChannelScan12* scan = WriteRecord(module, input);
    if (scan) scan->Last_Written = scan->Channel_Value;
}

// Forgetting every last-written value makes each channel count as changed on the next pass.
void AoForgetWritten(ModuleRecord* module) {
    for (int i = 0; i < TEMPLATE_CHANNELS; i++) {
        ChannelScan12* scan = WriteRecord(module, i);
        if (scan) scan->Last_Written = AO_NOTHING_WRITTEN;
    }
}

// Entry i's text is the string resource `first`+i; a selection outside 0..count-1 leaves the box
// with nothing selected.
void AoFillList(HWND dialog, int id, UINT first, int count, int selected) {
    HWND box = GetDlgItem(dialog, id);
    if (!box) return;
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; i++) {
        char text[64];
        if (LoadStringA(hInstDriver, first + static_cast<UINT>(i), text, sizeof text) <= 0)
            text[0] = 0;
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageA(box, CB_SETCURSEL,
                 static_cast<WPARAM>(selected >= 0 && selected < count ? selected : -1), 0);
}

void AoShowWatchdogControls(HWND dialog, BOOL on, int seconds, float value, const char* unit) {
    CheckDlgButton(dialog, IDC_AO_WATCHDOG_ON, on ? BST_CHECKED : BST_UNCHECKED);
    HWND time = GetDlgItem(dialog, IDC_WD_TIME);
    HWND safe = GetDlgItem(dialog, IDC_AO_SAFE_VALUE);
    if (time) SendMessageA(time, CB_RESETCONTENT, 0, 0);
    // The time list holds WATCHDOG_TIME_LOW..WATCHDOG_TIME_HIGH in order, so entry index = seconds
    // - WATCHDOG_TIME_LOW; with the watchdog off the list stays empty and the safety value shows
    // "---".
    if (on) {
        for (int s = WATCHDOG_TIME_LOW; s <= WATCHDOG_TIME_HIGH && time; s++) {
            char text[8];
            snprintf(text, sizeof text, "%d", s);
            SendMessageA(time, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        if (time)
            SendMessageA(time, CB_SETCURSEL, static_cast<WPARAM>(seconds - WATCHDOG_TIME_LOW), 0);
        char text[NUMBER_TEXT_SIZE];
        FormatNumber(text, value, 1);
        SetDlgItemTextA(dialog, IDC_AO_SAFE_VALUE, text);
        SetDlgItemTextA(dialog, IDC_AO_SAFE_UNIT, unit);
    } else {
        SetDlgItemTextA(dialog, IDC_AO_SAFE_VALUE, "---");
        SetDlgItemTextA(dialog, IDC_AO_SAFE_UNIT, "");
    }
    // Only the time list and the safety value are disabled when the watchdog is off; the check box
    // always stays usable.
    if (time) EnableWindow(time, on ? TRUE : FALSE);
    if (safe) EnableWindow(safe, on ? TRUE : FALSE);
}

void AoReadSafetyValue(HWND dialog, float low, float high, float* value) {
    char text[NUMBER_TEXT_SIZE];
    char shown[NUMBER_TEXT_SIZE];
    GetDlgItemTextA(dialog, IDC_AO_SAFE_VALUE, text, sizeof text);
    // The value as the edit shows it is the one held, to its last digit.
    FormatNumber(shown, *value, 1);
    // The edit shows one decimal, so held 2.345 appears as "2.3" and is kept if the text is
    // unchanged; an edited "7" with bounds 0..5 becomes 5.
    if (strcmp(text, shown) != 0) *value = Within(static_cast<float>(ParseNumber(text)), low, high);
    // Written back so the edit shows the value as held after clamping.
    FormatNumber(text, *value, 1);
    SetDlgItemTextA(dialog, IDC_AO_SAFE_VALUE, text);
}

int AoChosenWatchdogTime(HWND dialog) {
    LRESULT entry = SendDlgItemMessageA(dialog, IDC_WD_TIME, CB_GETCURSEL, 0, 0);
    // Answers 0 without a selection; AoModuleCommand then keeps the old time.
    if (entry < 0) return 0;
    int seconds = static_cast<int>(entry) + WATCHDOG_TIME_LOW;
    ClampInt(&seconds, WATCHDOG_TIME_LOW, WATCHDOG_TIME_HIGH);
    return seconds;
}

// ---- The multi-channel types ----

static_assert(offsetof(AoModuleType, type) == 0, "the template's record first");

// Valid only for types that really are AoModuleType; the static_assert keeps the template record
// at offset 0, so the two pointers coincide.
const AoModuleType* AoModuleOf(const TemplateType* type) {
    return reinterpret_cast<const AoModuleType*>(type);
}

namespace {

// The type's fields live at byte offsets inside the module's parameter block.
BYTE* At(void* param, int offset) {
    return static_cast<BYTE*>(param) + offset;
}

// Without per-channel ranges every channel shares slot 0, and any channel outside the table, -1
// included, also maps to slot 0.
int ChannelOf(const AoModuleType* ao, int channel) {
    return ao->rangePerChannel && channel >= 0 && channel < TEMPLATE_CHANNELS ? channel : 0;
}

int WatchdogChannelOf(const AoModuleType* ao, int channel) {
    return ao->watchdogPerChannel && channel >= 0 && channel < TEMPLATE_CHANNELS ? channel : 0;
}

// The bounds the dialog holds a channel's safety value within.
void SafeBounds(const AoModuleType* ao, int range, float* low, float* high) {
    // Voltage ranges use the type's own safety bounds when they span a nonempty interval; NaN
    // bounds fail the test and fall back to the range's limits.
    if (AoCurrentRange(range) || !(ao->safeHigh > ao->safeLow)) {
        AoRangeLimits(range, low, high);
    } else {
        *low = ao->safeLow;
        *high = ao->safeHigh;
    }
}

} // namespace

int* AoModuleRange(const AoModuleType* ao, void* param, int channel) {
    return reinterpret_cast<int*>(At(param, ao->rangeOffset)) + ChannelOf(ao, channel);
}

int* AoModuleSlew(const AoModuleType* ao, void* param, int channel) {
    return reinterpret_cast<int*>(At(param, ao->slewOffset)) + ChannelOf(ao, channel);
}

BOOL* AoModuleWatchdogOn(const AoModuleType* ao, void* param, int channel) {
    return reinterpret_cast<BOOL*>(At(param, ao->watchdogOnOffset)) +
           WatchdogChannelOf(ao, channel);
}

int* AoModuleWatchdogTime(const AoModuleType* ao, void* param, int channel) {
    return reinterpret_cast<int*>(At(param, ao->watchdogTimeOffset)) +
           WatchdogChannelOf(ao, channel);
}

// Unlike the other fields, safety values are always per channel and the index is not checked, so
// `channel` must be valid.
float* AoModuleSafe(const AoModuleType* ao, void* param, int channel) {
    return reinterpret_cast<float*>(At(param, ao->safeOffset)) + channel;
}

// Answers -1 for messages it does not handle, which AoModuleClassProc passes on to
// TemplateClassProc; `partner` comes from lParam and is used only by the messages that carry a
// module there.
int AoModuleClassMessage(const AoModuleType* ao, ModuleRecord* module, int msg, int wParam,
                         int lParam) {
    const TemplateType* type = &ao->type;
    ModuleRecord* partner = reinterpret_cast<ModuleRecord*>(lParam);
    switch (msg) {
    // With FAMILY_XX01 set, the layout check is skipped and answers 0.
    case MODMSG_CHECK_LAYOUT: return FAMILY_XX01 ? 0 : TemplateCheckChannelLayout(type, partner);
    case MODMSG_AFTER_LOAD: {
        // The settings stay as they were saved: the start holds the slew
        // rate and the safety values within their bounds where it sends them.
        int answer = TemplateAfterLoad(type, module);
        // Input values are forgotten after loading, so nothing from before the load counts as
        // wanted or written.
        TemplateForgetInputValues(module);
        return answer;
    }
    case MODMSG_INPUT_NAME:
        TemplateInputName(type, module, wParam, reinterpret_cast<const char*>(lParam),
                          ao->nameChannels);
        return PerformDefaultAction(module, msg, wParam, lParam);
    case MODMSG_SET_NAME_COPY:
        TemplateSetNameCopy(type, module, wParam, ao->nameChannels);
        return PerformDefaultAction(module, msg, wParam, lParam);
    case MODMSG_EXPORT_NAMES:
        return TemplateExportChannels(type, module, partner, ao->exportChannels);
    case MODMSG_IMPORT_NAMES:
        if (!TemplateCreateDefaults(type, module)) return 0;
        // At least 4 channels are imported even for types with fewer.
        return TemplateImportChannels(type, module, partner, ao->channels < 4 ? 4 : ao->channels);
    default: return -1;
    }
}

int AoModuleInputRange(const AoModuleType* ao, ModuleRecord* module, int input) {
    // An input that maps to no channel in use takes channel 0's range.
    int channel = TemplateChannelOfOutput(TemplateChannelsInUse(module, &ao->type), input);
    return *AoModuleRange(ao, module->pParam, channel < 0 ? 0 : channel);
}

float AoModuleLimit(const AoModuleType* ao, ModuleRecord* module, int input, float sample) {
    return AoLimit(AoModuleInputRange(ao, module, input), sample);
}

int AoModuleRangesKnown(const AoModuleType* ao, ModuleRecord* module) {
    WORD mask = TemplateChannelsInUse(module, &ao->type);
    // Only channels in use are checked; the first unknown range stops the start.
    for (int n = 0; n < ao->channels; n++)
        if ((mask >> n) & 1 && !AoRangeKnown(*AoModuleRange(ao, module->pParam, n), ao->ranges))
            return TemplateStepFailed(module, IDS_AO_UNKNOWN_RANGE);
    return 1;
}

int AoModuleAddRequests(ModuleRecord* module, const TemplateType* type,
                        int (*add)(ModuleRecord* module, int input, int channel, float* cell)) {
    WORD mask = TemplateChannelsInUse(module, type);
    // Forgetting the written values first makes every channel be written once the start runs.
    AoForgetWritten(module);
    for (int i = 0; i < TemplateInputs(module); i++) {
        int channel = TemplateChannelOfOutput(mask, i);
        ChannelScan* scan = TemplateChannelScan(module, i);
        // An input beyond the channels in use has no request and is never
        // written.
        if (channel < 0 || !scan) continue;
        int handle = add(module, i, channel, &scan->Channel_Value);
        // A failed request ends the loop with 0; handles stored for earlier inputs stay as they
        // are.
        if (handle < 0) return 0;
        scan->ScanHandle = handle;
    }
    return 1;
}

const MessParam* AoModuleStartWatch(const AoModuleType* ao, ModuleRecord* module, MessParam* off) {
    // The start's watchdog always follows channel 0's settings, even on types whose watchdog is
    // per channel.
    return AoStartWatch(TemplateMess(module, &ao->type), *AoModuleWatchdogOn(ao, module->pParam, 0),
                        *AoModuleWatchdogTime(ao, module->pParam, 0), off);
}

int AoModuleSlewRate(const AoModuleType* ao, void* param, int channel) {
    int rate = *AoModuleSlew(ao, param, channel);
    // Settings are loaded as saved, so an out-of-range slew rate is clamped here, where it is
    // sent.
    ClampInt(&rate, 0, ao->slewRates - 1);
    return rate;
}

float AoModuleSafeValue(const AoModuleType* ao, ModuleRecord* module, int channel) {
    float value = *AoModuleSafe(ao, module->pParam, channel);
    // A NaN safety value becomes 0 and is then held within the range, so 4..20 mA turns NaN into
    // 4.
    return AoLimit(*AoModuleRange(ao, module->pParam, channel), isnan(value) ? 0.0f : value);
}

namespace {

const AoModuleType* OpenModuleType() {
    // Every dialog function below does nothing when no setup dialog type is open.
    const TemplateType* type = SetupDialogTemplateType();
    return type ? AoModuleOf(type) : nullptr;
}

int CurrentOf(const AoModuleType* ao) {
    // -1 when CurrentChannel is outside the type's channels; per-channel settings then cannot be
    // changed.
    return CurrentChannel >= 0 && CurrentChannel < ao->channels ? CurrentChannel : -1;
}

void ShowModuleWatchdog(const AoModuleType* ao, HWND dialog, void* work, int ch) {
    // Without a channel, channel 0's range is used, the safety value shows 0 and no unit is shown.
    const int range = *AoModuleRange(ao, work, ch < 0 ? 0 : ch);
    AoShowWatchdogControls(
        dialog, *AoModuleWatchdogOn(ao, work, ch), *AoModuleWatchdogTime(ao, work, ch),
        ch < 0 ? 0.0f : *AoModuleSafe(ao, work, ch), ch < 0 ? "" : AoRangeUnit(range));
    // Controls are locked after AoShowWatchdogControls, because that call enables them again.
    if (ao->lockWatchdog && bExperimentIsRunning) {
        const int ids[] = {IDC_AO_WATCHDOG_ON, IDC_WD_TIME, IDC_AO_SAFE_VALUE};
        for (int id : ids) {
            HWND control = GetDlgItem(dialog, id);
            if (control) EnableWindow(control, FALSE);
        }
    }
}

void ReadModuleSafe(const AoModuleType* ao, HWND dialog, void* work, int ch) {
    // With the watchdog off the edit shows "---", which must not be parsed into the value.
    if (ch < 0 || !*AoModuleWatchdogOn(ao, work, ch)) return;
    float low = 0.0f;
    float high = 0.0f;
    SafeBounds(ao, *AoModuleRange(ao, work, ch), &low, &high);
    AoReadSafetyValue(dialog, low, high, AoModuleSafe(ao, work, ch));
}

void ModuleRangeChosen(const AoModuleType* ao, HWND dialog, void* work, int ch) {
    LRESULT entry = SendDlgItemMessageA(dialog, IDC_AO_RANGE, CB_GETCURSEL, 0, 0);
    // A per-channel range needs a channel; a shared range can be set with ch -1, which ChannelOf
    // sends to slot 0.
    if (entry < 0 || entry >= ao->ranges || (ao->rangePerChannel && ch < 0)) return;
    // Stores the channel's pending edits before the range changes, so the redisplay below does not
    // lose them.
    if (ch >= 0) SetupStoreChannelFields(dialog, ch);
    const int range = static_cast<int>(entry);
    *AoModuleRange(ao, work, ch) = range;
    // The channels of the range take its unit, and their safety values its
    // bounds.
    for (int n = 0; n < ao->channels; n++) {
        // A shared range changes every channel's unit and safety value, a per-channel one only
        // channel ch's.
        if (ao->rangePerChannel && n != ch) continue;
        snprintf(TemplateUnitIn(&ao->type, work, n), TEMPLATE_UNIT_CHARS, "%s", AoRangeUnit(range));
        float low = 0.0f;
        float high = 0.0f;
        SafeBounds(ao, range, &low, &high);
        float* safe = AoModuleSafe(ao, work, n);
        *safe = Within(*safe, low, high);
    }
    // Redisplayed so the slew list switches between the mA and V texts.
    if (ch >= 0) SetupShowChannelFields(dialog, ch);
}

} // namespace

void AoModuleShowChannel(HWND dialog, void* work, int ch) {
    const AoModuleType* ao = OpenModuleType();
    if (!ao || ch < 0 || ch >= ao->channels) return;
    const int range = *AoModuleRange(ao, work, ch);
    AoFillList(dialog, IDC_AO_RANGE, ao->rangeFirst, ao->ranges, range);
    // The slew texts depend on the range: current ranges use the slewMAFirst strings, voltage
    // ranges the slewVFirst ones.
    AoFillList(dialog, IDC_AO_SLEW, AoCurrentRange(range) ? ao->slewMAFirst : ao->slewVFirst,
               ao->slewRates, *AoModuleSlew(ao, work, ch));
    ShowModuleWatchdog(ao, dialog, work, ch);
}

void AoModuleStoreChannel(HWND dialog, void* work, int ch) {
    const AoModuleType* ao = OpenModuleType();
    if (!ao || ch < 0 || ch >= ao->channels) return;
    // Only the safety value is read here; the other controls store their settings in
    // AoModuleCommand as they change.
    ReadModuleSafe(ao, dialog, work, ch);
}

int AoModuleCommand(HWND dialog, void* work, int id, int code) {
    const AoModuleType* ao = OpenModuleType();
    if (!ao) return 0;
    const int ch = CurrentOf(ao);
    // Known controls answer 1 even when nothing changes; other ids answer 0.
    switch (id) {
    case IDC_AO_RANGE:
        if (code == CBN_SELCHANGE) ModuleRangeChosen(ao, dialog, work, ch);
        return 1;
    case IDC_AO_SLEW:
        if (code == CBN_SELCHANGE && (ch >= 0 || !ao->rangePerChannel)) {
            LRESULT entry = SendDlgItemMessageA(dialog, IDC_AO_SLEW, CB_GETCURSEL, 0, 0);
            if (entry >= 0 && entry < ao->slewRates)
                *AoModuleSlew(ao, work, ch) = static_cast<int>(entry);
        }
        return 1;
    case IDC_AO_WATCHDOG_ON:
        if (code == BN_CLICKED && (ch >= 0 || !ao->watchdogPerChannel)) {
            *AoModuleWatchdogOn(ao, work, ch) =
                IsDlgButtonChecked(dialog, IDC_AO_WATCHDOG_ON) == BST_CHECKED;
            ShowModuleWatchdog(ao, dialog, work, ch);
        }
        return 1;
    case IDC_WD_TIME:
        if (code == CBN_SELCHANGE && (ch >= 0 || !ao->watchdogPerChannel)) {
            int seconds = AoChosenWatchdogTime(dialog);
            if (seconds) *AoModuleWatchdogTime(ao, work, ch) = seconds;
        }
        return 1;
    case IDC_AO_SAFE_VALUE:
        // The safety value is taken when its edit loses focus, not at each keystroke.
        if (code == EN_KILLFOCUS) ReadModuleSafe(ao, dialog, work, ch);
        return 1;
    default: return 0;
    }
}

void AoModuleShowWatchdogGroup(HWND dialog, int shown) {
    const int ids[] = {IDC_AO_WATCHDOG_ON, IDC_WD_TIME,           IDC_AO_SAFE_VALUE,
                       IDC_AO_SAFE_UNIT,   IDC_AO_WATCHDOG_GROUP, IDC_AO_WATCHDOG_TIME_LABEL,
                       IDC_AO_SAFE_LABEL,  IDC_AO_SECONDS_LABEL};
    for (int id : ids) {
        HWND control = GetDlgItem(dialog, id);
        if (control) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

// Hides buttons `kept`..`buttons`-1 and moves the kept buttons and labels right by `shift`. The
// rectangles are mapped from screen to dialog coordinates, and every call shifts again.
void AoLayoutChannelButtons(HWND dialog, int kept, int buttons, int shift) {
    for (int i = kept; i < buttons; i++) {
        ShowWindow(GetDlgItem(dialog, IDC_CHANNEL_FIRST + i), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_AO_LABEL0 + i), SW_HIDE);
    }
    for (int i = 0; i < kept; i++) {
        const int ids[] = {IDC_CHANNEL_FIRST + i, IDC_AO_LABEL0 + i};
        for (int id : ids) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            RECT r;
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            MoveWindow(control, r.left + shift, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            ShowWindow(control, SW_SHOW);
        }
    }
}

int AoModuleClassProc(const AoModuleType* ao, const TemplateStartSteps* start,
                      const char* dialogName, const char* dialogNameWithRange, DLGPROC dialogProc,
                      ModuleRecord* module, int msg, int wParam, int lParam) {
    switch (msg) {
    case MODMSG_SETUP_DIALOG: {
        // FAMILY_XX03 and FAMILY_TELV use the dialog named with the range.
        const char* name = FAMILY_XX03 || FAMILY_TELV ? dialogNameWithRange : dialogName;
        DialogBoxParamA(hInstDriver, name, module->hwndModule, dialogProc, 0);
        return 1;
    }
    case MODMSG_START:
        // Old request handles are dropped and Channel_Index reset before the measurement starts,
        // so a new start begins from channel 0.
        TemplateForgetInputRequests(module);
        TemplateRuntimeOf(module)->Channel_Index = 0;
        return TemplateStartMeasurementWith(&ao->type, module, start);
    default: break;
    }
    int answer = AoModuleClassMessage(ao, module, msg, wParam, lParam);
    // Only messages AoModuleClassMessage leaves (-1) fall through to TemplateClassProc.
    return answer >= 0 ? answer : TemplateClassProc(&ao->type, module, msg, wParam, lParam);
}
