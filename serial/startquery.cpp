// The blocking query of a start and of the module test, with its repeat.
#include "serial/startquery.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "host/ticks.h"
#include "serial/engine.h"
#include "serial/monitor.h"
#include "serial/replies.h"
#include "serial/sercomm.h"

#include "resource.h"

#include <stdio.h>
#include <string.h>

namespace {

// An ask and its repeat; a reply that needs a second that agrees, three.
const int kAsks = 2;
const int kConfirmedAsks = 3;
// The second miss ends the query.
const int kMisses = 2;
// Asks in a row without any line after which a module counts as silent.
const int kSilentAsks = 2;

// The modules silent in the asks of this start, by port, address and
// checksum: a module that uses checksums ignores every command without
// them, so its silence to those tells nothing of the others.
struct Silence {
    int port;
    int address;
    int checksum;
    int asks; // asks in a row that brought no line
};
const int kSilenceSlots = 32;
Silence silences[kSilenceSlots];

Silence* SilenceOf(int port, int address, int checksum) {
    Silence* free = nullptr;
    for (Silence& s : silences) {
        if (s.asks > 0 && s.port == port && s.address == address && s.checksum == checksum)
            return &s;
        if (!free && s.asks == 0) free = &s;
    }
    return free;
}

int SilentAsks(int port, int address, int checksum) {
    const Silence* s = SilenceOf(port, address, checksum);
    return s && s->port == port && s->address == address && s->checksum == checksum ? s->asks : 0;
}

void NoteAsk(int port, int address, int checksum, int heard) {
    Silence* s = SilenceOf(port, address, checksum);
    if (!s) return;
    if (heard) {
        s->asks = 0;
        return;
    }
    s->port = port;
    s->address = address;
    s->checksum = checksum;
    s->asks++;
}

INT_PTR CALLBACK ProgrammingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: CenterDialog(dialog, nullptr); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// What one ask brought.
struct Asked {
    int result;  // COM_*
    int form;    // the index of the form its reply has; -1 for none
    int heard;   // the port brought bytes while it was asked
    int written; // the command went out
    int twice;   // a second line came behind the reply: one of two answers
};

// The ask may take as long as the pause between writes, a guarded line's
// quiet, the reply's time-out and the programming wait, and the quiet
// behind its reply: never longer than this.
FineTime AskBound(int waitMs) {
    return (3 * COM_QUERY_TIMEOUT_MS + waitMs) * FINE_PER_MS;
}

// One ask of `command`, a transaction of the request engine stepped until
// it has ended and its reply's verdict is known. In the family "XX01" the
// module stores what it was told before it answers: while `waitMs` passes
// after the write, "Programming Module..." is shown and nothing else goes
// out.
Asked AskOnce(int port, const char* command, char* reply, int size, int checksum, int waitMs,
              const int* kinds, int count, int channel) {
    Asked a = {COM_FAILED, -1, 0, 0, 0};
    reply[0] = 0;
    if (!FAMILY_XX01) waitMs = 0;
    const unsigned long before = ComBytesHeard(port);
    if (!ScanQueryBegin(port, command, checksum, waitMs, kinds, count, channel)) return a;
    const FineTime bound = AskBound(waitMs);
    FineTime begun = FineNow();
    FineTime writtenAt = 0;
    HWND dialog = nullptr;
    int state = SS_BUSY;
    for (;;) {
        state = ScanQueryStep();
        if (!a.written && ScanQueryWritten()) {
            a.written = 1;
            writtenAt = FineNow();
            if (waitMs > 0) {
                char note[32];
                snprintf(note, sizeof note, "Waiting %d msec", waitMs);
                MonitorNote(note);
                dialog = CreateDialogParamA(hInstDriver, "DLG_PROGRAMMING", nullptr,
                                            ProgrammingDlgProc, 0);
            }
        }
        const int waiting = a.written && waitMs > 0 &&
                            !FinePassed(&writtenAt, static_cast<FineTime>(waitMs) * FINE_PER_MS);
        if (state != SS_BUSY && !waiting) break;
        if (FinePassed(&begun, bound)) break;
        if (waiting) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        Sleep(1);
    }
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    const int serial = ScanLatestReply();
    a.result = ScanQueryEnd(reply, size, &a.form, &a.twice);
    if (state == SS_BUSY) a.result = a.written ? COM_TIMEOUT : COM_FAILED;
    if (a.result == COM_OK && a.form >= 0) {
        // Handed over once the line has shown that no second answer
        // follows it; a line behind it withdraws it.
        int verdict = ScanReplyVerdict(serial);
        for (FineTime waited = FineNow(); verdict == 0 && !FinePassed(&waited, bound);
             verdict = ScanReplyVerdict(serial)) {
            Sleep(1);
            ScanLook();
        }
        if (verdict != 1) {
            a.form = -1;
            a.twice = 1;
        }
    }
    a.heard = ComBytesHeard(port) != before;
    return a;
}

// An ask whose reply fits no form, counted by what came.
void CountMiss(StartQueryLog* log, const char* command, const char* reply, const Asked& a) {
    if (!a.written) {
        log->unwritten++;
        return;
    }
    if (!a.heard) {
        log->silent++;
        return;
    }
    BYTE named = 0;
    if (!a.twice && (reply[0] == '!' || reply[0] == '?') &&
        ParseHexByteAt(reply, strlen(reply), 1, &named) &&
        named != ReplyAddressOfCommand(command)) {
        log->foreign++;
        return;
    }
    if (!a.twice && a.result == COM_OK && reply[0] != '!' && reply[0] != '?') {
        log->otherKind++;
        return;
    }
    log->broken++;
}

// A form whose reply alone decides nothing: it needs a second that agrees.
int NeedsSecond(int kind) {
    return ReplyFreeLength(kind) || kind == REPLY_REFUSED;
}

int AnyNeedsSecond(const int* kinds, int count) {
    for (int i = 0; i < count; i++)
        if (NeedsSecond(kinds[i])) return 1;
    return 0;
}

} // namespace

void StartQueryBegin() {
    for (Silence& s : silences)
        s = Silence();
}

int StartQuery(int port, const char* command, char* reply, int size, int checksum, int waitMs,
               const int* kinds, int count, int channel, StartQueryLog* log) {
    StartQueryLog own;
    if (log == nullptr) log = &own;
    memset(log, 0, sizeof *log);
    log->result = COM_FAILED;
    if (command == nullptr || reply == nullptr || size <= 0 || kinds == nullptr || count <= 0)
        return -1;
    char asked[SCAN_REQUEST_SIZE];
    if (strlen(command) >= sizeof asked) {
        reply[0] = 0;
        return -1;
    }
    snprintf(asked, sizeof asked, "%s", command);
    const int address = ReplyAddressOfCommand(asked);

    // The whole replies so far that wait for a second, none agreeing with
    // another.
    char whole[kConfirmedAsks - 1][COM_REPLY_SIZE];
    int wholeForm[kConfirmedAsks - 1];
    int wholeCount = 0;
    int misses = 0;
    int missed = 0; // the last ask missed: the next one is its repeat
    // A module silent in the asks before asks once, while it stays silent.
    int once = SilentAsks(port, address, checksum ? 1 : 0) >= kSilentAsks;
    int asks = AnyNeedsSecond(kinds, count) ? kConfirmedAsks : kAsks;
    // The last ask timed out: its line may still come.
    int owed = 0;
    int forgiven = 0;
    char line[COM_REPLY_SIZE];
    for (int ask = 0; ask < asks && misses < kMisses; ask++) {
        if (ask > 0) {
            if (once && missed) break;
            if (missed) MonitorNote("Repeat");
        }
        Asked a = AskOnce(port, asked, line, sizeof line, checksum, waitMs, kinds, count, channel);
        snprintf(reply, static_cast<size_t>(size), "%s", line);
        log->asks++;
        log->result = a.result;
        if (a.written) NoteAsk(port, address, checksum ? 1 : 0, a.heard);
        if (a.heard) once = 0;
        int form = a.form;
        // A reply longer than the caller can hold is none it can read.
        if (form >= 0 && strlen(line) >= static_cast<size_t>(size)) form = -1;
        if (form < 0) {
            // The late answer to the ask before, to the same command, came
            // beside this one's: two answers of one question. That late
            // reply costs one more ask, never the query.
            if (a.twice && owed && !forgiven) {
                forgiven = 1;
                if (asks < kConfirmedAsks) asks = kConfirmedAsks;
            } else {
                CountMiss(log, asked, line, a);
                misses++;
            }
            owed = a.written && a.result == COM_TIMEOUT;
            missed = 1;
            continue;
        }
        owed = 0;
        if (!NeedsSecond(kinds[form])) return form;
        for (int i = 0; i < wholeCount; i++)
            if (wholeForm[i] == form && strcmp(whole[i], line) == 0) return form;
        // The first whole reply waits for a second; one that agrees with
        // none before it is a miss.
        missed = wholeCount > 0;
        misses += missed;
        if (wholeCount < kConfirmedAsks - 1) {
            snprintf(whole[wholeCount], sizeof whole[0], "%s", line);
            wholeForm[wholeCount++] = form;
        }
    }
    log->unconfirmed = wholeCount;
    return -1;
}

int QueryCom(int port, char* buffer, int maxlen, int checksum, int waitMs) {
    if (buffer == nullptr || maxlen <= 0) return COM_FAILED;
    char command[SCAN_REQUEST_SIZE];
    if (strlen(buffer) >= sizeof command) {
        buffer[0] = 0;
        return COM_FAILED;
    }
    snprintf(command, sizeof command, "%s", buffer);
    char line[COM_REPLY_SIZE];
    Asked a = AskOnce(port, command, line, sizeof line, checksum, waitMs, nullptr, 0, -1);
    if (a.result == COM_OK && a.twice) a.result = COM_DAMAGED;
    if (a.result == COM_OK && strlen(line) >= static_cast<size_t>(maxlen)) {
        snprintf(buffer, static_cast<size_t>(maxlen), "%s", line);
        return COM_FAILED;
    }
    snprintf(buffer, static_cast<size_t>(maxlen), "%s", a.result == COM_TIMEOUT ? "" : line);
    return a.result;
}
