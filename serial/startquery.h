// The blocking query of a start and of the module test: every probe, name,
// read of a setting, write and its acknowledgement, and watchdog command of
// a start, and both queries of the "Test" button, pass here. A reply is
// checked whole against its form before any of it is used, and one that is
// refused gets the repeat a request of the run gets: it is asked once more.
// So one character lost on the line costs a repeat, never the start.
//
// A reply that fits no form (cut short, a character dropped, never ended,
// too long, with a wrong checksum, of another module, of another kind) is
// asked once more, with the note "Repeat" in the monitor, once the line has
// fallen quiet behind what came, so nothing of the broken line joins the
// next reply. No reply at all is asked once more too; its time-out is noted
// already. The second failure is the query's failure.
//
// A reply of free length (a module's name, its firmware) has no width that
// shows a character lost: one with a character lost is still a name. Such a
// reply is taken only when a second whole reply to the same command agrees
// with it, character for character. A real module answers one command
// with the same text every time, so every real reply is taken; a reply with
// a character lost agrees with none of the module's whole ones, and is taken
// only when the same character was lost twice. One miss is allowed, as for
// every request: at most three asks, and the query fails at the second miss
// (an ask that brought no whole reply, or a whole one that agreed with none
// before it).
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
                     // never ended, too long, with a wrong checksum
    int unconfirmed; // whole replies of a free-length form that no other agreed with
};

// Sends `command` to `port` (with the checksum digits when `checksum`,
// after `waitMs` in the family that waits) and leaves the reply taken in
// `reply` (`size` bytes; it may be the command's own buffer). A reply is
// taken when it has the form of one of the `count` kinds (REPLY_* or
// SCAN_*, serial/replies.h), from the module the command addressed and,
// where the form names one, about `channel` (-1: none); a free-length one
// when a second agrees. Answers the index in `kinds` of the form taken, -1
// when no reply was taken (`reply` then holds the last ask's). `log`, when
// not null, gets what the asks brought.
int StartQuery(int port, const char* command, char* reply, int size, int checksum, int waitMs,
               const int* kinds, int count, int channel, StartQueryLog* log);

#endif
