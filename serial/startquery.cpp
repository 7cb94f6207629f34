// The blocking query of a start and of the module test, with its repeat.
#include "serial/startquery.h"
#include "host/numbers.h"
#include "host/ticks.h"
#include "serial/monitor.h"
#include "serial/replies.h"
#include "serial/sercomm.h"

#include <stdio.h>
#include <string.h>

namespace {

// An ask and its repeat; a free-length reply needs a second that agrees.
const int kAsks = 2;
const int kFreeLengthAsks = 3;
// The second miss ends the query.
const int kMisses = 2;
// The line is quiet behind a reply once a character right behind it would
// have begun to come, with the port's lag.
const FineTime kBehindWithin = 2 * FINE_PER_MS;
// A command as long as any a start sends, with room to spare; a longer one
// is not sent at all.
const int kCommandSize = 64;

// The index of the kind whose form the reply has; -1 for none.
int FormOf(const char* command, const char* reply, int result, const int* kinds, int count,
           int channel) {
    for (int i = 0; i < count; i++)
        if (ReplyAnswers(command, reply, result, kinds[i], channel)) return i;
    return -1;
}

// An ask whose reply fits no form, counted by what came.
void CountMiss(StartQueryLog* log, const char* command, const char* reply, int result) {
    if (reply[0] == 0 && result == COM_TIMEOUT) {
        log->silent++;
        return;
    }
    if (reply[0] == 0 && result == COM_FAILED) {
        log->unwritten++;
        return;
    }
    BYTE named = 0;
    if ((reply[0] == '!' || reply[0] == '?') && ParseHexByteAt(reply, strlen(reply), 1, &named) &&
        named != ReplyAddressOfCommand(command)) {
        log->foreign++;
        return;
    }
    if (result == COM_OK && reply[0] != '!' && reply[0] != '?') {
        log->otherKind++;
        return;
    }
    log->broken++;
}

int AnyFreeLength(const int* kinds, int count) {
    for (int i = 0; i < count; i++)
        if (ReplyFreeLength(kinds[i])) return 1;
    return 0;
}

} // namespace

int StartQuery(int port, const char* command, char* reply, int size, int checksum, int waitMs,
               const int* kinds, int count, int channel, StartQueryLog* log) {
    StartQueryLog own;
    if (log == nullptr) log = &own;
    memset(log, 0, sizeof *log);
    log->result = COM_FAILED;
    if (command == nullptr || reply == nullptr || size <= 0) return -1;
    char asked[kCommandSize];
    if (strlen(command) >= sizeof asked) {
        reply[0] = 0;
        return -1;
    }
    snprintf(asked, sizeof asked, "%s", command);

    // The whole free-length replies so far, none agreeing with another.
    char whole[kFreeLengthAsks - 1][COM_REPLY_SIZE];
    int wholeCount = 0;
    int misses = 0;
    int missed = 0; // the last ask missed: the next one is its repeat
    const int asks = AnyFreeLength(kinds, count) ? kFreeLengthAsks : kAsks;
    for (int ask = 0; ask < asks && misses < kMisses; ask++) {
        if (ask > 0) {
            if (missed) MonitorNote("Repeat");
            ComAwaitQuiet(port, ComCharTime(port) + kBehindWithin);
        }
        snprintf(reply, static_cast<size_t>(size), "%s", asked);
        int result = QueryCom(port, reply, size, checksum, waitMs);
        log->asks++;
        log->result = result;
        int form = FormOf(asked, reply, result, kinds, count, channel);
        if (form < 0) {
            CountMiss(log, asked, reply, result);
            misses++;
            // A time-out is in the monitor already: only a refused reply is
            // noted as the reason to ask again.
            missed = reply[0] != 0 || result != COM_TIMEOUT;
            continue;
        }
        if (!ReplyFreeLength(kinds[form])) return form;
        for (int i = 0; i < wholeCount; i++)
            if (strcmp(whole[i], reply) == 0) return form;
        // The first whole reply waits for a second; one that agrees with
        // none before it is a miss.
        missed = wholeCount > 0;
        misses += missed;
        if (wholeCount < kFreeLengthAsks - 1)
            snprintf(whole[wholeCount++], sizeof whole[0], "%s", reply);
    }
    log->unconfirmed = wholeCount;
    return -1;
}
