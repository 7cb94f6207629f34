// The poll policy under every processing loop.
#include "frame/poll.h"

#include "host/host.h"
#include "serial/engine.h"
#include "serial/modtable.h"
#include "serial/monitor.h"
#include "serial/ports.h"
#include "serial/scan.h"
#include "serial/watchdog.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// The modules of one block: one per channel at most.
const int kModules = 16;

// A module of a block.
struct ModuleSlot {
    int used;
    int port;
    int address;
    int failing;    // its last transaction failed
    int handle;     // the request that failed
    double retryAt; // experiment time its retry may begin
    int shown;      // its failure has been shown in this experiment
};

// The latest turns a block's length is judged by.
const int kTurns = 8;

// What the policy keeps of a block for the experiment it runs in. An entry
// of another experiment is free.
struct BlockPoll {
    ModuleRecord* module;
    int run;    // ScanListRun() of the experiment
    int handle; // the request begun last
    int port;   // and its module
    int address;
    double begun; // experiment time it was begun
    char name[16];
    ModuleSlot modules[kModules];
    int deliveredUpTo; // the latest reply taken at its previous delivery
    // Its turns: one is the requests it begins while the round robin gives
    // it the engine, from the first one's begin to the last reply.
    int inTurn;
    int turn; // ModuleTableTurns() of the turn
    double turnBegun, turnAnswered;
    int turnTroubled;     // a time-out or failure in it
    double turns[kTurns]; // the lengths of its latest turns without one
    int turnCount;
    // Its sweeps: the due time asked last, which it was, and what the sweeps
    // made of their slots.
    const double* askedDue;
    double askedValue;
    int failedSinceAsked; // a transaction of the block failed since
    int served, skipped;  // slots its sweeps were stamped with, and passed over
    double interval;      // its poll interval
    // The distance it keeps, measured once a skip said that it cannot keep
    // its interval: the sweeps of that due time since the one of the skip,
    // asked at experiment time paceFrom.
    const double* paceDue;
    double paceFrom;
    int paceSweeps;
    int paceShown;
};

BlockPoll blocks[MODULE_TABLE_SIZE];

double Now() {
    return CurrentExperimentTime(1);
}

// The block's entry in this experiment, made when it has none.
BlockPoll* RunOf(ModuleRecord* module) {
    int run = ScanListRun();
    BlockPoll* free = nullptr;
    for (BlockPoll& b : blocks) {
        if (b.run == run && b.module == module) return &b;
        if (!free && (b.run != run || b.module == module)) free = &b;
    }
    if (!free) free = &blocks[0];
    memset(free, 0, sizeof *free);
    free->module = module;
    free->run = run;
    free->handle = -1;
    snprintf(free->name, sizeof free->name, "%.*s", static_cast<int>(sizeof module->szName),
             module->szName);
    free->deliveredUpTo = ScanLatestReply();
    return free;
}

// The block's slot of a module; with `make` a new one when it has none (the
// oldest answering one is given up when all are taken).
ModuleSlot* SlotOf(BlockPoll* run, int port, int address, int make) {
    ModuleSlot* free = nullptr;
    for (ModuleSlot& s : run->modules) {
        if (s.used && s.port == port && s.address == address) return &s;
        if (!free && !s.used) free = &s;
    }
    if (!make) return nullptr;
    if (!free)
        for (ModuleSlot& s : run->modules)
            if (!s.failing) {
                free = &s;
                break;
            }
    if (!free) free = &run->modules[0];
    memset(free, 0, sizeof *free);
    free->used = 1;
    free->port = port;
    free->address = address;
    free->handle = -1;
    return free;
}

// How long a failing module waits for its retry after an attempt that took
// `cost` seconds: the block's interval at least, four times the attempt and
// the least wait.
double RetryWait(const PollBlock* block, double cost) {
    double wait = POLL_RETRY_FACTOR * (cost > 0.0 ? cost : 0.0);
    if (wait < POLL_RETRY_LEAST) wait = POLL_RETRY_LEAST;
    return block->interval > wait ? block->interval : wait;
}

// The policy for a failure of the module at `port`, `address` whose
// attempt began at experiment time `attempt`; `handle` is the request to try
// again (-1: none of the block's periodic ones). The error text is the
// engine's.
int Failure(const PollBlock* block, BlockPoll* run, int port, int address, int handle,
            double attempt) {
    char text[SCAN_ERROR_TEXT_SIZE];
    snprintf(text, sizeof text, "%s", ScanErrorText());
    ScanErrorAction(block->settings, block->errorWaiting, block->resumeTime);
    run->failedSinceAsked = 1;
    run->turnTroubled = 1;
    if (block->settings && block->settings->Error_Stop) return POLL_STOPPED;
    ModuleSlot* slot = SlotOf(run, port, address, 1);
    if (!slot->shown) {
        slot->shown = 1;
        ShowWarning(run->name, text);
    }
    double now = Now();
    slot->failing = 1;
    if (handle >= 0) slot->handle = handle;
    slot->retryAt = now + RetryWait(block, now - attempt);
    return block->errorWaiting && *block->errorWaiting ? POLL_WAITING : POLL_RETRYING;
}

} // namespace

int PollIdle(const PollBlock* block) {
    if (block->keepAlivePort) WatchdogTick(block->keepAlivePort);
    if (!block->errorWaiting || !*block->errorWaiting) return POLL_IDLE;
    if (Now() < *block->resumeTime) {
        ModuleTableNext();
        return POLL_PASSED;
    }
    MonitorNote(block->restartNote);
    *block->errorWaiting = 0;
    return POLL_RESUMED;
}

int PollDue(double due) {
    return Now() >= due;
}

namespace {

// The block's turn is over: its length counts when it had a reply and no
// time-out or failure.
void EndTurn(BlockPoll* run) {
    if (!run->inTurn) return;
    run->inTurn = 0;
    if (run->turnTroubled || run->turnAnswered < run->turnBegun) return;
    run->turns[run->turnCount++ % kTurns] = run->turnAnswered - run->turnBegun;
}

// A round of the line: the longest of the latest turns of every block of the
// experiment, summed.
double Round() {
    const int run = ScanListRun();
    const int turn = ModuleTableTurns();
    double round = 0.0;
    for (BlockPoll& b : blocks) {
        if (b.run != run || !b.module) continue;
        if (b.inTurn && b.turn != turn) EndTurn(&b);
        double longest = 0.0;
        for (int i = 0; i < kTurns && i < b.turnCount; i++)
            if (b.turns[i] > longest) longest = b.turns[i];
        round += longest;
    }
    return round;
}

// The host's pauses: spans without a processing call of any block longer
// than a host's cycle, the latest ones. A block held up by them was not held
// up by its line.
const double kPauseLeast = 0.05;
const int kPauses = 16;
struct Pause {
    double end, length;
};
Pause pauses[kPauses];
int pauseCount;
int callRun;     // the experiment of the latest processing call
double callTime; // and its time

void NoteCall() {
    const int run = ScanListRun();
    const double now = Now();
    if (callRun == run && now - callTime >= kPauseLeast)
        pauses[pauseCount++ % kPauses] = {now, now - callTime};
    if (callRun != run) pauseCount = 0;
    callRun = run;
    callTime = now;
}

// How long the host paused after experiment time `from`, in its longest
// pause.
double PausedSince(double from) {
    double longest = 0.0;
    for (int i = 0; i < kPauses && i < pauseCount; i++) {
        double length = pauses[i].end - from;
        if (length > pauses[i].length) length = pauses[i].length;
        if (length > longest) longest = length;
    }
    return longest;
}

// The distance a block keeps is measured over this many of its sweeps at
// least, and over the longest poll interval of the experiment's blocks (up
// to kPaceLongest seconds of it), so that every block's sweeps hold it up
// there as they do in the long run.
const int kPaceSweeps = 4;
const double kPaceLongest = 10.0;

// The longest poll interval of the experiment's blocks, up to kPaceLongest.
double PaceSpan() {
    const int run = ScanListRun();
    double longest = 0.0;
    for (const BlockPoll& b : blocks)
        if (b.run == run && b.module && b.interval > longest) longest = b.interval;
    return longest < kPaceLongest ? longest : kPaceLongest;
}

// The slots from `due` on were passed over, `late` behind the slot with a
// round of the line `round`: noted, and where neither a time-out or failure
// nor a pause of the host explains it, the distance the block keeps is
// measured from this sweep of `dueTime` on.
void Skipped(const PollBlock* block, BlockPoll* run, const double* dueTime, int missed, double due,
             double late, double round, int failed, double asked) {
    run->skipped += missed;
    char note[32];
    snprintf(note, sizeof note, "%.12s: %d skipped", run->name, missed);
    MonitorNote(note);
    if (failed || ScanTroubleTime() >= due || run->paceShown || run->paceDue || run->served <= 0)
        return;
    if (late - PausedSince(due) <= block->interval + round) return;
    run->paceDue = dueTime;
    run->paceFrom = asked;
    run->paceSweeps = 0;
}

// A new sweep of the due time under measure: once measured over enough
// sweeps, the distance it keeps is shown once where it is longer than the
// interval. A time-out or failure meanwhile, or a distance kept after all,
// ends the measure; the next skip that says so begins it again.
void Paced(const PollBlock* block, BlockPoll* run, int failed, double asked) {
    const double now = asked;
    if (failed || ScanTroubleTime() >= run->paceFrom) {
        run->paceDue = nullptr;
        return;
    }
    const double span = now - run->paceFrom;
    if (++run->paceSweeps < kPaceSweeps || span < PaceSpan()) return;
    run->paceDue = nullptr;
    const double reached = span / run->paceSweeps;
    if (reached <= block->interval) return;
    run->paceShown = 1;
    char note[32];
    snprintf(note, sizeof note, "Slow: %.2g s > %.2g s", reached, block->interval);
    MonitorNote(note);
    char text[160];
    snprintf(text, sizeof text,
             "%s: the sample distance of %.3g s cannot be kept; the block reaches %.3g s.",
             run->name, block->interval, reached);
    ShowWarning(run->name, text);
}

} // namespace

void PollSlot(const PollBlock* block, double* due, double origin) {
    PollSlotAt(block, due, origin, ScanRequestTime());
}

void PollSlotAt(const PollBlock* block, double* due, double origin, double asked) {
    BlockPoll* run = RunOf(block->module);
    const int failed = run->failedSinceAsked;
    run->failedSinceAsked = 0;
    const int sameSweep = run->askedDue == due && run->askedValue == *due;
    if (sameSweep && !failed) return;
    run->interval = block->interval;
    if (!sameSweep) run->served++;
    if (run->paceDue == due && !run->paceShown && !sameSweep) Paced(block, run, failed, asked);
    const double step = block->interval;
    const double late = asked - origin - *due;
    if (step > 0.0 && late >= step) {
        const double round = Round();
        if (failed || late > step + round) {
            const int missed = static_cast<int>(floor(late / step));
            Skipped(block, run, due, missed, *due + origin, late, round, failed, asked);
            *due += missed * step;
        }
    }
    run->askedDue = due;
    run->askedValue = *due;
}

int PollModuleReady(const PollBlock* block, int port, int address) {
    const ModuleSlot* slot = SlotOf(RunOf(block->module), port, address, 0);
    return !slot || !slot->failing || Now() >= slot->retryAt;
}

int PollRequestReady(const PollBlock* block, int handle) {
    const ScanEntry* e = handle >= 0 ? ScanListEntry(handle) : nullptr;
    return !e || PollModuleReady(block, e->Port, e->Address);
}

int PollRetryDue(const PollBlock* block) {
    BlockPoll* run = RunOf(block->module);
    double now = Now();
    for (const ModuleSlot& s : run->modules)
        if (s.used && s.failing && s.handle >= 0 && now >= s.retryAt && ScanListEntry(s.handle))
            return s.handle;
    return -1;
}

int PollBegin(const PollBlock* block, int handle) {
    const ScanEntry* e = handle >= 0 ? ScanListEntry(handle) : nullptr;
    if (!e || (block->errorWaiting && *block->errorWaiting)) return POLL_NOT_NOW;
    BlockPoll* run = RunOf(block->module);
    const ModuleSlot* slot = SlotOf(run, e->Port, e->Address, 0);
    double now = Now();
    int failing = slot && slot->failing;
    if (failing && now < slot->retryAt) return POLL_NOT_NOW;
    int begun = failing ? ScanBeginRetry(handle, block->module) : ScanBegin(handle, block->module);
    if (begun != 1) return POLL_BUSY;
    const int turn = ModuleTableTurns();
    if (!run->inTurn || run->turn != turn) {
        EndTurn(run);
        run->inTurn = 1;
        run->turn = turn;
        run->turnBegun = now;
        run->turnAnswered = -1.0;
        run->turnTroubled = 0;
    }
    run->handle = handle;
    run->port = e->Port;
    run->address = e->Address;
    run->begun = now;
    return POLL_BEGUN;
}

int PollInFlight(const PollBlock* block) {
    return RunOf(block->module)->handle;
}

void PollAnswered(const PollBlock* block) {
    BlockPoll* run = RunOf(block->module);
    ModuleSlot* slot = SlotOf(run, run->port, run->address, 0);
    if (slot) slot->failing = 0;
    run->turnAnswered = Now();
    if (ScanTroubleTime() >= run->turnBegun) run->turnTroubled = 1;
}

int PollFailed(const PollBlock* block) {
    BlockPoll* run = RunOf(block->module);
    // The attempt that failed: the transaction's latest write, or its begin
    // when nothing of it went out. It took the reply time-out at most: a
    // later look at the line is the host's, not the module's.
    double attempt = ScanRequestTime() > run->begun ? ScanRequestTime() : run->begun;
    double longest = (BusyTimeOut > 0 ? BusyTimeOut : 0) / 1000.0;
    if (Now() - attempt > longest) attempt = Now() - longest;
    int result = Failure(block, run, run->port, run->address, run->handle, attempt);
    ModuleTableNext();
    return result;
}

int PollQueryFailed(const PollBlock* block, int port, int address, int result, double begun) {
    ScanQueryFailed(block->module, port, address, result);
    return Failure(block, RunOf(block->module), port, address, -1, begun);
}

double PollRetryTime(ModuleRecord* module, int port, int address) {
    const ModuleSlot* slot = SlotOf(RunOf(module), port, address, 0);
    return slot && slot->failing ? slot->retryAt : -1.0;
}

namespace {

const int kOutputs = 16;

// Values of a block waiting to be handed over.
struct Held {
    int run;
    ModuleRecord* module;
    ModuleRecord* source; // the replies they came from: to its requests,
    int after, upTo;      // numbered above `after`, up to `upTo`
    int verdict;          // of those replies, once told: 1 handed over, -1 withdrawn
    int first, count;
    float values[kOutputs];
    double time, sampleSeconds;
    WORD samples;
};

const int kHeld = 64;
Held held[kHeld]; // in the order delivered, from heldFirst on
int heldFirst;
int heldCount;

// The data blocks of the outputs filled and released; 0 when the host has
// none for one of them (nothing is released).
int Release(ModuleRecord* module, int first, int count, const float* values, double time,
            double sampleSeconds, WORD samples) {
    DataBlock* taken[kOutputs] = {};
    for (int k = 0; k < count; k++) {
        OutputChannel* output = module->apOutput[first + k];
        if (!output) continue;
        taken[k] = GetCurrentOutputBlock(output);
        if (!taken[k]) return 0;
    }
    for (int k = 0; k < count; k++) {
        DataBlock* block = taken[k];
        if (!block) continue;
        block->dBlockTime = time;
        block->dBlockSampleDistance = sampleSeconds;
        block->wSampleCount = samples;
        for (int i = 0; i < samples; i++)
            block->afSamples[i] = values[k];
        NewReleaseOutputBlock(module->apOutput[first + k], __FILE__, __LINE__);
    }
    return 1;
}

// 1 when the host has a data block for each output of the values.
int HostHasRoom(ModuleRecord* module, int first, int count) {
    for (int k = 0; k < count; k++) {
        OutputChannel* output = module->apOutput[first + k];
        if (output && !GetCurrentOutputBlock(output)) return 0;
    }
    return 1;
}

// The held values handed over in their order, as far as the line has
// cleared them and the host has data blocks for them. A verdict once told
// stays: the replies are not looked at again while the host has no room.
void HandOver() {
    int run = ScanListRun();
    while (heldCount > 0) {
        Held& h = held[heldFirst];
        if (h.run == run) {
            if (h.verdict == 0) h.verdict = ScanRepliesVerdict(h.source, h.after, h.upTo);
            if (h.verdict == 0) return;
            if (h.verdict > 0 &&
                !Release(h.module, h.first, h.count, h.values, h.time, h.sampleSeconds, h.samples))
                return;
        }
        heldFirst = (heldFirst + 1) % kHeld;
        heldCount--;
    }
}

} // namespace

int PollStep() {
    int state = ScanStep();
    HandOver();
    return state;
}

void PollHandOver() {
    NoteCall();
    ScanLook();
    HandOver();
}

void PollExperimentEnds() {
    ScanSettle();
    HandOver();
    // What the host has no room for now is lost with the experiment.
    heldFirst = heldCount = 0;
}

int PollDeliver(ModuleRecord* module, int first, int count, const float* values, double time,
                double sampleSeconds, WORD samples) {
    return PollDeliverFrom(module, module, first, count, values, time, sampleSeconds, samples);
}

int PollDeliverFrom(ModuleRecord* source, ModuleRecord* module, int first, int count,
                    const float* values, double time, double sampleSeconds, WORD samples) {
    int outputs = module->uOutputs > static_cast<UINT>(kOutputs)
                      ? kOutputs
                      : static_cast<int>(module->uOutputs);
    if (first < 0) return 0;
    if (count > outputs - first) count = outputs - first;
    if (count < 0) count = 0;
    BlockPoll* run = RunOf(module);
    int after = run->deliveredUpTo;
    int upTo = ScanLatestReply();
    HandOver();
    int verdict = ScanRepliesVerdict(source, after, upTo);
    if (verdict > 0 && heldCount == 0) {
        if (!Release(module, first, count, values, time, sampleSeconds, samples)) return 0;
    } else if (verdict >= 0) {
        // Held only where the host has room: without it the values wait
        // in the loop, as they would for a release.
        if (heldCount == kHeld || !HostHasRoom(module, first, count)) return 0;
        Held& h = held[(heldFirst + heldCount) % kHeld];
        h.run = ScanListRun();
        h.module = module;
        h.source = source;
        h.after = after;
        h.upTo = upTo;
        h.verdict = verdict;
        h.first = first;
        h.count = count;
        for (int k = 0; k < count; k++)
            h.values[k] = values[k];
        h.time = time;
        h.sampleSeconds = sampleSeconds;
        h.samples = samples;
        heldCount++;
    }
    run->deliveredUpTo = upTo;
    return 1;
}
