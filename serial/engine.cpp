// The one transaction in flight, and the one judge of the line: the run's
// requests and each ask of a start's blocking query (ScanQueryBegin) are
// its transactions. Send, poll, time-outs, repeats, reopening the port, the
// error texts and the error policy.
//
// A request gets at most one reply line, from the module asked. Most replies
// name no module (">value" answers "#AAN"), so a line that is no answer is
// told by when it came:
//
// - Where it began. A module answers once it has heard the request's last
//   character: a line that began before that, at the port's rate, is
//   another talker's or a late one, dropped whole. Its bytes so far cannot
//   have come faster than the rate: when it began is known to the
//   character.
// - The module's answer window. A module begins to answer within a window
//   after hearing the request, from the soonest to the latest of its last
//   eight to sixteen clean replies that no owed line could be (a module
//   busy with its conversion answers one command later than another, a port
//   hands bytes on in bursts), each bound with an answer's slack: no later
//   than 20 ms (with a query's wait) or than its replies have shown; no
//   sooner than they have shown, nor before it heard the request. Only such
//   a reply tells the window, and a time-out: a line of the reply's form
//   dropped as begun before the window, with no answer behind it, shows the
//   module may answer that soon.
// - What the port owes. A request that timed out may still be answered, for
//   four of its reply time-outs. A line is one the port may owe where it has
//   the form of such a request's reply (which names its module where it
//   names one; an earlier ask of the query in flight's own command is left
//   out, its answer answers the same question); a form of free length (a
//   name) yields where the line has the request in flight's own form of
//   fixed length. Such a line begun outside the window is the owed one,
//   dropped.
// - Whose line it is. Begun before the window, a whole, clean line that is
//   not the reply but has its form, or the refusal "?AA", naming another
//   module, or a copy of a reply another module gave lately, is that
//   module's or another talker's: dropped, and the request waits on for its
//   own module until its time-out. Any other line begun before the window
//   is held: a line behind it makes it another's, and that line is judged
//   on its own.
// - The quiet behind a reply. While the port owes a line, or showed one no
//   request waited for within four reply time-outs, a reply is taken once
//   the line has stayed quiet behind it as long as the reply took;
//   elsewhere at once, or, begun late, once a line right behind it would
//   have shown; begun before the window, once its own answer can no longer
//   come: for a copy of the module's own recent reply at the window's end,
//   for any other line at the request's time-out. Else a second line within
//   the quiet makes two answers to one request, and neither is kept. Up to
//   the next write the wait costs nothing.
// - The line behind the reply, once taken. A reply that may be a copy (its
//   text one of the port's last eight replies), or one taken while the port
//   owed a line (it may be that line, the module's own answer still to
//   come), is handed over (ScanRepliesVerdict, ScanReplyVerdict) only once
//   the port shows that no line follows it: silence behind it as long as it
//   took (for the owed, the guard after a time-out), or the next request's
//   reply, begun after that request was heard (for the owed, taken alone).
//   Any other line withdraws it.
// - What the port reported of its bytes. A line with a byte the port flagged
//   as received wrong, or longer than any reply, is no reply (COM_DAMAGED).
//
// On a link faster than its rate (replies sooner than the rate allows) time
// tells nothing of where a line began: lines are judged by their order and by
// what the port owes.
//
// What the port holds when a request is due came while no request waited:
// it is dropped, and the line must stay silent before the write; after a
// time-out, a checksum error or a broken line for a quarter of the reply
// time-out, after a wrong reply until a line right behind it would have
// shown.
#include "serial/engine.h"
#include "host/driver.h"
#include "host/host.h"
#include "host/numbers.h"
#include "host/records.h"
#include "host/ticks.h"
#include "serial/modtable.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/replies.h"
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
    int retry;            // one attempt only: the retry of a module that has been failing
    int reopened;         // the port has been reopened within this transaction
    int haveReply;        // a complete line waits for the line to stay quiet
    int soonHeld;         // that line began before its module's answer window
    FineTime soonDropped; // how soon after the request was heard a line of the reply's form
                          // began that was dropped as begun before the window; 0 none
    int early;            // a line of the reply's form came sooner than the rate allows: 1 held,
                          // 2 held and stood alone until the reply would have begun
    FineTime heardFrom;   // no reply can have begun before: the request was on the line until then
    int lineSeen;         // bytes of the line being received have come
    FineTime lineBegan;   // the latest the line can have begun, by its bytes so far
    FineTime replyAt;     // the reply waiting to be judged was whole then
    FineTime replyQuiet;  // how long the line must stay quiet behind it before it is taken
    FineTime charTime;    // one character on the request's line; 0 on a link faster than its rate
    FineTime timeOut;     // the reply time-out of the transaction in flight
    FineTime answerBy;    // how long after hearing its request its module answers at the latest
    int query;            // the transaction is the ask of a blocking query (ScanQueryBegin)
    int queryResult;      // the COM_* result of the ask once it ended
    int queryForm;        // the index of the form its reply has, -1 for none
    int queryTwice;       // its reply had a second line right behind it
    int lineOwed;         // the line being judged may be one the port owes (OwesLine)
    char reply[COM_REPLY_SIZE];
    char errorText[SCAN_ERROR_TEXT_SIZE];
};

Engine InitialEngine() {
    Engine e = {};
    e.state = SS_IDLE;
    e.entry = -1;
    e.queryForm = -1;
    return e;
}

Engine engine = InitialEngine();

// The ask of a blocking query: its command, and the forms its reply may
// have; its port, module and checksum as an entry of the list has them.
const int kQueryKinds = 4;
struct QueryAsk {
    int live; // begun and not yet ended
    ScanEntry entry;
    char command[SCAN_REQUEST_SIZE];
    int kinds[kQueryKinds];
    int count; // 0: any whole line is the reply
    int channel;
};

QueryAsk ask;

// A request that timed out on the line: its answer may still come.
struct Owing {
    int used;
    int address;
    FineTime from;   // its time-out
    FineTime window; // how long after it the line may still come
    int query;       // the ask of a query (`ask`), else a request of the list (`entry`)
    QueryAsk ask;
    ScanEntry entry;
};

const int kOwingSlots = 8;

// How soon and how late after hearing a request a module has begun to
// answer: the soonest and the latest of the replies counted since `counted`
// was 0, and of the kAnswerSpan replies before them (0: none).
const int kAnswerSpan = 8;

struct AnswerTimes {
    FineTime soonest, latest;
    FineTime soonestBefore, latestBefore;
    int counted;
    int pad;
};
static_assert(sizeof(AnswerTimes) == 4 * sizeof(FineTime) + 2 * sizeof(int), "AnswerTimes");

// What the engine knows of each port's line.
struct Line {
    int guarded;        // the next write waits for the line to be quiet
    FineTime quietFrom; // the line has been silent since
    FineTime guardFor;  // for this long
    int writeWarned;    // a failed write has been shown; a good one clears it
    Owing owing[kOwingSlots];
    int strayShown;           // a line no request waited for has come
    FineTime strayFrom;       // the latest of them
    FineTime strayFor;        // the port is watched this long after it (Window)
    unsigned recent[8];       // marks of the texts of the replies taken last (TextMark)
    int recentBy[8];          // the address of the module each was taken from
    AnswerTimes answers[256]; // how soon and how late each module has lately answered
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
    FineTime guard;      // the guard after a time-out of its transaction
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
    if (engine.query) return ask.live ? &ask.entry : nullptr;
    return engine.entry >= 0 ? ScanListEntry(engine.entry) : nullptr;
}

Line* LineOf(int port) {
    return port >= 1 && port <= MAX_COM_PORTS ? &lines[port] : nullptr;
}

// No line waits to be judged any more.
void ForgetReply() {
    engine.haveReply = 0;
    engine.soonHeld = 0;
    engine.early = 0;
}

// The ask of a query has ended with `result`: nothing of it is in flight.
void QueryEnded(int result) {
    engine.queryResult = result;
    ask.live = 0;
    ForgetReply();
    engine.state = SS_ERROR;
}

void Fail(UINT id, ScanEntry* e) {
    if (engine.query) {
        QueryEnded(id == IDS_SCAN_CHECKSUM ? COM_CHECKSUM : COM_FAILED);
        return;
    }
    troubleTime = CurrentExperimentTime(1);
    SetErrorText(id, e);
    ForgetReply();
    engine.state = SS_ERROR;
}

// A quarter of a reply time-out, from 50 ms to one second: long enough for a
// reply a little behind its time-out to show up.
FineTime GuardOf(FineTime timeOut) {
    FineTime guard = timeOut / 4;
    if (guard < 50 * FINE_PER_MS) guard = 50 * FINE_PER_MS;
    if (guard > 1000 * FINE_PER_MS) guard = 1000 * FINE_PER_MS;
    return guard;
}

// BusyTimeOut, compared as an unsigned number.
FineTime ReplyTimeOut() {
    return static_cast<FineTime>(static_cast<DWORD>(BusyTimeOut)) * FINE_PER_MS;
}

} // namespace

FineTime ScanLineGuard() {
    return GuardOf(ReplyTimeOut());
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

// Four reply time-outs of the transaction in flight: how long a request
// that timed out may still be answered, and how long a line that no request
// waited for keeps the port under watch.
FineTime Window() {
    return 4 * engine.timeOut;
}

// The guard after a time-out of the transaction in flight: the line's, for
// the run's requests and a start's queries alike.
FineTime TransactionGuard() {
    return ScanLineGuard();
}

// Whether `line`, a whole, clean line, has the form of the answer owed. A
// form of free length (a name) takes every line of its module that begins
// as it does: it yields to the request in flight where the line has that
// request's own form of fixed length (`ownFixed`).
int OwedLineFits(const Owing& o, const char* line, int ownFixed) {
    if (!o.query) return ScanReplyFits(&o.entry, line);
    if (o.ask.count == 0) return !ownFixed;
    for (int i = 0; i < o.ask.count; i++)
        if (ReplyAnswers(o.ask.command, line, COM_OK, o.ask.kinds[i], o.ask.channel) &&
            !(ownFixed && ReplyFreeLength(o.ask.kinds[i])))
            return 1;
    return 0;
}

// 1 when a request of the port that timed out may still bring a line that
// could be `line` (null: any line; a whole, clean line is told by its form,
// which names the module where it names one). An earlier ask of the query
// in flight's command is left out: its late answer answers the same
// question.
int OwesLine(int port, const char* line, int ownFixed = 0) {
    Line* l = LineOf(port);
    if (!l) return 0;
    int owes = 0;
    for (Owing& o : l->owing) {
        if (!o.used) continue;
        if (FinePassed(&o.from, o.window)) {
            o.used = 0;
            continue;
        }
        if (line && engine.query && ask.live && o.query && strcmp(o.ask.command, ask.command) == 0)
            continue;
        if (!line || OwedLineFits(o, line, ownFixed)) owes = 1;
    }
    return owes;
}

// 1 when the port owes a line.
int Owes(int port) {
    return OwesLine(port, nullptr);
}

// The request `e` in flight timed out: its line may still come, for four of
// its reply time-outs.
void Owe(int port, const ScanEntry* e) {
    Line* l = LineOf(port);
    if (!l || !e) return;
    Owes(port); // frees the slots whose time is over
    Owing* slot = nullptr;
    for (Owing& o : l->owing)
        if (!o.used) {
            slot = &o;
            break;
        }
    if (!slot) {
        slot = &l->owing[0];
        for (Owing& o : l->owing)
            if (o.from < slot->from) slot = &o;
    }
    slot->used = 1;
    slot->address = e->Address;
    slot->from = FineNow();
    slot->window = Window();
    slot->query = engine.query;
    slot->ask = ask;
    slot->entry = *e;
}

// The port has shown a line that no request waited for.
void StrayShown(int port) {
    Line* l = LineOf(port);
    if (!l) return;
    l->strayShown = 1;
    l->strayFrom = FineNow();
    l->strayFor = Window();
}

// A reply on the port waits for the quiet behind it: the port owes a line,
// or has lately shown one that no request waited for.
int NeedsQuiet(int port) {
    Line* l = LineOf(port);
    if (!l) return 0;
    if (l->strayShown && FinePassed(&l->strayFrom, l->strayFor)) l->strayShown = 0;
    return l->strayShown || Owes(port);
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
}

// How long the line must stay silent behind a reply before silence alone
// hands it over. A reply taken while the port owed a line may be that line,
// with the module's own answer still to come from a module slower than the
// line owed: the wait is the guard after a time-out, long enough for it to
// show up.
FineTime SilenceBehind(const Taken* t) {
    if (!t->owed || settling) return t->behind;
    return t->guard > t->behind ? t->guard : t->behind;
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
    if (engine.query) {
        QueryEnded(COM_TIMEOUT);
        return;
    }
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

// What the module of the request in flight has shown of how soon and how
// late it answers; null where that cannot be told (a link faster than its
// rate, no module address).
AnswerTimes* AnswerTimesOf(const ScanEntry* e) {
    Line* l = LineOf(e->Port);
    if (!l || engine.charTime == 0 || e->Address < 0 || e->Address > 255) return nullptr;
    return &l->answers[e->Address];
}

// The answer window of the request in flight: when, after its request was
// heard, its module begins to answer, as its recent replies have shown,
// each bound with the slack an answer is allowed. `from`: a module answers
// no sooner than the soonest of them, nor before it heard the request.
// `to`: it answers no later than kAnswerWithin (with the query's wait), or
// than the latest of them where that is later.
struct AnswerWindow {
    FineTime from;
    FineTime to;
};

AnswerWindow WindowOf(const ScanEntry* e) {
    AnswerWindow w = {engine.heardFrom, engine.heardFrom + engine.answerBy};
    const AnswerTimes* a = AnswerTimesOf(e);
    if (!a || (!a->soonest && !a->soonestBefore)) return w;
    FineTime soon = a->soonest;
    if (a->soonestBefore && (!soon || a->soonestBefore < soon)) soon = a->soonestBefore;
    const FineTime latest = a->latest > a->latestBefore ? a->latest : a->latestBefore;
    const FineTime late = latest + latest / 4 + kBehindWithin + engine.charTime;
    if (late > engine.answerBy) w.to = engine.heardFrom + late;
    const FineTime from = engine.heardFrom + soon - (soon / 4 + kBehindWithin);
    if (from > w.from) w.from = from;
    return w;
}

// A line of the reply's form began `after` the request in flight was heard,
// sooner than its module's window, was dropped as another's, and no answer
// came behind it: the module may answer that soon, as long as the replies
// the window holds now are counted.
void AnswersSooner(const ScanEntry* e, FineTime after) {
    AnswerTimes* a = AnswerTimesOf(e);
    if (!a || after < 1) return;
    if (!a->soonest || after < a->soonest) a->soonest = after;
    if (a->soonestBefore && after < a->soonestBefore) a->soonestBefore = after;
}

// The module answered the request in flight after hearing it, by when its
// reply began: counted into the soonest and the latest of its replies.
void NoteAnswerTime(const ScanEntry* e) {
    AnswerTimes* a = AnswerTimesOf(e);
    if (!a) return;
    FineTime after = engine.lineBegan - engine.heardFrom;
    if (after < 1) after = 1;
    if (!a->soonest || after < a->soonest) a->soonest = after;
    if (after > a->latest) a->latest = after;
    if (++a->counted < kAnswerSpan) return;
    a->soonestBefore = a->soonest;
    a->latestBefore = a->latest;
    a->soonest = a->latest = 0;
    a->counted = 0;
}

// A time-out or a refused write: the first is repeated, the second reopens
// the port when ReOpenComOnError is set (a refused write of a retry at
// once), then the transaction fails. A port that cannot be reopened fails
// the transaction; the port is tried again by the next request.
void TimedOut(ScanEntry* e, int writeFailed) {
    engine.timeouts++;
    if (engine.soonDropped) AnswersSooner(e, engine.soonDropped);
    Guard(e->Port, TransactionGuard());
    if (!writeFailed) Owe(e->Port, e);
    if (engine.query) {
        // One ask: the query decides on a repeat.
        if (!writeFailed) MonitorNote("Time Out");
        QueryEnded(writeFailed ? COM_FAILED : COM_TIMEOUT);
        return;
    }
    troubleTime = CurrentExperimentTime(1);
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
        Guard(e->Port, TransactionGuard());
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
    if (engine.query) {
        snprintf(request, sizeof request, "%s", ask.command);
    } else if (!ScanFormatRequest(e, request, sizeof request)) {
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
        engine.soonDropped = 0;
        Taken* t = &taken[e->Port];
        if (t->open && !t->nextSent) {
            t->nextSent = 1;
            t->nextHeard = engine.heardFrom;
        }
        if (Line* l = LineOf(e->Port)) l->writeWarned = 0;
        return;
    }
    // A start's query that cannot write fails as such; the run shows it.
    if (!engine.query) WriteFailed(e->Port);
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

// Whether a whole, clean line is the reply of the transaction in flight:
// of its entry's kind, or of one of the forms its query takes (any line
// where it names none).
int ReplyFits(const ScanEntry* e, const char* reply) {
    if (!engine.query) return ScanReplyFits(e, reply);
    engine.queryForm = -1;
    if (ask.count == 0) {
        engine.queryForm = 0;
        return 1;
    }
    for (int i = 0; i < ask.count; i++) {
        if (ReplyAnswers(ask.command, reply, COM_OK, ask.kinds[i], ask.channel)) {
            engine.queryForm = i;
            return 1;
        }
    }
    return 0;
}

// Whether the reply of the transaction in flight, which `ReplyFits` has
// just matched, has a form of free length (a name, a firmware, any line).
int FreeLengthFits() {
    if (!engine.query) return 0;
    return ask.count == 0 ||
           (engine.queryForm >= 0 && ReplyFreeLength(ask.kinds[engine.queryForm]));
}

// Whether a whole, clean line that is not the reply of the transaction in
// flight names another module: it has a form of that reply, or the refusal
// "?AA", with the address its digits give in place of the one asked.
int NamesAnother(const ScanEntry* e, const char* line) {
    BYTE named = 0;
    if (!ParseHexByteAt(line, strlen(line), 1, &named) || named == e->Address) return 0;
    if (ReplyHasForm(line, ReplyForm(REPLY_REFUSED, 0), named, -1)) return 1;
    if (!engine.query) {
        ScanEntry other = *e;
        other.Address = named;
        return ScanReplyFits(&other, line);
    }
    for (int i = 0; i < ask.count; i++)
        if (ReplyHasForm(line, ReplyForm(ask.kinds[i], 0), named, ask.channel)) return 1;
    return 0;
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

// 1 when a reply of this mark is among the replies taken last on the port.
int GivenLately(int port, unsigned mark) {
    const Line* l = LineOf(port);
    if (!l) return 1;
    const int kept = static_cast<int>(sizeof l->recent / sizeof l->recent[0]);
    for (int i = 0; i < kept && i < l->recentCount; i++)
        if (l->recent[i] == mark) return 1;
    return 0;
}

// 1 when a reply of this mark taken from the module at `address` is among
// the replies taken last on the port.
int GivenLatelyBy(int port, unsigned mark, int address) {
    const Line* l = LineOf(port);
    if (!l) return 0;
    const int kept = static_cast<int>(sizeof l->recent / sizeof l->recent[0]);
    for (int i = 0; i < kept && i < l->recentCount; i++)
        if (l->recent[i] == mark && l->recentBy[i] == address) return 1;
    return 0;
}

// 1 when a reply of this mark is among the replies taken last on the port;
// the mark, taken from the module at `address`, is noted as the latest.
int RepliedLately(int port, unsigned mark, int address) {
    Line* l = LineOf(port);
    if (!l) return 1;
    const int kept = static_cast<int>(sizeof l->recent / sizeof l->recent[0]);
    const int lately = GivenLately(port, mark);
    l->recentBy[l->recentCount % kept] = address;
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
    if (engine.query || ScanParseReply(e, engine.reply)) {
        // The one before it on the port has been decided by now; if not, by
        // this look, or, taken while the port owed a line, by this reply
        // taken alone: no line came between them that could be its own.
        Taken* t = &taken[e->Port];
        TakenLooksAtPort(e->Port);
        if (t->open && t->owed && t->nextSent) t->open = 0;
        if (t->open) Withdraw(t);
        replySerial++;
        const int lately = RepliedLately(e->Port, mark, e->Address);
        t->owed = engine.lineOwed;
        t->open = lately || t->owed;
        t->serial = replySerial;
        t->block = engine.block;
        t->at = engine.replyAt;
        t->charTime = engine.charTime;
        t->guard = TransactionGuard();
        // Waiting costs nothing here: as long as the reply took, so a port
        // that hands its bytes on late still shows the line behind it.
        t->behind = FramedLength(engine.reply, e->Checksum) * engine.charTime;
        if (t->behind < engine.charTime + kBehindWithin)
            t->behind = engine.charTime + kBehindWithin;
        t->nextSent = 0;
        // Only a reply that no owed line could be tells the answer window.
        if (!t->owed) NoteAnswerTime(e);
        TakenLooksAtPort(e->Port);
        engine.state = SS_READY;
        if (engine.query) {
            engine.queryResult = COM_OK;
            ask.live = 0;
        }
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
        if (result == COM_FAILED) {
            OtherLineSeen(e->Port);
            Guard(e->Port, TransactionGuard());
            Fail(IDS_SCAN_COMM_PROBLEM, e);
            return;
        }
        engine.queryResult = result;
        int chars = FramedLength(engine.reply, e->Checksum);
        LineSeen(chars, charTime);
        TakenLooks(e->Port, chars, engine.lineBegan);
        engine.lineSeen = 0;
        int fits = result == COM_OK && ReplyFits(e, engine.reply);
        // A whole, clean line is the owed one only where it has its form; a
        // form of free length yields where the line has the request's own
        // form of fixed length.
        engine.lineOwed =
            OwesLine(e->Port, result == COM_OK ? engine.reply : nullptr, fits && !FreeLengthFits());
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
                engine.lineOwed = 0;
                engine.replyAt = FineNow();
                continue;
            }
            OtherLineSeen(e->Port);
            LateLineDropped();
            StrayShown(e->Port);
            continue;
        }
        // Outside the module's answer window a line the port may owe is that
        // line, not this request's reply; sooner than it, so is a copy of a
        // reply another module gave lately.
        const AnswerWindow w = WindowOf(e);
        const int tooSoon = engine.lineBegan < w.from;
        const unsigned mark = TextMark(engine.reply);
        const int copy = result == COM_OK && GivenLately(e->Port, mark);
        const int ownCopy = copy && GivenLatelyBy(e->Port, mark, e->Address);
        if ((engine.lineOwed && (tooSoon || engine.lineBegan > w.to)) ||
            (tooSoon && copy && !ownCopy)) {
            if (tooSoon && fits && !engine.soonDropped)
                engine.soonDropped = engine.lineBegan - engine.heardFrom;
            OtherLineSeen(e->Port);
            LateLineDropped();
            continue;
        }
        if (!fits && result == COM_OK && tooSoon && NamesAnother(e, engine.reply)) {
            // Another module's answer, or another talker's line: no answer of
            // this request, whose own module may still answer in its time.
            OtherLineSeen(e->Port);
            LateLineDropped();
            StrayShown(e->Port);
            continue;
        }
        if (!ComLinkFast(e->Port)) ComNoteReplyTime(e->Port, 0);
        if (result == COM_CHECKSUM) {
            OtherLineSeen(e->Port);
            Guard(e->Port, TransactionGuard());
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
        // A line begun before the module's window may be another talker's
        // ahead of the module's own answer: the line must stay quiet until
        // that answer can no longer come. The module's own recent reply
        // again is its reading whoever sent it: until the window's end.
        engine.soonHeld = tooSoon;
        const FineTime ownBy =
            ownCopy ? w.to + charTime + kBehindWithin : engine.sentAt + engine.timeOut;
        if (tooSoon && ownBy > engine.replyAt + engine.replyQuiet)
            engine.replyQuiet = ownBy - engine.replyAt;
    }
    if (ComPendingBytes(e->Port) > 0 && engine.soonHeld) {
        // A line behind one begun before the window: that one was another's,
        // this one is judged on its own.
        engine.haveReply = 0;
        engine.soonHeld = 0;
        OtherLineSeen(e->Port);
        LateLineDropped();
        StrayShown(e->Port);
        Receive();
        return;
    }
    if (ComPendingBytes(e->Port) > 0) {
        // A second line behind the reply: two answers to one request, or
        // one and a line of another talker.
        StrayShown(e->Port);
        WrongReply(e);
        engine.queryTwice = 1;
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
    if (!FineReached(engine.heardFrom, engine.answerBy) ||
        !FinePassed(&engine.replyAt, kBehindWithin))
        return;
    engine.early = 2;
    ComNoteReplyTime(e->Port, 1);
    if (ComLinkFast(e->Port)) TakeReply(e);
}

// Step 3: a request whose reply has not come within BusyTimeOut. A line that
// came too soon and stayed alone all that while was the reply, unless it is
// a copy of a recent one.
void CheckTimeOut() {
    if (engine.state != SS_BUSY || engine.haveReply) return;
    if (FineSince(&engine.sentAt) <= engine.timeOut) return;
    ScanEntry* e = Current();
    if (e == nullptr) return;
    // A copy of a reply the port gave lately is no such line: it came ahead
    // of the request's own answer, which may still come.
    if (engine.early == 2 && ComPendingBytes(e->Port) == 0 &&
        !GivenLately(e->Port, TextMark(engine.reply))) {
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
    if (engine.query) {
        // A line that is not the reply: the query decides on a repeat.
        QueryEnded(engine.queryResult == COM_DAMAGED ? COM_DAMAGED : COM_OK);
        engine.queryForm = -1;
        return;
    }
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
    engine.query = 0;
    engine.timeOut = ReplyTimeOut();
    engine.answerBy = kAnswerWithin;
    return 1;
}

} // namespace

void ScanEngineReset() {
    engine.state = SS_IDLE;
    engine.entry = -1;
    engine.block = nullptr;
    engine.query = 0;
    ask.live = 0;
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

int ScanQueryBegin(int port, const char* command, int checksum, int waitMs, const int* kinds,
                   int count, int channel) {
    if (port < 1 || port > MAX_COM_PORTS || command == nullptr || count < 0 ||
        count > kQueryKinds || (count > 0 && kinds == nullptr) ||
        strlen(command) >= sizeof ask.command) {
        return 0;
    }
    if (engine.state != SS_IDLE || engine.entry >= 0 || engine.query) {
        // Outside an experiment nothing is in flight: what stands was left
        // by the end of the last one.
        if (ScanListExists()) return 0;
        ScanReset();
        engine.query = 0;
        ask.live = 0;
    }
    memset(&ask, 0, sizeof ask);
    snprintf(ask.command, sizeof ask.command, "%s", command);
    ask.entry.Kind = 0;
    ask.entry.Port = port;
    ask.entry.Address = ReplyAddressOfCommand(command);
    ask.entry.Param = channel;
    ask.entry.Checksum = checksum ? 1 : 0;
    ask.entry.Data = nullptr;
    for (int i = 0; i < count; i++)
        ask.kinds[i] = kinds[i];
    ask.count = count;
    ask.channel = channel;
    ask.live = 1;
    const FineTime wait = waitMs > 0 ? static_cast<FineTime>(waitMs) * FINE_PER_MS : 0;
    engine.query = 1;
    engine.queryResult = COM_FAILED;
    engine.queryForm = -1;
    engine.queryTwice = 0;
    engine.state = SS_IDLE;
    engine.timeouts = 0;
    engine.badReplies = 0;
    engine.retry = 1;
    engine.reopened = 0;
    engine.block = nullptr;
    engine.errorText[0] = 0;
    engine.reply[0] = 0;
    ForgetReply();
    // A module that stores what it was told before it answers may answer
    // as late as its wait.
    engine.timeOut = COM_QUERY_TIMEOUT_MS * FINE_PER_MS + wait;
    engine.answerBy = kAnswerWithin + wait;
    return 1;
}

int ScanQueryStep() {
    if (!engine.query) return SS_IDLE;
    TakenLooksEverywhere();
    Send();
    Receive();
    CheckEarly();
    CheckTimeOut();
    CheckBadReply();
    if (engine.state == SS_IDLE && ask.live) return SS_BUSY;
    return engine.state;
}

int ScanQueryWritten() {
    return engine.query && engine.state != SS_IDLE;
}

int ScanQueryEnd(char* reply, int size, int* form, int* twice) {
    const int result = engine.query ? engine.queryResult : COM_FAILED;
    if (form) *form = engine.query && result == COM_OK ? engine.queryForm : -1;
    if (twice) *twice = engine.query && engine.queryTwice;
    if (reply && size > 0) snprintf(reply, static_cast<size_t>(size), "%s", engine.reply);
    engine.query = 0;
    ask.live = 0;
    engine.entry = -1;
    engine.block = nullptr;
    ForgetReply();
    engine.state = SS_IDLE;
    return result;
}

int ScanReplyVerdict(int serial) {
    for (const Taken& t : taken)
        if (t.open && t.serial == serial) return 0;
    for (const Withdrawals& w : withdrawals) {
        int kept = w.count < kWithdrawnKept ? w.count : kWithdrawnKept;
        for (int i = 0; i < kept; i++)
            if (w.serials[i] == serial) return -1;
    }
    return 1;
}
