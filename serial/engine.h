// The request engine: exactly one transaction in flight for all ports and
// all blocks. A block begins a scan-list entry, then steps the engine on each
// of its processing calls until the reply is in or the transaction failed;
// a failure goes through the block's error policy.
#ifndef TELVIO_SERIAL_ENGINE_H
#define TELVIO_SERIAL_ENGINE_H

#include "host/records.h"
#include "host/ticks.h"
#include "serial/scan.h"

struct MessParam;

enum {
    SS_IDLE = 0,     // no transaction
    SS_BUSY = 1,     // begun: waiting for its write (the pause, a quiet line) or its reply
    SS_READY = 2,    // reply checked and stored into the entry's cell
    SS_ERROR = 3,    // failed; the error text waits for ScanErrorAction
    SS_FATAL = 4,    // kept for its value: a port that cannot be reopened fails the transaction
    SS_BADREPLY = 5, // wrong reply; seen only inside ScanStep
};

// Size of the error text.
#define SCAN_ERROR_TEXT_SIZE 384

// Idle, nothing current, every line unguarded: what a new scan list starts
// with.
void ScanEngineReset();
// 1 when begun (nothing is sent yet), 0 when there is no list or a
// transaction stands, -1 for a handle outside the list.
int ScanBegin(ScanHandle handle, ModuleRecord* block);
// The same for the retry of a block whose module has been failing: one
// attempt, no repeat (a refused write still reopens the port when
// ReOpenComOnError is set).
int ScanBeginRetry(ScanHandle handle, ModuleRecord* block);
// Advances the transaction and answers the state after the call. It never
// waits: while the pause between writes or a guarded line holds the write
// back, the call does nothing and answers SS_BUSY.
int ScanStep();
void ScanReset();
// The block's error policy after SS_ERROR; ends with ScanReset.
void ScanErrorAction(const MessParam* settings, int* waiting, double* resumeTime);

// The error text of a blocking query of `block` to the module at `address`
// on `port` that failed with `result` (a COM_* result; COM_OK for a reply
// that was not the one expected), for the next ScanErrorAction to report.
void ScanQueryFailed(ModuleRecord* block, int port, int address, int result);

int ScanState();
int ScanCurrentEntry();
const char* ScanErrorText();
// Experiment time at which the request in flight (its latest repeat) was
// written: the module read its value after it.
double ScanRequestTime();
// Lines dropped because they came while no request waited for them, since
// the scan list was made.
int ScanDroppedLines();
// Experiment time of the latest time-out, refused write or failed
// transaction on any line since the scan list was made; -1 for none.
double ScanTroubleTime();
// Replies taken are numbered from the plug-in's load; ScanLatestReply is the
// number of the one taken last (the one of a SS_READY transaction). A reply
// is handed over once the line has shown that no line follows it.
// ScanRepliesVerdict tells of the replies to the requests of `block`
// numbered above `after` and up to `upTo`: 1 all handed over, 0 one whose
// verdict is still open (a port's latest reply), -1 one withdrawn, as one of
// two answers.
int ScanLatestReply();
int ScanRepliesVerdict(const ModuleRecord* block, int after, int upTo);
// A look at every port with a reply whose verdict is open, without stepping
// the transaction: ScanStep makes it too.
void ScanLook();
// The verdicts still open are decided: each waits, at most as long as its
// reply took, for the line to stay quiet behind it. What the end of an
// experiment does before its values are handed over.
void ScanSettle();
// How long a line must stay silent, after a time-out, a wrong reply or a
// dropped line, before the next request goes out on it: a quarter of
// BusyTimeOut, from 50 ms to one second; microseconds. The asks of a
// blocking query keep the same guard.
FineTime ScanLineGuard();

// The ask of a blocking query (serial/startquery.h) is a transaction of the
// engine too, judged by the same rules as every request of the run: where
// its reply began, what the port owes, the quiet behind it, what the port
// reported of its bytes. It sends `command` to the module it addresses on
// `port` once (no repeat; the query decides on one), and takes a whole,
// clean line of one of the `count` forms (REPLY_* or SCAN_* kinds, naming
// that module and, where the form names one, `channel`; with no forms any
// whole line) within COM_QUERY_TIMEOUT_MS and `waitMs` after its write. 1
// when begun; 0 while a transaction of the run stands, or for a command
// that is none.
int ScanQueryBegin(int port, const char* command, int checksum, int waitMs, const int* kinds,
                   int count, int channel);
// Advances the ask, never waiting: SS_BUSY until it has ended, then
// SS_READY (a reply taken) or SS_ERROR. No keep-alive goes out meanwhile.
int ScanQueryStep();
// 1 once the ask's command has gone out.
int ScanQueryWritten();
// Ends the ask and leaves the engine idle: its COM_* result (COM_OK with a
// line that has none of the forms: *form -1), its last line in `reply`, and
// in *twice whether a second line came right behind a reply of its form.
int ScanQueryEnd(char* reply, int size, int* form, int* twice);
// The verdict on the reply numbered `serial` (ScanLatestReply): 1 handed
// over, 0 still open, -1 withdrawn as one of two answers.
int ScanReplyVerdict(int serial);

#endif
