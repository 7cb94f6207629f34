// The blocking query of a start and of the module test: every probe, name,
// read of a setting, write and its acknowledgement, and watchdog command of
// a start, and both queries of the "Test" button, pass here. Each ask is a
// transaction of the request engine (ScanQueryBegin), so a line is judged
// at a start as in the run: a line that began before the command was heard
// is dropped whole, a line the port owes after a time-out is never the
// answer to a later ask, a reply is taken once nothing that could be a
// second answer has come behind it, and a line the port reported as
// damaged is never a reply. A reply is checked whole against its form
// before any of it is used.
//
// A reply that fits no form (cut short, a character dropped, never ended,
// too long, damaged, with a wrong checksum, of another module, of another
// kind, one of two answers) is asked once more, and so is an ask that got
// no reply at all; every such repeat is noted "Repeat" in the monitor. The
// second failure is the query's failure. So one character lost on the line,
// or one reply late, costs a repeat, never the start.
//
// A module that has left two asks in a row without any line is asked once
// by each further query of that start, as long as it stays silent: a module
// gone silent costs one time-out a query, as the run's retry of a failing
// module does.
//
// A reply that decides by itself what its form cannot show was lost is
// taken only when a second whole reply to the same command agrees with it,
// character for character: one of free length (a module's name, its
// firmware), where a reply with a character lost is still of its form, and
// a refusal ("?AA"), which a start takes to skip what it would set. A real
// module answers one command with the same text every time, so every real
// reply is taken. One miss is allowed, as for every request: at most three
// asks, and the query fails at the second miss (an ask that brought no
// whole reply, or a whole one that agreed with none before it).
//
// Sending a start's command again leaves the module as sending it once does:
// the commands set a setting to the block's value, read, or clear a counter
// or a latch that nothing has read since (where that is so, the command's
// place says it).
#ifndef TELVIO_SERIAL_STARTQUERY_H
#define TELVIO_SERIAL_STARTQUERY_H

// What the asks of one query brought, beside the reply taken.
struct StartQueryLog {
    int asks;        // asks sent
    int result;      // COM_* of the last ask
    int silent;      // asks answered by no line at all
    int unwritten;   // asks whose command the port did not take
    int foreign;     // lines that named another module
    int otherKind;   // whole, clean lines that are no '!' or '?' reply
    int broken;      // lines of this module, or naming none, that fit no form: cut short,
                     // never ended, too long, damaged, with a wrong checksum, one of two
    int unconfirmed; // whole replies of a form that needs a second that no other agreed with
};

// A start (or the module test) begins: no module has been silent in it yet.
void StartQueryBegin();

// Sends `command` to `port` (with the checksum digits when `checksum`,
// after `waitMs` in the family that waits) and leaves the reply taken in
// `reply` (`size` bytes; it may be the command's own buffer). A reply is
// taken when it has the form of one of the `count` kinds (REPLY_* or
// SCAN_*, serial/replies.h; at most four), from the module the command
// addressed and, where the form names one, about `channel` (-1: none); a
// free-length one or a refusal when a second agrees. Answers the index in
// `kinds` of the form taken, -1 when no reply was taken (`reply` then holds
// the last ask's line, empty for none). `log`, when not null, gets what the
// asks brought.
int StartQuery(int port, const char* command, char* reply, int size, int checksum, int waitMs,
               const int* kinds, int count, int channel, StartQueryLog* log);

// One ask without a repeat, judged as every request is: the host actions of
// the run. Writes the command in `buffer` to `port` and waits up to
// COM_QUERY_TIMEOUT_MS (and `waitMs` in the family that waits) for its
// reply, which replaces the command: any whole line, its checksum checked.
// COM_OK, COM_TIMEOUT (the buffer empty), COM_CHECKSUM, COM_DAMAGED, or
// COM_FAILED when the command could not be written or the reply does not
// fit `maxlen`.
int QueryCom(int port, char* buffer, int maxlen, int checksum, int waitMs);

#endif
