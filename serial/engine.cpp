// The one transaction in flight: send, poll, time-outs, repeats, reopening
// the port, the error texts and the error policy.
//
// The module protocol is one request, then at most one reply line from the
// module asked. On a line where nothing is amiss the first whole line after
// a request is its reply: it is taken as soon as it is whole, of the kind's
// form and, where the form names one, from the module asked. Most replies
// carry no address (">value" answers "#AAN"), so a line that is not the
// answer can be told only by when it came, and the engine judges by time
// only what time can tell:
//
// - Where it began. A module answers only once it has heard the request's
//   last character, so a line that began before the request was on the line
//   and heard, at the port's rate, is no answer to it: a line of another
//   talker or a late line, dropped and counted while the request waits on.
//   When a line began is known to the character: its bytes seen so far
//   cannot have come faster than the line carries them.
// - What the port owes. A request that timed out may still be answered,
//   later: for four reply time-outs its module owes the line. A request to
//   that module, or the retry of a module that has not been answering while
//   another owes a line, takes no line that began later than a module
//   answers after hearing it (it is taken for the owed one and dropped), so
//   the repeat of the request that timed out never takes the first
//   attempt's reading. A request to a module that answers takes its reply
//   however slowly it comes: the owed line, if it comes then, lies before or
//   beside that reply, and the quiet behind the reply tells where the reply
//   follows it closely; where the module answers later than that, what
//   follows the reply taken tells (below).
// - A quiet behind the reply. A line that is not the answer can lie just
//   ahead of the answer, which then comes right behind it: a line of
//   another talker that began after the request was heard and before a
//   slower module answered, or a copy of an earlier reply. While the port
//   owes a line, and for as long after it has shown a line that no request
//   waited for (a stray, a copy, a late line), a reply is taken only once
//   the line has stayed quiet behind it for as long as the reply itself
//   took. Elsewhere a reply that began as soon as a module answers at once
//   is taken as soon as it is whole, and one that began later once a line
//   right behind it would have shown its first character. A second line
//   within the quiet means two answers to one request, and neither is kept.
//   Up to the next write the wait costs nothing.
// - The line behind the reply, after it is taken. A copy of an earlier
//   reply that began right after the request was heard is whole before the
//   module's own answer, which follows right behind it. A reply that began
//   at once is taken as soon as it is whole, so the next request goes out
//   at once; but one whose text is that of a reply the port gave lately
//   (one of its last eight), and so may be a copy of it, is handed over
//   (ScanRepliesVerdict; the poll policy holds its values until then) only
//   once its port has shown whether a line follows it: silence at a look once
//   the line has stayed quiet behind it as long as the reply took (at least
//   a character and the port's lag), or the next request's reply, begun
//   after that request was heard. Any other line withdraws it, as one of two
//   answers: it is never handed over, and the port is watched as after a
//   line no request waited for. The rate stays; the hand-over waits as long
//   as the reply took, at most until the next request's reply begins.
//   A reply taken while the port owes a line may itself be the owed line,
//   with the module's own answer still to come: it is held the same way,
//   and handed over only once the next request's reply is taken alone, or
//   the line has stayed silent behind it for the guard after a time-out
//   (below). Any other line before that withdraws it, however late it
//   comes.
//
// A link that carries bytes faster than the port's rate (its replies come
// sooner than the rate allows) cannot tell by time where a line began: there
// lines are judged by their order and by what the port owes, the time a
// module takes to answer counted from the write.
//
// Whatever the port holds when a request is due came while no request
// waited: it is dropped and counted, and the line must stay silent for a
// while before the write; after a time-out, a checksum error or a broken
// line for a quarter of the reply time-out (a reply a little behind its
// time-out shows up meanwhile), after a wrong reply that came whole only
// until a line right behind it would have shown.
#include "serial/engine.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/records.h"
#include "host/ticks.h"
#include "serial/modtable.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/sercomm.h"
#include "serial/watchdog.h"

#include "resource.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kSource[] = "scan";

struct Engine {
    int state; // SS_IDLE with an entry current: begun, its write not yet out
    int entry;
    ModuleRecord* block;
    FineTime sentAt; // the write of the request (or of its latest repeat)
    double sentTime; // the same, in experiment time
    int timeouts;    // time-outs and failed writes of this transaction
    int badReplies;
    int retry;           // one attempt only: the retry of a module that has been failing
    int reopened;        // the port has been reopened within this transaction
    int haveReply;       // a complete line waits for the line to stay quiet
    int early;           // a line of the reply's form came sooner than the rate allows: 1 held,
                         // 2 held and stood alone until the reply would have begun
    FineTime heardFrom;  // no reply can have begun before: the request was on the line until then
    int lineSeen;        // bytes of the line being received have come
    FineTime lineBegan;  // the latest the line can have begun, by its bytes so far
    FineTime replyAt;    // the reply waiting to be judged was whole then
    FineTime replyQuiet; // how long the line must stay quiet behind it before it is taken
    FineTime charTime;   // one character on the request's line; 0 on a link faster than its rate
    char reply[COM_REPLY_SIZE];
    char errorText[SCAN_ERROR_TEXT_SIZE];
};

Engine engine = {SS_IDLE, -1, nullptr, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""};

// A module whose request timed out on the line: its answer may still come.
struct Owing {
    int used;
    int address;
    FineTime from; // the latest of its time-outs
};

const int kOwingSlots = 8;

// What the engine knows of each port's line.
struct Line {
    int guarded;        // the next write waits for the line to be quiet
    FineTime quietFrom; // the line has been silent since
    FineTime guardFor;  // for this long
    int writeWarned;    // a failed write has been shown; a good one clears it
    Owing owing[kOwingSlots];
    int strayShown;     // a line no request waited for has come
    FineTime strayFrom; // the latest of them
    unsigned recent[8]; // marks of the texts of the replies taken last (TextMark)
    int recentCount;
};

// How soon after hearing its request a module begins to answer, at most,
// with what a port may add in handing its bytes on.
const FineTime kAnswerWithin = 20 * FINE_PER_MS;
// How long after a whole line a line begun right behind it still shows,
// beyond its first character: what a port may add in handing it on.
const FineTime kBehindWithin = 2 * FINE_PER_MS;
// How soon after hearing its request a module's reply begins when it
// answers at once, as the line shows it, beyond its first character: what
// the host's looks at the port add.
const FineTime kPromptWithin = 2 * FINE_PER_MS;

Line lines[MAX_COM_PORTS + 1];
int droppedLines;
double troubleTime = -1.0; // the latest time-out, refused write or failed transaction

// The reply taken last on a port, until the line has shown whether a line
// follows it.
struct Taken {
    int open;            // its verdict is not known yet
    int owed;            // taken while the port owed a line: the line owed may be what was taken
    int serial;          // its number
    ModuleRecord* block; // the block whose request it answered
    FineTime at;         // it was whole then
    FineTime behind;     // the line must stay quiet behind it this long
    int nextSent;        // a request has gone out on its port since
    FineTime nextHeard;  // that request was heard then
    FineTime charTime;   // one character on its line
};

Taken taken[MAX_COM_PORTS + 1];
int replySerial; // replies taken, counted from the plug-in's load: the latest one's number

// While the experiment ends, a reply's verdict waits no longer than the
// quiet behind it.
int settling;

// The numbers of the latest replies withdrawn of each block that took one.
// A block's replies are decided in their order, one port's at a time.
const int kWithdrawnKept = 4;
struct Withdrawals {
    ModuleRecord* block;
    int count;
    int serials[kWithdrawnKept];
};
Withdrawals withdrawals[MODULE_TABLE_SIZE];

// The error text of a string id, with the block's name, the port and the
// address.
void FormatErrorText(UINT id, const ModuleRecord* block, int port, int address) {
    char format[160];
    if (LoadStringA(hInstDriver, id, format, sizeof format) <= 0) format[0] = 0;
    char name[sizeof(ModuleRecord::szName) + 1] = "";
    if (block) {
        snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof(ModuleRecord::szName)),
                 block->szName);
    }
    snprintf(engine.errorText, sizeof engine.errorText, format, name, port, address);
}

void SetErrorText(UINT id, const ScanEntry* e) {
    FormatErrorText(id, engine.block, e ? e->Port : 0, e ? e->Address : 0);
}

// The entry in flight, or null.
ScanEntry* Current() {
    return engine.entry >= 0 ? ScanListEntry(engine.entry) : nullptr;
}

Line* LineOf(int port) {
    return port >= 1 && port <= MAX_COM_PORTS ? &lines[port] : nullptr;
}

// No line waits to be judged any more.
void ForgetReply() {
    engine.haveReply = 0;
    engine.early = 0;
}

void Fail(UINT id, ScanEntry* e) {
    troubleTime = CurrentExperimentTime(1);
    SetErrorText(id, e);
    ForgetReply();
    engine.state = SS_ERROR;
}

} // namespace

// Long enough for a reply a little behind its time-out to show up.
FineTime ScanLineGuard() {
    FineTime timeout = BusyTimeOut > 0 ? BusyTimeOut : 0;
    FineTime guard = timeout / 4;
    if (guard < 50) guard = 50;
    if (guard > 1000) guard = 1000;
    return guard * FINE_PER_MS;
}

namespace {

// The next write on the port waits until the line has been silent for `us`
// (or for the longer guard it already had).
void Guard(int port, FineTime us) {
    Line* l = LineOf(port);
    if (!l) return;
    if (!l->guarded || us > l->guardFor) l->guardFor = us;
    l->guarded = 1;
    l->quietFrom = FineNow();
}

// BusyTimeOut, compared as an unsigned number.
FineTime ReplyTimeOut() {
    return static_cast<FineTime>(static_cast<DWORD>(BusyTimeOut)) * FINE_PER_MS;
}

// Four reply time-outs: how long a line that timed out may still come, and
// how long a line that no request waited for keeps the port under watch.
FineTime Window() {
    return 4 * ReplyTimeOut();
}

// 1 when the module at `address` owes the port a line; -1 for any module.
int Owes(int port, int address) {
    Line* l = LineOf(port);
    if (!l) return 0;
    int owes = 0;
    for (Owing& o : l->owing) {
        if (!o.used) continue;
        if (FinePassed(&o.from, Window())) {
            o.used = 0;
            continue;
        }
        if (address < 0 || o.address == address) owes = 1;
    }
    return owes;
}

// The request to `address` timed out: its line may still come.
void Owe(int port, int address) {
    Line* l = LineOf(port);
    if (!l) return;
    Owes(port, -1); // frees the slots whose time is over
    Owing* slot = nullptr;
    for (Owing& o : l->owing) {
        if (o.used && o.address == address) {
            slot = &o;
            break;
        }
        if (!slot && !o.used) slot = &o;
    }
    if (!slot) {
        slot = &l->owing[0];
        for (Owing& o : l->owing)
            if (o.from < slot->from) slot = &o;
    }
    slot->used = 1;
    slot->address = address;
    slot->from = FineNow();
}

// The port has shown a line that no request waited for.
void StrayShown(int port) {
    Line* l = LineOf(port);
    if (!l) return;
    l->strayShown = 1;
    l->strayFrom = FineNow();
}

// A reply on the port waits for the quiet behind it: the port owes a line,
// or has lately shown one that no request waited for.
int NeedsQuiet(int port) {
    Line* l = LineOf(port);
    if (!l) return 0;
    if (l->strayShown && FinePassed(&l->strayFrom, Window())) l->strayShown = 0;
    return l->strayShown || Owes(port, -1);
}

// A line that was no reply to the request waiting.
void LateLineDropped() {
    droppedLines++;
    MonitorNote("Late reply dropped");
}

// The reply taken last on the port is not handed over: a line came right
// behind it, or one no request waited for came before anything showed that
// none did.
void Withdraw(Taken* t) {
    t->open = 0;
    Withdrawals* slot = nullptr;
    for (Withdrawals& w : withdrawals) {
        if (w.block == t->block && w.count > 0) {
            slot = &w;
            break;
        }
        if (!slot && w.count == 0) slot = &w;
    }
    if (!slot) slot = &withdrawals[0];
    if (slot->block != t->block) slot->count = 0;
    slot->block = t->block;
    slot->serials[slot->count++ % kWithdrawnKept] = t->serial;
    MonitorNote("Reply withdrawn");
    StrayShown(static_cast<int>(t - taken));
}

// How long the line must stay silent behind a reply before silence alone
// hands it over. A reply taken while the port owed a line may be that line,
// with the module's own answer still to come from a module slower than the
// line owed: the wait is the guard after a time-out, long enough for it to
// show up.
FineTime SilenceBehind(const Taken* t) {
    if (!t->owed || settling) return t->behind;
    const FineTime guard = ScanLineGuard();
    return guard > t->behind ? guard : t->behind;
}

// A look at the port while the verdict of the reply taken last on it is
// open: `chars` characters of lines have come since (0: none), the first of
// which began at the latest at `began`. Silence once the line has stayed
// quiet behind the reply long enough hands it over; so does the reply of the
// next request on the port, begun after that request was heard, or where
// the reply was taken while the port owed a line, once that next reply is
// taken alone (TakeReply). Any other line withdraws it.
void TakenLooks(int port, int chars, FineTime began) {
    Taken* t = LineOf(port) ? &taken[port] : nullptr;
    if (!t || !t->open) return;
    if (chars <= 0) {
        if (FineReached(t->at, SilenceBehind(t))) t->open = 0;
        return;
    }
    if (t->nextSent && began >= t->nextHeard) {
        if (!t->owed) t->open = 0;
        return;
    }
    Withdraw(t);
}

// A line on the port that is not taken as the reply of the request waiting:
// where the reply taken before it was taken while the port owed a line, the
// two may be the line owed and that reply's own answer, and it is withdrawn.
void OtherLineSeen(int port) {
    Taken* t = LineOf(port) ? &taken[port] : nullptr;
    if (t && t->open && t->owed) Withdraw(t);
}

// The same look, with what the port holds now.
void TakenLooksAtPort(int port) {
    if (!LineOf(port) || !taken[port].open) return;
    int pending = ComPendingBytes(port);
    TakenLooks(port, pending, FineNow() - pending * taken[port].charTime);
}

// The same on every port with a reply whose verdict is open.
void TakenLooksEverywhere() {
    for (int port = 1; port <= MAX_COM_PORTS; port++)
        TakenLooksAtPort(port);
}

// 1 when a request may go out on the port now. What the port holds came
// while no request waited for it: it is dropped, counted and noted, and the
// line must stay silent as long as a line right behind it could still come.
// A guarded line must have been silent for its guard time.
int LineQuiet(int port) {
    Line* l = LineOf(port);
    if (!l) return 1;
    TakenLooksAtPort(port);
    int pending = ComPendingBytes(port);
    if (pending > 0) {
        OtherLineSeen(port);
        ComDiscardReply(port);
        LateLineDropped();
        StrayShown(port);
        Guard(port, pending * ComCharTime(port) + kBehindWithin);
    }
    if (!l->guarded) return 1;
    if (!FinePassed(&l->quietFrom, l->guardFor)) return 0;
    l->guarded = 0;
    return 1;
}

// A write the port refused is shown once per port, until a write on that
// port succeeds again.
void WriteFailed(int port) {
    Line* l = LineOf(port);
    if (l && l->writeWarned) return;
    if (l) l->writeWarned = 1;
    ShowWarning("!", "WriteCom (RequestCommand)");
}

void NoReply(ScanEntry* e) {
    SetErrorText(IDS_SCAN_NO_REPLY, e);
    engine.entry = -1;
    ForgetReply();
    engine.state = SS_ERROR;
}

// The request goes out again: at the next step, once the line is quiet.
void Repeat() {
    MonitorNote("Repeat");
    engine.state = SS_IDLE;
    ForgetReply();
    engine.errorText[0] = 0;
}

// A time-out or a refused write: the first is repeated, the second reopens
// the port when ReOpenComOnError is set (a refused write of a retry at
// once), then the transaction fails. A port that cannot be reopened fails
// the transaction; the port is tried again by the next request.
void TimedOut(ScanEntry* e, int writeFailed) {
    troubleTime = CurrentExperimentTime(1);
    engine.timeouts++;
    Guard(e->Port, ScanLineGuard());
    if (!writeFailed) Owe(e->Port, e->Address);
    int reopen =
        ReOpenComOnError && !engine.reopened && (engine.retry ? writeFailed : engine.timeouts == 2);
    if (reopen) {
        MonitorNote("Reopen COM");
        engine.reopened = 1;
        if (!ReopenCom(e->Port)) {
            MonitorNote("Reopen failed");
            NoReply(e);
            return;
        }
        Guard(e->Port, ScanLineGuard());
        engine.state = SS_IDLE;
        ForgetReply();
        return;
    }
    if (!engine.retry && engine.timeouts == 1) {
        Repeat();
        return;
    }
    NoReply(e);
}

// Step 1: the request goes out once the pause between writes is over and
// the line is quiet; until then the call does nothing.
void Send() {
    ScanEntry* e = Current();
    if (engine.state != SS_IDLE || e == nullptr) return;
    if (!ComPaceReady() || !LineQuiet(e->Port)) return;
    char request[SCAN_REQUEST_SIZE];
    if (!ScanFormatRequest(e, request, sizeof request)) {
        ShowInternalError("scan request", kSource, __LINE__);
        Fail(IDS_SCAN_COMM_PROBLEM, e);
        return;
    }
    TakenLooksAtPort(e->Port);
    ComDiscardReply(e->Port);
    FineTime writing = FineNow();
    if (WriteCom(e->Port, request, e->Checksum)) {
        engine.state = SS_BUSY;
        engine.sentAt = FineNow();
        engine.sentTime = CurrentExperimentTime(1);
        ForgetReply();
        // On a link faster than its rate the module has the line at once.
        engine.charTime = ComLinkFast(e->Port) ? 0 : ComCharTime(e->Port);
        engine.heardFrom = writing + FramedLength(request, e->Checksum) * engine.charTime;
        engine.lineSeen = 0;
        Taken* t = &taken[e->Port];
        if (t->open && !t->nextSent) {
            t->nextSent = 1;
            t->nextHeard = engine.heardFrom;
        }
        if (Line* l = LineOf(e->Port)) l->writeWarned = 0;
        return;
    }
    WriteFailed(e->Port);
    TimedOut(e, 1);
}

// The line being received holds `chars` characters now: it began that many
// character times ago at the latest.
void LineSeen(int chars, FineTime charTime) {
    if (chars <= 0) return;
    FineTime began = FineNow() - chars * charTime;
    if (!engine.lineSeen || began < engine.lineBegan) engine.lineBegan = began;
    engine.lineSeen = 1;
}

// A wrong reply that came whole: asked for once more, once a line right
// behind it would have shown its first character.
void WrongReply(ScanEntry* e) {
    OtherLineSeen(e->Port);
    Guard(e->Port, engine.charTime + kBehindWithin);
    ForgetReply();
    engine.state = SS_BADREPLY;
}

// A mark of a reply's text: replies of one text have one mark.
unsigned TextMark(const char* text) {
    unsigned mark = 2166136261u;
    for (const char* c = text; *c; c++)
        mark = (mark ^ static_cast<unsigned char>(*c)) * 16777619u;
    return mark;
}

// 1 when a reply of this mark is among the replies taken last on the port;
// the mark is noted as the latest.
int RepliedLately(int port, unsigned mark) {
    Line* l = LineOf(port);
    if (!l) return 1;
    const int kept = static_cast<int>(sizeof l->recent / sizeof l->recent[0]);
    int lately = 0;
    for (int i = 0; i < kept && i < l->recentCount; i++)
        lately |= l->recent[i] == mark;
    l->recent[l->recentCount++ % kept] = mark;
    if (l->recentCount >= 2 * kept) l->recentCount -= kept;
    return lately;
}

// The reply waiting to be judged, its checks passed: into the cell. One
// whose text the port gave lately may be a copy of that reply: it is handed
// over once the line has shown that no line follows it. Any other is no
// copy of a recent reply and is handed over at once.
void TakeReply(ScanEntry* e) {
    ForgetReply();
    const unsigned mark = TextMark(engine.reply);
    if (ScanParseReply(e, engine.reply)) {
        // The one before it on the port has been decided by now; if not, by
        // this look, or, taken while the port owed a line, by this reply
        // taken alone: no line came between them that could be its own.
        Taken* t = &taken[e->Port];
        TakenLooksAtPort(e->Port);
        if (t->open && t->owed && t->nextSent) t->open = 0;
        if (t->open) Withdraw(t);
        replySerial++;
        const int lately = RepliedLately(e->Port, mark);
        t->owed = Owes(e->Port, -1);
        t->open = lately || t->owed;
        t->serial = replySerial;
        t->block = engine.block;
        t->at = engine.replyAt;
        t->charTime = engine.charTime;
        // Waiting costs nothing here: as long as the reply took, so a port
        // that hands its bytes on late still shows the line behind it.
        t->behind = FramedLength(engine.reply, e->Checksum) * engine.charTime;
        if (t->behind < engine.charTime + kBehindWithin)
            t->behind = engine.charTime + kBehindWithin;
        t->nextSent = 0;
        TakenLooksAtPort(e->Port);
        engine.state = SS_READY;
        return;
    }
    WrongReply(e);
}

// Step 2: poll the reply without blocking; judge each whole line by where
// it began and what the port owes, and take a reply once nothing that
// could be a second answer has come behind it.
void Receive() {
    ScanEntry* e = Current();
    if (engine.state != SS_BUSY || e == nullptr) return;
    const FineTime charTime = engine.charTime;
    while (!engine.haveReply) {
        int result = ReadCom(e->Port, engine.reply, sizeof engine.reply, e->Checksum);
        if (result == COM_INCOMPLETE) {
            int pending = ComPendingBytes(e->Port);
            LineSeen(pending, charTime);
            TakenLooks(e->Port, pending, engine.lineBegan);
            return;
        }
        if (result != COM_OK && result != COM_CHECKSUM) {
            OtherLineSeen(e->Port);
            Guard(e->Port, ScanLineGuard());
            Fail(IDS_SCAN_COMM_PROBLEM, e);
            return;
        }
        int chars = FramedLength(engine.reply, e->Checksum);
        LineSeen(chars, charTime);
        TakenLooks(e->Port, chars, engine.lineBegan);
        engine.lineSeen = 0;
        int fits = result == COM_OK && ScanReplyFits(e, engine.reply);
        if (engine.early) {
            // A second line behind one that came too soon: that one was a
            // line of another talker, and this one is judged on its own.
            engine.early = 0;
            OtherLineSeen(e->Port);
            LateLineDropped();
            StrayShown(e->Port);
        }
        if (engine.lineBegan < engine.heardFrom) {
            // Begun before the request was heard: no answer to it, unless
            // the link carries lines faster than its rate. A line of the
            // reply's form on a port where nothing else is amiss is held:
            // if the module's own reply follows, it was another talker's.
            if (fits && !NeedsQuiet(e->Port)) {
                engine.early = 1;
                engine.replyAt = FineNow();
                continue;
            }
            OtherLineSeen(e->Port);
            LateLineDropped();
            StrayShown(e->Port);
            continue;
        }
        // Later than a module answers, to a module that owes a line or one
        // that has not been answering while another owes one: a late line,
        // not this request's reply.
        int unsure = Owes(e->Port, e->Address) || (engine.retry && Owes(e->Port, -1));
        if (unsure && engine.lineBegan > engine.heardFrom + kAnswerWithin) {
            OtherLineSeen(e->Port);
            LateLineDropped();
            continue;
        }
        if (!ComLinkFast(e->Port)) ComNoteReplyTime(e->Port, 0);
        if (result == COM_CHECKSUM) {
            OtherLineSeen(e->Port);
            Guard(e->Port, ScanLineGuard());
            Fail(IDS_SCAN_CHECKSUM, e);
            return;
        }
        if (!fits) {
            WrongReply(e);
            return;
        }
        engine.haveReply = 1;
        engine.replyAt = FineNow();
        // Where a line that is not the answer can be in the way, the line
        // must stay quiet behind the reply as long as the reply took. A
        // line that began later than a module answers at once may be
        // another talker's, with the answer right behind it: the line must
        // stay quiet until that would have shown. Else nothing is waited for.
        if (NeedsQuiet(e->Port)) {
            engine.replyQuiet = chars * charTime;
        } else if (engine.lineBegan > engine.heardFrom + charTime + kPromptWithin) {
            engine.replyQuiet = charTime + kBehindWithin;
        } else {
            engine.replyQuiet = 0;
        }
    }
    if (ComPendingBytes(e->Port) > 0) {
        // A second line behind the reply: two answers to one request, or
        // one and a line of another talker.
        StrayShown(e->Port);
        WrongReply(e);
        return;
    }
    // Until the next write may go out the wait costs nothing; beyond it only
    // where a line that is not the answer can be in the way.
    if (ComPaceLeft() > 0) return;
    if (!FinePassed(&engine.replyAt, engine.replyQuiet)) return;
    TakeReply(e);
}

// A line that came too soon and has stayed alone until the request's own
// reply would have begun: the port's link may be faster than its rate. It
// counts once; once two in a row have shown it, such a line is taken at
// once, until then at the request's time-out (if nothing else came).
void CheckEarly() {
    ScanEntry* e = Current();
    if (engine.state != SS_BUSY || engine.early != 1 || e == nullptr) return;
    if (ComPendingBytes(e->Port) > 0) return; // a line behind it: Receive judges both
    if (!FineReached(engine.heardFrom, kAnswerWithin) ||
        !FinePassed(&engine.replyAt, kBehindWithin))
        return;
    engine.early = 2;
    ComNoteReplyTime(e->Port, 1);
    if (ComLinkFast(e->Port)) TakeReply(e);
}

// Step 3: a request whose reply has not come within BusyTimeOut. A line that
// came too soon and stayed alone all that while was the reply.
void CheckTimeOut() {
    if (engine.state != SS_BUSY || engine.haveReply) return;
    if (FineSince(&engine.sentAt) <= ReplyTimeOut()) return;
    ScanEntry* e = Current();
    if (e == nullptr) return;
    if (engine.early == 2 && ComPendingBytes(e->Port) == 0) {
        TakeReply(e);
        return;
    }
    TimedOut(e, 0);
}

// Step 4: a wrong reply is requested once more, the second fails.
void CheckBadReply() {
    if (engine.state != SS_BADREPLY) return;
    ScanEntry* e = Current();
    engine.badReplies++;
    if (engine.badReplies == 1 && !engine.retry && e) {
        Repeat();
        return;
    }
    Fail(IDS_SCAN_COMM_PROBLEM, e);
}

int Begin(ScanHandle handle, ModuleRecord* block, int retry) {
    if (handle < 0 || (ScanListExists() && handle >= ScanListCount())) {
        ShowInternalError("scan handle", kSource, __LINE__);
        return -1;
    }
    if (!ScanListExists() || engine.state != SS_IDLE || engine.entry >= 0) return 0;
    engine.timeouts = 0;
    engine.badReplies = 0;
    engine.retry = retry;
    engine.reopened = 0;
    ForgetReply();
    engine.errorText[0] = 0;
    engine.entry = handle;
    engine.block = block;
    return 1;
}

} // namespace

void ScanEngineReset() {
    engine.state = SS_IDLE;
    engine.entry = -1;
    engine.block = nullptr;
    engine.timeouts = 0;
    engine.badReplies = 0;
    engine.retry = 0;
    engine.reopened = 0;
    ForgetReply();
    engine.errorText[0] = 0;
    for (Line& l : lines)
        l = Line();
    droppedLines = 0;
    troubleTime = -1.0;
    for (Taken& t : taken)
        t = Taken();
    settling = 0;
    for (Withdrawals& w : withdrawals)
        w = Withdrawals();
}

int ScanBegin(ScanHandle handle, ModuleRecord* block) {
    return Begin(handle, block, 0);
}

int ScanBeginRetry(ScanHandle handle, ModuleRecord* block) {
    return Begin(handle, block, 1);
}

int ScanStep() {
    TakenLooksEverywhere();
    Send();
    Receive();
    CheckEarly();
    CheckTimeOut();
    CheckBadReply();
    // A transaction that waits long for its reply holds every block's turn:
    // the keep-alives of the modules' watchdogs go out meanwhile, on the
    // transaction's own port once its reply is in or the wait is over.
    ScanEntry* e = Current();
    WatchdogKeepAlive(engine.state == SS_BUSY && e ? e->Port : 0);
    return ScanState();
}

void ScanReset() {
    engine.entry = -1;
    engine.block = nullptr;
    ForgetReply();
    engine.state = SS_IDLE;
}

void ScanErrorAction(const MessParam* settings, int* waiting, double* resumeTime) {
    if (settings && settings->Error_Stop) {
        StopExperiment();
        char caption[32];
        if (LoadStringA(hInstDriver, IDS_ERROR, caption, sizeof caption) <= 0) caption[0] = 0;
        ShowWarning(caption, engine.errorText);
    } else if (settings) {
        if (settings->Error_Set_Var) {
            GlStr_Set(static_cast<WORD>(settings->Error_Var_Nr), engine.errorText,
                      static_cast<int>(strlen(engine.errorText)));
        }
        if (settings->Error_Wait_Min > 0) {
            MonitorNote("Waiting!");
            if (waiting) *waiting = 1;
            if (resumeTime)
                *resumeTime = CurrentExperimentTime(1) + settings->Error_Wait_Min * 60.0;
        } else {
            MonitorNote("Continue!");
        }
    }
    ScanReset();
}

void ScanQueryFailed(ModuleRecord* block, int port, int address, int result) {
    UINT id = result == COM_TIMEOUT    ? IDS_SCAN_NO_REPLY
              : result == COM_CHECKSUM ? IDS_SCAN_CHECKSUM
                                       : IDS_SCAN_COMM_PROBLEM;
    FormatErrorText(id, block, port, address);
}

int ScanState() {
    // A transaction begun and not yet written is in flight for its callers:
    // nothing else may begin, and the block keeps its turn.
    if (engine.state == SS_IDLE && engine.entry >= 0) return SS_BUSY;
    return engine.state;
}

int ScanCurrentEntry() {
    return engine.entry;
}

const char* ScanErrorText() {
    return engine.errorText;
}

double ScanRequestTime() {
    return engine.sentTime;
}

int ScanDroppedLines() {
    return droppedLines;
}

double ScanTroubleTime() {
    return troubleTime;
}

void ScanLook() {
    TakenLooksEverywhere();
}

int ScanLatestReply() {
    return replySerial;
}

int ScanRepliesVerdict(const ModuleRecord* block, int after, int upTo) {
    for (const Withdrawals& w : withdrawals) {
        if (w.count == 0 || w.block != block) continue;
        int kept = w.count < kWithdrawnKept ? w.count : kWithdrawnKept;
        // Older ones than those kept count as withdrawn: nothing is handed
        // over that cannot be told.
        if (w.count > kWithdrawnKept && w.serials[w.count % kWithdrawnKept] > after) return -1;
        for (int i = 0; i < kept; i++)
            if (w.serials[i] > after && w.serials[i] <= upTo) return -1;
    }
    for (const Taken& t : taken)
        if (t.open && t.block == block && t.serial > after && t.serial <= upTo) return 0;
    return 1;
}

void ScanSettle() {
    settling = 1;
    for (int port = 1; port <= MAX_COM_PORTS; port++) {
        Taken* t = &taken[port];
        // The quiet behind a reply is as long as the reply took: a bounded
        // wait, a reply's length at most.
        for (FineTime waited = 0; t->open && waited <= t->behind + FINE_PER_MS;
             waited += FINE_PER_MS) {
            TakenLooksAtPort(port);
            if (t->open) Sleep(1);
        }
        TakenLooksAtPort(port);
        if (t->open) Withdraw(t);
    }
    settling = 0;
}
