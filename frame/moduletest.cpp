// The module test, the probes and the small helpers around them.
#include "frame/moduletest.h"
#include "host/driver.h"
#include "host/host.h"
#include "serial/replies.h"
#include "serial/sercomm.h"
#include "serial/startquery.h"

#include "resource.h"

#include <stdio.h>
#include <string.h>

namespace {

// The host's channel table lies in its packed record, not always at an
// address an int may be stored at: each number is copied in byte by byte.
void ChannelsFromMask(void* channels, UINT count, WORD mask) {
    if (count > 16) count = 16;
    int bit = 0;
    for (UINT j = 0; j < count; j++) {
        while (bit < 15 && !(mask & (1u << bit)))
            bit++;
        int channel = bit + 1;
        memcpy(static_cast<BYTE*>(channels) + j * sizeof channel, &channel, sizeof channel);
        bit++;
    }
}

void LoadText(UINT id, char* buffer, int size) {
    if (LoadStringA(hInstDriver, id, buffer, size) <= 0) buffer[0] = 0;
}

// What a module's name says of its model: the decimal number its first
// five characters begin with, blanks before it skipped and its sign taken
// ("!0B7017-1" is a 7017, "!0A12AB" a 12, "!01123456" a 12345, "!01 7018"
// and "!01+7018" a 7018, "!01-123" a -123), 0 for a name that begins with no
// number ("!01TANK1", "!01T7017").
int ModelOfName(const char* reply) {
    const char* c = reply + 3;
    const char* end = reply + 8;
    for (const char* r = reply; r < end; r++)
        if (*r == 0) end = r;
    while (c < end && *c == ' ')
        c++;
    int sign = 1;
    if (c < end && (*c == '+' || *c == '-')) {
        if (*c == '-') sign = -1;
        c++;
    }
    int model = 0;
    for (; c < end && *c >= '0' && *c <= '9'; c++)
        model = model * 10 + (*c - '0');
    return sign * model;
}

} // namespace

void SetInputChannelsFromMask(ModuleRecord* module, WORD mask) {
    if (module) ChannelsFromMask(module->aiInputChannel, module->uInputs, mask);
}

void SetOutputChannelsFromMask(ModuleRecord* module, WORD mask) {
    if (module) ChannelsFromMask(module->aiOutputChannel, module->uOutputs, mask);
}

int ProbeChecksum(int port, int address) {
    char command[8];
    snprintf(command, sizeof command, "$%02X2", address & 0xFF);
    char reply[20];
    // The configuration ("!AATTCCFF") or the refusal ("?AA") of a module
    // that takes no command without its checksum.
    static const int kinds[] = {REPLY_CONFIGURATION, REPLY_REFUSED};
    StartQueryLog plain;
    if (StartQuery(port, command, reply, sizeof reply, 0, 0, kinds, 2, -1, &plain) == 0)
        return PROBE_PLAIN;
    StartQueryLog summed;
    if (StartQuery(port, command, reply, sizeof reply, 1, 0, kinds, 2, -1, &summed) >= 0)
        return PROBE_CHECKSUMS;
    // A line of this module that came but could not be read; another
    // module's answer is none from this one.
    int unreadable = plain.broken + plain.otherKind + summed.broken + summed.otherKind;
    return unreadable ? PROBE_UNREADABLE : PROBE_NO_REPLY;
}

int ReadModuleName(int port, int address, int checksum) {
    char command[8];
    snprintf(command, sizeof command, "$%02XM", address & 0xFF);
    char reply[30];
    static const int kinds[] = {REPLY_MODEL, REPLY_REFUSED};
    StartQueryLog log;
    int form = StartQuery(port, command, reply, sizeof reply, checksum, 0, kinds, 2, -1, &log);
    if (form == 0) {
        const int model = ModelOfName(reply);
        return model > 99999 ? -2 : model;
    }
    // It refuses the command, twice: a module that names no model.
    if (form == 1) return 0;
    // Answering with lines of another kind than a '!' reply: it names no
    // model either. Anything else gave no name to be sure of: an ask left
    // without any line (the module answered its probe, so its name was lost
    // or came too late, and what the name decides cannot be left out on
    // that), a '!' reply cut short, of another module or another question, a
    // wrong checksum, a damaged line, a line too long or never ended, names
    // or refusals that disagree.
    if (log.silent + log.broken + log.foreign + log.unwritten + log.unconfirmed > 0)
        return MODEL_UNSETTLED;
    return 0;
}

int ModelAccepted(const int* models, int count, int model) {
    for (int i = 0; models && i < count; i++) {
        int m = models[i];
        if (m == model) return 1;
        if (m < MODEL_ENDING_IN(0, 2) || model <= 0) continue;
        int digits = m / 100000;
        int modulo = digits == 2 ? 100 : digits == 3 ? 1000 : 0;
        if (modulo && model % modulo == m % 100000) return 1;
    }
    return 0;
}

int TestModule(int port, int address, const int* models, int count) {
    if (bExperimentIsRunning) return 0;
    if (port < 1 || port > 16) {
        ShowWarningById(" ?", IDS_TEST_BAD_PORT);
        return 0;
    }
    if (address < MinModuleAddress) {
        ShowWarningById(" ?", IDS_TEST_BAD_ADDRESS);
        return 0;
    }
    BeginWaitCursor();
    StartQueryBegin();
    char format[64];
    LoadText(IDS_TEST_CAPTION, format, sizeof format);
    char caption[96];
    snprintf(caption, sizeof caption, format, port, address);
    if (!OpenCom(port, caption)) {
        EndWaitCursor();
        return 0;
    }
    int probe = ProbeChecksum(port, address);
    char text[320];
    if (probe != PROBE_CHECKSUMS && probe != PROBE_PLAIN) {
        CloseCom(port);
        EndWaitCursor();
        LoadText(probe == PROBE_UNREADABLE ? IDS_REPLY_UNREADABLE : IDS_TEST_NO_REPLY, text,
                 sizeof text);
        MessageBoxA(GetActiveWindow(), text, caption, MB_OK | MB_ICONERROR);
        return 0;
    }
    int model = ReadModuleName(port, address, probe == PROBE_CHECKSUMS);
    CloseCom(port);

    // The same acceptance as the start of the type: a model the start would
    // refuse is never reported as okay.
    UINT id;
    UINT icon = MB_ICONERROR;
    int okay = 0;
    if (model == 0 && ModelAccepted(models, count, model)) {
        id = IDS_TEST_UNKNOWN;
        icon = MB_ICONINFORMATION;
    } else if (model == 0) {
        // The module names no model, and the type's start takes none such.
        id = IDS_WRONG_MODULE;
    } else if (ModelAccepted(models, count, model)) {
        id = IDS_TEST_OKAY;
        icon = MB_ICONINFORMATION;
        okay = 1;
    } else if (model < 0) {
        // A name that could not be settled is shown as no reply.
        id = model == -2 ? IDS_USES_CHECKSUMS : IDS_TEST_NO_REPLY;
    } else {
        id = IDS_TEST_WRONG_TYPE;
    }
    char textFormat[250];
    LoadText(id, textFormat, sizeof textFormat);
    snprintf(text, sizeof text, textFormat, model);
    if (id == IDS_TEST_OKAY || id == IDS_TEST_UNKNOWN) {
        char line[80];
        LoadText(probe == PROBE_CHECKSUMS ? IDS_TEST_WITH_CHECKSUMS : IDS_TEST_NO_CHECKSUMS, line,
                 sizeof line);
        size_t used = strlen(text);
        snprintf(text + used, sizeof text - used, "\n%s", line);
    }
    MessageBoxA(GetActiveWindow(), text, caption, MB_OK | icon);
    EndWaitCursor();
    return okay;
}
