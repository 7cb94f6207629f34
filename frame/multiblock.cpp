// The frame of the block types that present one hardware module as several
// linked blocks.
#include "frame/multiblock.h"

#include "frame/chanbar.h"
#include "frame/digital.h"
#include "frame/fields.h"
#include "frame/lifecycle.h"
#include "frame/messparam.h"
#include "frame/moduletest.h"
#include "frame/poll.h"
#include "frame/start.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "resource.h"
#include "serial/modtable.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/scan.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

const char kNone[] = "- - -";
// The longest name the creation dialogs compare.
const int kComboTextChars = 100;

// Resolves one of the type's field offsets into the block's own parameter record. The offsets are
// byte offsets, as `MULTI_FIELDS_OF` builds them with `offsetof`.
int* Field(ModuleRecord* module, int offset) {
    return MultiFieldIn(module->pParam, offset);
}

// On a master, the union of the function or port bits that the blocks of its hardware module have
// taken. New blocks and deletions keep this up to date.
int* PortAssigned(const MultiBlockType* type, ModuleRecord* module) {
    return Field(module, type->fields.portAssigned);
}

// On a master, the bits of the blocks of its module that are input blocks. Creation and deletion
// set and clear it together with `PortAssigned`.
int* ConfigInput(const MultiBlockType* type, ModuleRecord* module) {
    return Field(module, type->fields.configInput);
}

void BlockName(const ModuleRecord* module, char* name, int size) {
    TemplateBlockName(module, name, size);
}

// The channel numbers of the block's own side: outputs of an input block,
// inputs of an output block.
void SetChannelNumbers(const MultiBlockType* type, ModuleRecord* module) {
    // An input block delivers into the worksheet, so its channels are outputs. An output block's
    // channels are inputs.
    WORD mask = *TemplateMask(module, type->frame);
    if (MultiIsInput(type, module))
        SetOutputChannelsFromMask(module, mask);
    else
        SetInputChannelsFromMask(module, mask);
}

// A mask of the low `channels` bits, for example 3 gives 0x0007. Zero or fewer gives 0, and
// `TEMPLATE_CHANNELS` or more gives 0xFFFF, so the shift never reaches the width of the type.
WORD ChannelBits(int channels) {
    if (channels <= 0) return 0;
    if (channels >= TEMPLATE_CHANNELS) return 0xFFFF;
    return static_cast<WORD>((1u << channels) - 1);
}

// A loaded record's channels: those of the block's functions that the mask
// holds, one channel of the block's side each, none of the other.
void FitChannels(const MultiBlockType* type, ModuleRecord* module) {
    // The stored mask is cut to the channels the block's bits and function allow. For example, 4
    // channels and a stored 0x00F3 leave 0x0003, so the count below is 2.
    WORD* mask = TemplateMask(module, type->frame);
    *mask &= ChannelBits(MultiChannels(type, module));
    // Each remaining mask bit is one channel on the block's side.
    UINT count = static_cast<UINT>(CountBits(*mask));
    int input = MultiIsInput(type, module);
    // The record is resized only when it differs: the count on the block's side and zero on the
    // other.
    if (input ? module->uOutputs != count || module->uInputs != 0
              : module->uInputs != count || module->uOutputs != 0)
        ChangeModuleSize(module, input ? 0 : count, input ? count : 0);
    // The channel numbers are set after the resize, so they match the new sizes.
    SetChannelNumbers(type, module);
}

// A block beyond the table is refused with the type's warning.
int TableFull(const MultiBlockType* type, ModuleRecord* module) {
    // Returns 1 and warns, with the block's name as title, once the table holds `MULTI_BLOCKS_MAX`
    // blocks. Callers then refuse the block before they change anything.
    if (type->table->count < MULTI_BLOCKS_MAX) return 0;
    char name[16];
    BlockName(module, name, sizeof name);
    ShowWarning(name, type->fullText);
    return 1;
}

void Append(const MultiBlockType* type, ModuleRecord* module) {
    MultiBlockTable* t = type->table;
    // Checks the bound again, so a full table silently drops the block rather than writing past
    // the array.
    if (t->count < MULTI_BLOCKS_MAX) t->blocks[t->count++] = module;
}

int HasFreeBits(const MultiBlockType* type, ModuleRecord* master) {
    // For example, functions 7 with assigned 3 gives 3 != 7, so bit 4 is still free.
    return (*PortAssigned(type, master) & type->functions) != type->functions;
}

} // namespace

int* MultiFieldIn(void* param, int offset) {
    // `param` may be the block's record or a working copy of it. The offset counts bytes from its
    // start.
    return reinterpret_cast<int*>(static_cast<BYTE*>(param) + offset);
}

int MultiIsMaster(const MultiBlockType* type, ModuleRecord* module) {
    // Any nonzero stored value counts as master.
    return *Field(module, type->fields.isMaster) != 0;
}

int MultiIsInput(const MultiBlockType* type, ModuleRecord* module) {
    return *Field(module, type->fields.isInput) != 0;
}

int MultiBits(const MultiBlockType* type, ModuleRecord* module) {
    // Bits outside the type's functions are ignored, whatever the record holds.
    return *Field(module, type->fields.portMask) & type->functions;
}

int MultiModuleType(const MultiBlockType* type, ModuleRecord* module) {
    // A type without a function field (offset -1) reports function 0.
    return type->fields.moduleType >= 0 ? *Field(module, type->fields.moduleType) : 0;
}

int MultiMasterID(const MultiBlockType* type, ModuleRecord* module) {
    return *Field(module, type->fields.masterId);
}

MultiRuntime* MultiRuntimeOf(ModuleRecord* module) {
    // This relies on every runtime record of these types starting with a `MultiRuntime`.
    return static_cast<MultiRuntime*>(module->pRuntime);
}

int MultiChannels(const MultiBlockType* type, ModuleRecord* module) {
    // The channels callback is optional. Without one the block has no channels, which the setup
    // dialog refuses.
    if (!type->channels) return 0;
    return type->channels(MultiBits(type, module), MultiModuleType(type, module));
}

int MultiCount(const MultiBlockType* type) {
    return type->table->count;
}

ModuleRecord* MultiBlockAt(const MultiBlockType* type, int index) {
    const MultiBlockTable* t = type->table;
    // An index outside 0 to count-1 gives null rather than a stale slot.
    return index >= 0 && index < t->count ? t->blocks[index] : nullptr;
}

int MultiIndexOf(const MultiBlockType* type, const ModuleRecord* module) {
    const MultiBlockTable* t = type->table;
    for (int i = 0; i < t->count; i++)
        if (t->blocks[i] == module) return i;
    return -1;
}

int MultiNextOpenMaster(const MultiBlockType* type, int from) {
    // A negative `from` starts at 0. Only masters are considered, because only they hold
    // `PortAssigned`.
    for (int i = from < 0 ? 0 : from; i < MultiCount(type); i++) {
        ModuleRecord* b = MultiBlockAt(type, i);
        if (MultiIsMaster(type, b) && HasFreeBits(type, b)) return i;
    }
    return -1;
}

ModuleRecord* MultiFindMaster(const MultiBlockType* type, ModuleRecord* module) {
    if (!module) return nullptr;
    // A slave is matched by MasterID. The first master in table order with that ID is its master.
    if (MultiIsMaster(type, module)) return module;
    int id = MultiMasterID(type, module);
    for (int i = 0; i < MultiCount(type); i++) {
        ModuleRecord* b = MultiBlockAt(type, i);
        if (MultiIsMaster(type, b) && MultiMasterID(type, b) == id) return b;
    }
    return nullptr;
}

ModuleRecord* MultiServingMaster(const MultiBlockType* type, ModuleRecord* module) {
    ModuleRecord* master = MultiFindMaster(type, module);
    // `Serving` is set only by a master's successful start and is cleared by every start and stop.
    // After a stop or a failed start, this returns null.
    return master && MultiRuntimeOf(master)->Serving ? master : nullptr;
}

ModuleRecord* MultiNextOfModule(const MultiBlockType* type, ModuleRecord* master, int* index) {
    int id = MultiMasterID(type, master);
    // `*index` is advanced past every block examined, so the next call continues from there. The
    // master itself is returned too, since its MasterID matches.
    while (*index < MultiCount(type)) {
        ModuleRecord* b = MultiBlockAt(type, (*index)++);
        if (MultiMasterID(type, b) == id) return b;
    }
    return nullptr;
}

ModuleRecord* MultiBlockServing(const MultiBlockType* type, ModuleRecord* master, int bits) {
    int i = 0;
    for (ModuleRecord* b = MultiNextOfModule(type, master, &i); b;
         b = MultiNextOfModule(type, master, &i))
        if (MultiBits(type, b) & bits) return b;
    return nullptr;
}

int MultiCreateDefaults(const MultiBlockType* type, ModuleRecord* module) {
    MultiBlockTable* t = type->table;
    // The order is table room, then the dialog, then the bits. Any refusal returns 0 before the
    // record or the table is touched.
    if (TableFull(type, module)) return 0;
    // The fields are master, bits, input and moduleType: cancelled, no bits, an input block,
    // function 0.
    MultiChoice choice = {MULTI_CANCELLED, 0, 1, 0};
    if (!type->runPortDialog || !type->runPortDialog(type, &choice)) return 0;
    ModuleRecord* master = nullptr;
    if (choice.master != MULTI_NEW_MODULE) {
        // The dialog's index must still name a master of this table.
        master = MultiBlockAt(type, choice.master);
        if (!master || !MultiIsMaster(type, master)) return 0;
    }
    // A function or port belongs to one block of a hardware module.
    int bits = choice.bits & type->functions;
    // Bits already taken by other blocks of the chosen module are dropped. For example, a choice
    // of 3 with 1 assigned leaves 2. If nothing is left, the creation is refused.
    if (master) bits &= ~*PortAssigned(type, master);
    if (bits == 0) return 0;

    // From here on the choice is written into the new block's parameter record.
    void* p = module->pParam;
    const MultiFields& f = type->fields;
    *TemplateVersion(module) = 1;
    *MultiFieldIn(p, f.isMaster) = master ? 0 : 1;
    *MultiFieldIn(p, f.isInput) = choice.input ? 1 : 0;
    *MultiFieldIn(p, f.portMask) = bits;
    if (f.moduleType >= 0) *MultiFieldIn(p, f.moduleType) = choice.moduleType;
    *MultiFieldIn(p, f.masterId) = master ? MultiMasterID(type, master) : t->nextMasterID;
    *MultiFieldIn(p, f.configInput) = choice.input ? bits : 0;
    // Only a master holds `portAssigned`. A slave's bits are added to its master's at the end.
    if (!master) *MultiFieldIn(p, f.portAssigned) = bits;

    WORD* mask = TemplateMask(module, type->frame);
    // A fresh record with no channels gets one channel on its side and mask 1. Otherwise its
    // present count on its side is kept, clipped to the function's channels: 8 outputs with a
    // 4-channel function give 0x00FF & 0x000F = 0x000F.
    if (module->uInputs == 0 && module->uOutputs == 0) {
        *mask = 1;
        if (choice.input)
            module->uOutputs = 1;
        else
            module->uInputs = 1;
    } else {
        int count = static_cast<int>(choice.input ? module->uOutputs : module->uInputs);
        *mask = ChannelBits(count) & ChannelBits(MultiChannels(type, module));
    }
    SetChannelNumbers(type, module);
    *TemplateAddress(module, type->frame) = MinModuleAddress;
    PortTableGet(TemplateCom(module, type->frame), ComPortsDefined);
    // The type's defaults run after the frame's fields, so they can override them.
    if (type->defaults) type->defaults(module);
    MessParam* settings = TemplateMess(module, type->frame);
    // The measurement settings are initialised before `ModuleTableAdd` takes them.
    InitMessParam(settings);

    if (!master) {
        // Only a new hardware module enters the module table. If that fails, 0 is returned before
        // `Append`, so the block table is unchanged. `nextMasterID` advances only after success
        // and stops at `INT_MAX`.
        if (!ModuleTableAdd(module, settings, type->frame->model)) return 0;
        if (t->nextMasterID < INT_MAX) t->nextMasterID++;
    } else {
        *PortAssigned(type, master) |= bits;
        if (choice.input)
            *ConfigInput(type, master) |= bits;
        else
            *ConfigInput(type, master) &= ~bits;
    }
    Append(type, module);
    return 1;
}

int MultiAfterLoad(const MultiBlockType* type, ModuleRecord* module) {
    MultiBlockTable* t = type->table;
    if (TableFull(type, module)) return 0;
    // Records with a version below 1 are refused before any field is read.
    if (*TemplateVersion(module) < 1) {
        ShowWarning("Error", "Old module format (not supported)");
        return 0;
    }
    // Below, the flags are brought to 0 or 1 and every bit field is cut to the type's functions,
    // so a loaded record cannot claim bits the type lacks.
    void* p = module->pParam;
    const MultiFields& f = type->fields;
    *MultiFieldIn(p, f.isMaster) = *MultiFieldIn(p, f.isMaster) ? 1 : 0;
    *MultiFieldIn(p, f.isInput) = *MultiFieldIn(p, f.isInput) ? 1 : 0;
    *MultiFieldIn(p, f.portMask) &= type->functions;
    *MultiFieldIn(p, f.configInput) &= type->functions;
    *MultiFieldIn(p, f.portAssigned) &= type->functions;
    // The type's own limits apply before the channels are fitted, because the channel count
    // depends on the bits and the function.
    if (type->limitLoaded) type->limitLoaded(module);
    int master = MultiIsMaster(type, module);
    char name[16];
    BlockName(module, name, sizeof name);
    // Only the master's serial and measurement settings are used; a slave's
    // are those it was created with and must not change the port table.
    if (master) {
        // A master whose measurement settings are refused is not loaded. Its port settings are
        // merged into the port table.
        if (!MessParamAfterLoad(name, TemplateMess(module, type->frame))) return 0;
        PortTableMerge(TemplateCom(module, type->frame));
    }
    FitChannels(type, module);
    // As in creation, only a master enters the module table, and a failure returns 0 before
    // `Append`.
    if (master && !ModuleTableAdd(module, TemplateMess(module, type->frame), type->frame->model))
        return 0;
    int id = MultiMasterID(type, module);
    // Keeps `nextMasterID` above every loaded ID. For example, loading ID 105 while the next ID is
    // 101 makes it 106, so a new module never reuses an ID.
    if (id >= t->nextMasterID && id < INT_MAX) t->nextMasterID = id + 1;
    Append(type, module);
    return 1;
}

int MultiDeleteModule(const MultiBlockType* type, ModuleRecord* module) {
    int master = MultiIsMaster(type, module);
    // A master leaves the module table even when it never entered the block table.
    if (master) ModuleTableRemove(module);
    int index = MultiIndexOf(type, module);
    // A block whose creation or load was refused never entered the table.
    if (index < 0) return 1;
    int bits = MultiBits(type, module);
    if (master) {
        // The heir inherits the module's assignments without the departing master's own bits.
        int assigned = *PortAssigned(type, module) & ~bits;
        int config = *ConfigInput(type, module) & ~bits;
        // The next block of the hardware module takes over, with everything
        // that makes it talk to the same module the same way.
        ModuleRecord* heir = nullptr;
        int id = MultiMasterID(type, module);
        // The heir is the first other block in table order with the same MasterID.
        for (int i = 0; i < MultiCount(type) && !heir; i++) {
            ModuleRecord* b = MultiBlockAt(type, i);
            if (b != module && MultiMasterID(type, b) == id) heir = b;
        }
        if (heir) {
            *Field(heir, type->fields.isMaster) = 1;
            *PortAssigned(type, heir) = assigned;
            *ConfigInput(type, heir) = config;
            // The measurement and serial settings and the address are copied byte for byte, so the
            // heir talks to the same module the same way.
            memcpy(TemplateMess(heir, type->frame), TemplateMess(module, type->frame),
                   sizeof(MessParam));
            memcpy(TemplateCom(heir, type->frame), TemplateCom(module, type->frame),
                   sizeof(ComSettings));
            *TemplateAddress(heir, type->frame) = *TemplateAddress(module, type->frame);
            // The heir enters the module table in the old master's place.
            ModuleTableAdd(heir, TemplateMess(heir, type->frame), type->frame->model);
        }
    } else {
        // A slave frees its bits at its master, so a later block can take them.
        ModuleRecord* owner = MultiFindMaster(type, module);
        if (owner) {
            *PortAssigned(type, owner) &= ~bits;
            *ConfigInput(type, owner) &= ~bits;
        }
    }
    MultiBlockTable* t = type->table;
    // The later blocks shift down one slot, which keeps the table order, and the freed last slot
    // is set to null.
    for (int i = index; i + 1 < t->count; i++)
        t->blocks[i] = t->blocks[i + 1];
    t->count--;
    t->blocks[t->count] = nullptr;
    return 1;
}

int MultiSetChannelTiming(const MultiBlockType* type, ModuleRecord* module, int output) {
    // A slave's output timing is set from its master's measurement settings.
    ModuleRecord* master = MultiFindMaster(type, module);
    if (!master) {
        char name[16];
        BlockName(module, name, sizeof name);
        ShowWarning(name, "Slave has no master");
        return 0;
    }
    return TemplateSetOutputTiming(module, output, TemplateMess(master, type->frame));
}

int MultiStartMeasurement(const MultiBlockType* type, ModuleRecord* module,
                          const TemplateStartSteps* masterSteps) {
    MultiRuntime* rt = MultiRuntimeOf(module);
    // `Serving` is cleared first, so a failed start leaves it 0.
    rt->Serving = 0;
    if (MultiIsMaster(type, module)) {
        int started = TemplateStartMeasurementWith(type->frame, module, masterSteps);
        rt->Serving = started ? 1 : 0;
        return started;
    }
    // A slave talks to no module: the master's start configures it and
    // registers the requests of every block of the hardware module, in
    // whichever order the host starts them.
    MonitorExperimentStarted();
    BeginWaitCursor();
    // If the scan list cannot be created, the slave's start fails and the wait cursor is restored.
    if (!ScanListCreate()) {
        EndWaitCursor();
        return 0;
    }
    ModuleRecord* master = MultiFindMaster(type, module);
    if (!master) {
        char name[16];
        BlockName(module, name, sizeof name);
        ShowWarning(name, "Slave module has no master");
        EndWaitCursor();
        return 0;
    }
    // The slave issues no requests of its own, so it has no scan handle and starts with no pending
    // error wait.
    rt->Frame.ScanHandle = -1;
    rt->Frame.Error_Waiting = 0;
    rt->Frame.Resume_Time = 0.0;
    // The slave's timing comes from its master's measurement settings, so it paces like the
    // master.
    TemplateTiming(&rt->Frame, TemplateMess(master, type->frame));
    ModuleTableResetCursor();
    EndWaitCursor();
    return 1;
}

int MultiStopMeasurement(const MultiBlockType* type, ModuleRecord* module) {
    // Cleared before the template's stop, so `MultiServingMaster` returns null once a stop has
    // begun.
    MultiRuntimeOf(module)->Serving = 0;
    return TemplateStopMeasurement(module, type->frame);
}

int MultiClassProc(const MultiBlockType* type, ModuleRecord* module, int msg, int wParam,
                   int lParam) {
    switch (msg) {
    // Each role of the frame is answered here. Every other message goes to the template's class
    // procedure.
    case MODMSG_CREATE: return MultiCreateDefaults(type, module);
    case MODMSG_DELETE: return MultiDeleteModule(type, module);
    case MODMSG_AFTER_LOAD: return MultiAfterLoad(type, module);
    case MODMSG_STOP: return MultiStopMeasurement(type, module);
    case MODMSG_OUTPUT_NAMES:
        TemplateOutputNames(type->frame, module);
        return PerformDefaultAction(module, msg, wParam, lParam);
    case MODMSG_CHANNEL_TIMING: return MultiSetChannelTiming(type, module, wParam);
    case MODMSG_GET_UNIT:
        // The index must lie within 0 to `TEMPLATE_CHANNELS`-1, and the type must have a unit
        // field. The unit's address is returned as the int answer.
        if (wParam < 0 || wParam >= TEMPLATE_CHANNELS || type->frame->unitOffset < 0) return 0;
        return static_cast<int>(
            reinterpret_cast<uintptr_t>(TemplateUnitIn(type->frame, module->pParam, wParam)));
    default: return TemplateClassProc(type->frame, module, msg, wParam, lParam);
    }
}

int MultiProcess(const MultiBlockType* type, ModuleRecord* module,
                 void (*hardwareIO)(ModuleRecord* master), void (*exchange)(ModuleRecord* module)) {
    // The hand-over comes first, before any serial work in this call.
    PollHandOver();
    // The serial work is done only by a master, and only when the module table's current entry is
    // this block, which is its round-robin turn. The exchange runs on every call, for masters and
    // slaves alike.
    if (MultiIsMaster(type, module) && ModuleTableCurrent() == module && hardwareIO)
        hardwareIO(module);
    if (exchange) exchange(module);
    return 1;
}

int MultiDeliver(ModuleRecord* master, ModuleRecord* module, const float* values, int count,
                 double time) {
    // The sample distance and block count are the receiving block's own, not the master's.
    const TemplateRuntime* timing = &MultiRuntimeOf(module)->Frame;
    return PollDeliverFrom(master, module, 0, count, values, time, timing->Sample_Seconds,
                           timing->Block_Samples);
}

DWORD MultiTakeChannels(ModuleRecord* module, WORD mask, DWORD* image) {
    DWORD inputs = 0;
    DigitalTakeInputs(module, mask, image, &inputs);
    DWORD channels = 0;
    // Input bit i of `inputs` maps to channel c, the i-th set bit of `mask`. For example, with
    // mask 0x0005, input 0 is channel 0 and input 1 is channel 2; values for both give 0x0005.
    for (int i = 0; i < TEMPLATE_CHANNELS; i++) {
        // c is negative when the mask has fewer set bits than i, and such an input is skipped.
        int c = TemplateChannelOfOutput(mask, i);
        if ((inputs & (1u << i)) && c >= 0) channels |= 1u << c;
    }
    return channels;
}

namespace {

void Enable(HWND dialog, int id, int on) {
    HWND control = GetDlgItem(dialog, id);
    // A control the dialog lacks is ignored.
    if (control) EnableWindow(control, on ? TRUE : FALSE);
}

// The combo box of a creation dialog: the masters with free bits, the first
// selected, and its table index; with none, "- - -" disabled and -1.
int FillMasters(const MultiBlockType* type, HWND dialog, int comboId) {
    SendDlgItemMessageA(dialog, comboId, CB_RESETCONTENT, 0, 0);
    HWND combo = GetDlgItem(dialog, comboId);
    int first = MultiNextOpenMaster(type, 0);
    if (first < 0) {
        SendDlgItemMessageA(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone));
        SendDlgItemMessageA(dialog, comboId, CB_SETCURSEL, 0, 0);
        if (combo) EnableWindow(combo, FALSE);
        return -1;
    }
    if (combo) EnableWindow(combo, TRUE);
    // The list follows table order, the same order `MasterOfCombo` walks, and the loop ends when
    // `MultiNextOpenMaster` returns -1.
    for (int i = first; i >= 0; i = MultiNextOpenMaster(type, i + 1)) {
        char name[16];
        BlockName(MultiBlockAt(type, i), name, sizeof name);
        SendDlgItemMessageA(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendDlgItemMessageA(dialog, comboId, CB_SETCURSEL, 0, 0);
    return first;
}

// The master whose name the combo box shows (the first of that name among
// those listed); -1 for none.
int MasterOfCombo(const MultiBlockType* type, HWND dialog, int comboId) {
    LRESULT selected = SendDlgItemMessageA(dialog, comboId, CB_GETCURSEL, 0, 0);
    // With no selection there is no master.
    if (selected < 0) return -1;
    LRESULT length =
        SendDlgItemMessageA(dialog, comboId, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    // The text's length is checked before it is copied into the fixed buffer.
    if (length < 0 || length > kComboTextChars) return -1;
    char text[kComboTextChars + 1];
    SendDlgItemMessageA(dialog, comboId, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                        reinterpret_cast<LPARAM>(text));
    for (int i = MultiNextOpenMaster(type, 0); i >= 0; i = MultiNextOpenMaster(type, i + 1)) {
        char name[16];
        BlockName(MultiBlockAt(type, i), name, sizeof name);
        if (strcmp(name, text) == 0) return i;
    }
    return -1;
}

// A new hardware module: the combo box shows "- - -", disabled.
void ShowNewModule(HWND dialog, const MultiCreationIds* ids) {
    SendDlgItemMessageA(dialog, ids->modules, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, ids->modules, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone));
    SendDlgItemMessageA(dialog, ids->modules, CB_SETCURSEL, 0, 0);
    Enable(dialog, ids->modules, 0);
    // The two buttons form one radio group from `newModule` to `joinModule`.
    CheckRadioButton(dialog, ids->newModule, ids->joinModule, ids->newModule);
}

// Joining a module: the masters with free bits listed and the first chosen,
// or, with none, a new hardware module. The master's index or
// MULTI_NEW_MODULE.
int ShowJoinModule(const MultiBlockType* type, HWND dialog, const MultiCreationIds* ids) {
    int master = FillMasters(type, dialog, ids->modules);
    if (master < 0) {
        ShowNewModule(dialog, ids);
        return MULTI_NEW_MODULE;
    }
    CheckRadioButton(dialog, ids->newModule, ids->joinModule, ids->joinModule);
    return master;
}

} // namespace

int MultiCreationInit(const MultiBlockType* type, HWND dialog, const MultiCreationIds* ids) {
    int master = ShowJoinModule(type, dialog, ids);
    // With no open master, joining is not offered.
    if (master < 0) Enable(dialog, ids->joinModule, 0);
    return master;
}

int MultiCreationCommand(const MultiBlockType* type, HWND dialog, const MultiCreationIds* ids,
                         MultiChoice* choice, int id, int code) {
    if (id == ids->modules) {
        // Only a selection change alters the choice. Other notifications of the combo box are
        // consumed.
        if (code != CBN_SELCHANGE) return MULTI_COMMAND_TAKEN;
        choice->master = MasterOfCombo(type, dialog, id);
        // A name that matches no open master falls back to a new hardware module.
        if (choice->master < 0) choice->master = MULTI_NEW_MODULE;
        return MULTI_COMMAND_MASTER;
    }
    if (code != BN_CLICKED) return MULTI_COMMAND_OTHER;
    if (id == IDOK) {
        EndDialog(dialog, 1);
        return MULTI_COMMAND_TAKEN;
    }
    if (id == IDCANCEL) {
        choice->master = MULTI_CANCELLED;
        EndDialog(dialog, 0);
        return MULTI_COMMAND_TAKEN;
    }
    if (id == ids->newModule) {
        // Already on a new module, or cancelled: the click changes nothing.
        if (choice->master < 0) return MULTI_COMMAND_TAKEN;
        choice->master = MULTI_NEW_MODULE;
        ShowNewModule(dialog, ids);
        return MULTI_COMMAND_MASTER;
    }
    if (id == ids->joinModule) {
        // The list is refilled only when coming from a new module. With none open,
        // `ShowJoinModule` falls back to a new module.
        if (choice->master < 0) choice->master = ShowJoinModule(type, dialog, ids);
        return MULTI_COMMAND_MASTER;
    }
    return MULTI_COMMAND_OTHER;
}

int MultiRunCreationDialog(const char* templateName, DLGPROC proc, MultiChoice* choice,
                           MultiChoice* out) {
    choice->master = MULTI_CANCELLED;
    INT_PTR result = DialogBoxParamA(hInstDriver, templateName, hwndHost, proc, 0);
    // Any end other than OK, including a dialog that could not be created, counts as cancelled.
    if (result != 1) choice->master = MULTI_CANCELLED;
    *out = *choice;
    // Returns 1 only for a master index or a new module, with some bits. For example,
    // `MULTI_CANCELLED` (-2) gives 0.
    return out->master >= MULTI_NEW_MODULE && out->bits != 0;
}

namespace {

// The creation dialog that is open.
struct FunctionDialogState {
    // Null whenever no function dialog is running. The dialog procedure then ignores every
    // message.
    const MultiBlockType* type;
    const MultiFunctionDialog* dialog;
    MultiChoice choice;
};
// Dialog procedures receive no context here, so the running dialog's state lives in this one
// instance.
FunctionDialogState functionDialog;

// Function offsets 3 to 5 follow the order analog input, digital output, digital input.
enum {
    kNewModule = 0, // offsets of the controls from MultiFunctionDialog.firstId
    kJoinModule = 1,
    kModules = 2,
    kAnalogInput = 3,
    kDigitalOutput = 4,
    kDigitalInput = 5,
};

int FunctionId(int offset) {
    return functionDialog.dialog->firstId + offset;
}

void ChooseFunction(HWND dialog, int offset) {
    static const int kTypes[] = {0, 1, 2};
    static const int kBits[] = {1, 2, 4};
    // n runs from 0 to 2 and selects the function's type and bit. Only digital output (n 1) is an
    // output block. For example, offset 4 gives bits 2 and input 0.
    int n = offset - kAnalogInput;
    functionDialog.choice.moduleType = kTypes[n];
    functionDialog.choice.bits = kBits[n];
    functionDialog.choice.input = n != 1;
    CheckRadioButton(dialog, FunctionId(kAnalogInput), FunctionId(kDigitalInput),
                     FunctionId(offset));
}

// The functions still free at the chosen master, the first of them chosen.
void EnableFunctions(HWND dialog) {
    MultiChoice& c = functionDialog.choice;
    // With a new module (negative master), nothing is taken yet.
    ModuleRecord* master = c.master >= 0 ? MultiBlockAt(functionDialog.type, c.master) : nullptr;
    int taken = master ? *PortAssigned(functionDialog.type, master) : 0;
    for (int offset = kAnalogInput; offset <= kDigitalInput; offset++)
        Enable(dialog, FunctionId(offset), 1);
    // Starts on analog input, then moves to the first function still free: taken 1 gives digital
    // output, and taken 3 gives digital input. With only 2 taken, analog input stays chosen.
    ChooseFunction(dialog, kAnalogInput);
    if (taken & 1) {
        Enable(dialog, FunctionId(kAnalogInput), 0);
        ChooseFunction(dialog, kDigitalOutput);
    }
    if (taken & 2) {
        Enable(dialog, FunctionId(kDigitalOutput), 0);
        if (taken & 1) ChooseFunction(dialog, kDigitalInput);
    }
    if (taken & 4) Enable(dialog, FunctionId(kDigitalInput), 0);
}

MultiCreationIds Ids() {
    return MultiCreationIds{FunctionId(kNewModule), FunctionId(kJoinModule), FunctionId(kModules)};
}

INT_PTR CALLBACK FunctionDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // Messages are ignored outside `MultiRunFunctionDialog`, where the type is null.
    if (!functionDialog.type) return FALSE;
    MultiChoice& c = functionDialog.choice;
    const MultiCreationIds ids = Ids();
    if (msg == WM_INITDIALOG) {
        CenterDialog(dialog, GetParent(dialog));
        // The initial master choice is made first, then the functions free at it are shown.
        c.master = MultiCreationInit(functionDialog.type, dialog, &ids);
        EnableFunctions(dialog);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // The shared controls come first. A change of module refreshes which functions are free.
    switch (MultiCreationCommand(functionDialog.type, dialog, &ids, &c, id, code)) {
    case MULTI_COMMAND_TAKEN: return TRUE;
    case MULTI_COMMAND_MASTER: EnableFunctions(dialog); return TRUE;
    default: break;
    }
    if (code != BN_CLICKED) return FALSE;
    if (id == IDHELP) {
        ShowDriverHelp(HELP_CONTEXT, functionDialog.dialog->helpContext);
        return TRUE;
    }
    int offset = id - functionDialog.dialog->firstId;
    // Only the three function buttons remain. Any other click is left to the default handling.
    if (offset < kAnalogInput || offset > kDigitalInput) return FALSE;
    ChooseFunction(dialog, offset);
    return TRUE;
}

} // namespace

int MultiRunFunctionDialog(const MultiBlockType* type, const MultiFunctionDialog* dialog,
                           MultiChoice* choice) {
    // The state is set before the dialog runs and reset after it, so the procedure sees it only
    // while the dialog is open.
    functionDialog.type = type;
    functionDialog.dialog = dialog;
    functionDialog.choice = MultiChoice{MULTI_CANCELLED, 0, 1, 0};
    int chosen = MultiRunCreationDialog(dialog->templateName, FunctionDlgProc,
                                        &functionDialog.choice, choice);
    functionDialog.type = nullptr;
    return chosen;
}

void MultiShowMasterName(const MultiBlockType* type, ModuleRecord* module, HWND dialog, int id) {
    ModuleRecord* master = MultiFindMaster(type, module);
    char name[16];
    if (master)
        BlockName(master, name, sizeof name);
    else
        snprintf(name, sizeof name, "%s", kNone);
    SetDlgItemTextA(dialog, id, name);
}

namespace {

// A slave's boxes: its master's port and address (`keep`), or nothing.
void SlaveBoxes(const MultiBlockType* type, ModuleRecord* module, HWND dialog, int keep) {
    ModuleRecord* master = MultiFindMaster(type, module);
    if (keep) {
        int port = master ? TemplateCom(master, type->frame)->Port_Number : -1;
        int row = -1;
        // The row is searched only within `NumComPorts` and `MAX_COM_PORTS`. A master port not
        // found, or no master, leaves -1, which clears the combo box's selection.
        for (int i = 0; i < NumComPorts && i < MAX_COM_PORTS && row < 0; i++)
            if (PortTable[i].Port_Number == port) row = i;
        SendDlgItemMessageA(dialog, IDC_SETUP_PORT, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        int address = master ? *TemplateAddress(master, type->frame) : -1;
        // Addresses from `MinModuleAddress` to 255 map to list entries counted from
        // `MinModuleAddress`. For example, `MinModuleAddress`+3 gives entry 3. Any other address
        // gives -1, no selection.
        int entry = address >= MinModuleAddress && address <= 255 ? address - MinModuleAddress : -1;
        SendDlgItemMessageA(dialog, IDC_SETUP_ADDRESS, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    } else {
        SendDlgItemMessageA(dialog, IDC_SETUP_PORT, CB_RESETCONTENT, 0, 0);
        SendDlgItemMessageA(dialog, IDC_SETUP_ADDRESS, CB_RESETCONTENT, 0, 0);
    }
    // These controls are disabled for a slave, so its port, address, test and measurement stay
    // with its master.
    const int kLocked[] = {IDC_SETUP_PORT, IDC_SETUP_ADDRESS, IDC_SETUP_TEST,
                           IDC_SETUP_MEASUREMENT};
    for (int id : kLocked)
        Enable(dialog, id, 0);
}

} // namespace

INT_PTR MultiSetupDialogProc(const MultiBlockType* type, const SetupDialogType* dialogType,
                             int keepBoxes, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        ModuleRecord* module = HostCurrentModule();
        // A missing block or parameter record counts as 0 channels and ends the dialog with the
        // internal error.
        int channels = module && module->pParam ? MultiChannels(type, module) : 0;
        if (channels <= 0 || channels > TEMPLATE_CHANNELS) {
            ShowInternalError("Number of channels", __FILE__, __LINE__);
            EndDialog(dialog, 0);
            return TRUE;
        }
        // The common setup fills the boxes first. For a slave, `SlaveBoxes` then overrides them.
        INT_PTR answer = SetupDialogProc(dialogType, dialog, msg, wParam, lParam);
        if (!MultiIsMaster(type, module)) SlaveBoxes(type, module, dialog, keepBoxes);
        return answer;
    }
    case WM_COMMAND:
        // The block keeps at least one channel.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED && ChannelBarMask(dialog) == 0)
            return TRUE;
        break;
    default: break;
    }
    return SetupDialogProc(dialogType, dialog, msg, wParam, lParam);
}
