// What the analog input types share.
#include "frame/analogin.h"

#include "frame/fields.h"
#include "frame/start.h"
#include "host/driver.h"
#include "resource.h"
#include "serial/ports.h"
#include "serial/replies.h"
#include "serial/scan.h"

#include <stdio.h>

namespace {

// Only the low byte of the stored address is used, so "%02X" always prints exactly two hexadecimal
// digits; a stored 0x1A3, for example, becomes 0xA3.
int Address(const TemplateType* type, ModuleRecord* module) {
    return *TemplateAddress(module, type) & 0xFF;
}

// Read again at each call, so every command follows the block's current checksum setting.
int Checksum(const TemplateType* type, ModuleRecord* module) {
    return *TemplateUsesChecksum(type, module);
}

// A start command whose reply has the form of `kind`, naming `channel` where
// the form does (-1: none).
int Send(const TemplateType* type, ModuleRecord* module, char* text, int kind, int channel,
         int waitMs) {
    // The block's checksum setting goes with every command, so the module is addressed the way it
    // is configured to expect.
    return TemplateSendAndExpectChannel(type, module, text, kind, channel, Checksum(type, module),
                                        waitMs);
}

// Sends the read `text` and takes the byte of the two hexadecimal digits at
// `at` of its reply of `kind` about `channel` (-1: none); a reply without
// that form is a communication problem.
int ReadByte(const TemplateType* type, ModuleRecord* module, char* text, int kind, int channel,
             size_t at, int waitMs, BYTE* out) {
    // A failed send has already reported its own problem, so the 0 is passed on without a second
    // message.
    if (!Send(type, module, text, kind, channel, waitMs)) return 0;
    // The reply is parsed from `text`, the same buffer the command was written into; `at` counts
    // from the reply's first character.
    if (ReplyChannelByte(text, kind, Address(type, module), channel, at, out)) return 1;
    // A reply that arrived but does not match the expected form, address or channel ends the step
    // with a communication problem; the caller gets what TemplateStepFailed answers.
    return TemplateStepFailed(module, IDS_COMM_PROBLEM);
}

} // namespace

// A linear search in which the first matching entry wins when codes repeat; a null table or a
// count of zero or less gives -1.
int AnalogChoiceOfCode(const AnalogChoice* table, int count, int code) {
    for (int i = 0; table && i < count; i++)
        if (table[i].code == code) return i;
    return -1;
}

// Without the box or the table nothing changes, and the box keeps whatever entries it had.
void AnalogFillChoiceBox(HWND dialog, int id, const AnalogChoice* table, int count, int selected) {
    HWND box = GetDlgItem(dialog, id);
    if (!box || !table) return;
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; i++) {
        char text[128];
        // Every table entry adds exactly one string, empty when neither its text nor its resource
        // string exists, so box index i always stays table entry i.
        if (table[i].text)
            snprintf(text, sizeof text, "%s", table[i].text);
        else if (LoadStringA(hInstDriver, table[i].textId, text, sizeof text) <= 0)
            text[0] = 0;
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // A `selected` of -1 becomes the CB_SETCURSEL index that clears the selection.
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int AnalogChosenEntry(HWND dialog, int id, int count) {
    LRESULT entry = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR (-1) without a selection; an index at or past `count` can only
    // come from extra strings in the box, and it is refused rather than used to index the table.
    return entry >= 0 && entry < count ? static_cast<int>(entry) : -1;
}

void AnalogInitChoiceBox(HWND dialog, int id, const AnalogChoice* table, int count, int code) {
    // A code the table lacks gives -1, so the box is filled with nothing selected.
    AnalogFillChoiceBox(dialog, id, table, count, AnalogChoiceOfCode(table, count, code));
}

int AnalogChoiceCommand(HWND dialog, int id, int notification, const AnalogChoice* table, int count,
                        int* field) {
    // Other notifications, such as opening the list, must neither store nor report a choice.
    if (notification != CBN_SELCHANGE || !field) return -1;
    int entry = AnalogChosenEntry(dialog, id, count);
    // Without a valid selection `*field` keeps its old code.
    if (entry >= 0) *field = table[entry].code;
    return entry;
}

namespace {

// Queues a read of `channel` (-1: the whole module) into output j's value cell and answers the
// scan's handle; -1 without a scan record for j, with nothing queued.
int AddRead(ModuleRecord* module, const TemplateType* type, int j, int channel) {
    ChannelScan* scan = TemplateChannelScan(module, j);
    if (!scan) return -1;
    return ScanAddAiRead(TemplateCom(module, type)->Port_Number, Address(type, module), channel,
                         &scan->Channel_Value, Checksum(type, module));
}

} // namespace

int AnalogAddChannelRead(ModuleRecord* module, const TemplateType* type, int j, int c) {
    return AddRead(module, type, j, c);
}

// The channel argument is ignored; it is kept so this function has the same signature as
// AnalogAddChannelRead.
int AnalogAddModuleRead(ModuleRecord* module, const TemplateType* type, int j, int) {
    return AddRead(module, type, j, -1);
}

int AnalogReadModuleType(const TemplateType* type, ModuleRecord* module, BYTE* code) {
    char text[TEMPLATE_QUERY_SIZE];
    // For example, address 0x05 gives "$052".
    snprintf(text, sizeof text, "$%02X2", Address(type, module));
    // "!AATTCCFF": the type code is the two digits after the address.
    return ReadByte(type, module, text, REPLY_CONFIGURATION, -1, 3, 0, code);
}

int AnalogSetConfiguration(const TemplateType* type, ModuleRecord* module, int code, int waitMs) {
    int baud = TemplatePortBaud(type, module);
    int address = Address(type, module);
    char text[TEMPLATE_QUERY_SIZE];
    // NN repeats the current address so the address does not change; CC is TemplatePortBaud plus
    // 3, and FF is 0x40 with checksums on. For example, address 0x01, code 0x08, baud 3 and no
    // checksum give "%0101080600".
    snprintf(text, sizeof text, "%%%02X%02X%02X%02X%02X", address, address, code & 0xFF, baud + 3,
             Checksum(type, module) ? 0x40 : 0);
    // The module only acknowledges; `waitMs` gives it time to finish the write.
    return Send(type, module, text, REPLY_ACK, -1, waitMs);
}

int AnalogConfigureModuleType(const TemplateType* type, ModuleRecord* module, int code) {
    BYTE reported = 0;
    // A failed read ends here, and nothing is written.
    if (!AnalogReadModuleType(type, module, &reported)) return 0;
    // Only the low byte is compared, because the reply carries a single byte.
    if (reported == (code & 0xFF)) return 1;
    return AnalogSetConfiguration(type, module, code, 7000);
}

int AnalogConfigureModuleChoice(const TemplateType* type, ModuleRecord* module, int code,
                                const AnalogChoice* table, int count, UINT unknownText) {
    // The block's stored code is only a key; the module is sent the entry's moduleCode.
    int entry = AnalogChoiceOfCode(table, count, code);
    if (entry < 0) return TemplateStepFailed(module, unknownText);
    return AnalogConfigureModuleType(type, module, table[entry].moduleCode);
}

int AnalogReadChannelType(const TemplateType* type, ModuleRecord* module, int channel, BYTE* code) {
    char text[TEMPLATE_QUERY_SIZE];
    // For example, address 0x02 and channel 3 give "$028C3"; only the low four bits of the channel
    // fit its single digit.
    snprintf(text, sizeof text, "$%02X8C%01X", Address(type, module), channel & 0xF);
    // "!AACnRtt": the code follows the channel, which must be the one asked:
    // another channel's code is no answer to this question.
    return ReadByte(type, module, text, REPLY_CHANNEL_TYPE, channel & 0xF, 6, 0, code);
}

int AnalogSetChannelType(const TemplateType* type, ModuleRecord* module, int channel, int code,
                         int waitMs) {
    char text[TEMPLATE_QUERY_SIZE];
    // For example, address 0x02, channel 3 and code 0x0E give "$027C3R0E".
    snprintf(text, sizeof text, "$%02X7C%01XR%02X", Address(type, module), channel & 0xF,
             code & 0xFF);
    return Send(type, module, text, REPLY_ACK, -1, waitMs);
}

int AnalogConfigureChannelType(const TemplateType* type, ModuleRecord* module, int channel,
                               int wanted, int (*same)(int reported, int wanted), int waitMs) {
    BYTE reported = 0;
    if (!AnalogReadChannelType(type, module, channel, &reported)) return 0;
    // `same` lets a type accept a reported code that stands for the wanted one; without it the low
    // bytes must be equal, and any difference causes a write.
    if (same ? same(reported, wanted) : reported == (wanted & 0xFF)) return 1;
    return AnalogSetChannelType(type, module, channel, wanted, waitMs);
}

int AnalogReadChannelEnable(const TemplateType* type, ModuleRecord* module, BYTE* mask,
                            int waitMs) {
    char text[TEMPLATE_QUERY_SIZE];
    snprintf(text, sizeof text, "$%02X6", Address(type, module));
    // In "!AAMM" the mask starts at position 3, right after "!" and the address.
    return ReadByte(type, module, text, REPLY_CHANNEL_ENABLE, -1, 3, waitMs, mask);
}

int AnalogSetChannelEnable(const TemplateType* type, ModuleRecord* module, int mask, int waitMs) {
    char text[TEMPLATE_QUERY_SIZE];
    // Only the low byte of the mask is sent; for example, address 0x01 and mask 0x0F give
    // "$0150F".
    snprintf(text, sizeof text, "$%02X5%02X", Address(type, module), mask & 0xFF);
    return Send(type, module, text, REPLY_ACK, -1, waitMs);
}
