// Lines that are no answer of the request waiting, where the user meets
// them: the example worksheet's RTD module "Rack" started and measured on an
// in-process line on the manual clock, so each run is the same every time.
//
// - Another talker's line comes while the request waits for a slow module
//   (one that names another module, or a reading ahead of a module that
//   answers late): it is no answer and does not end the wait; the module's
//   own answer is taken for its own request, never for the next.
// - A module that uses checksums and answers late loses one reply of its
//   name: the ask left owing a name, whose form fits every line the module
//   begins with its address, costs a repeat, never the configuration reads
//   that follow.
// - A module that uses checksums ignores the probe without them: that
//   silence is not the module falling silent, and its probe with checksums
//   is asked again when its first ask goes unanswered.
#include "example_worksheet.h"
#include "experiment_run.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <string>
#include <vector>

namespace {

// The RTD module "Rack" of the example worksheet, at address 13 (0x0D); it
// reads channels 0 and 2.
const int kRack = 13;

class AnswerWindow : public telviotest::LineTest {
  protected:
    // The Rack alone on the line: its module answers `turnaroundUs` after a
    // command, with checksums when `checksum`, and shapes its replies by
    // `faults`.
    void LoadRack(int checksum, int turnaroundUs, const std::vector<modsim::Fault>& faults) {
        Load("analogin.wks", "Rack", kRack, "7015", checksum, turnaroundUs, faults);
    }
    // The block `block` of the example worksheet `file` alone on the line,
    // its module a `model` at `address`.
    void Load(const char* file, const char* block, int address, const char* model, int checksum,
              int turnaroundUs, const std::vector<modsim::Fault>& faults) {
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        for (int a : {kRack, 1})
            if (bus->HasModule(a)) bus->RemoveModule(a);
        heard.clear();
        ASSERT_EQ(1, bus->AddModule(address, model, checksum));
        bus->EditModule(address,
                        [turnaroundUs](modsim::Module& m) { m.turnaroundUs = turnaroundUs; });
        for (const modsim::Fault& f : faults)
            ASSERT_EQ(1, bus->InjectFault(address, f));
        telviotest::Worksheet w = telviotest::Worksheet::Of(file, {block});
        std::string error;
        ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    }

    // The lines the module heard, in order, those of the start alone (up to
    // the first reading) when `start`.
    std::vector<std::string> Lines(bool start) const {
        std::vector<std::string> lines;
        for (const Heard& h : heard) {
            if (start && h.line.compare(0, 1, "#") == 0) break;
            lines.push_back(h.line);
        }
        return lines;
    }

    void ExpectNoWarning() const {
        for (const hostsim::Warning& w : hostsim::Warnings())
            ADD_FAILURE() << w.caption << ": " << w.text;
    }
};

// The line of another talker, `bytes`, whole on the line `delayMs` after the
// module heard the `after`+1th command that starts with `match`.
modsim::Fault Talker(const char* match, int after, const char* bytes = "?33", int delayMs = 14) {
    modsim::Fault f(modsim::FaultKind::Stray, 1);
    f.match = match;
    f.after = after;
    f.bytes = bytes;
    f.delayMs = delayMs;
    return f;
}

// The start's name query: "?33" (a refusal naming module 0x33) comes into
// its first ask, 14 ms after the module heard it, which it answers 39 ms
// after it heard it. The start asks what a clean start asks, each once, and
// goes on.
TEST_F(AnswerWindow, AnotherTalkersLineInAStartsAskCostsNothing) {
    ASSERT_EQ(1, Bind("Telvio.so"));
    // First with the talker, so nothing the plug-in learned of the module
    // on the clean line helps it.
    LoadRack(0, 39000, {Talker("$0DM", 0)});
    hostsim::ExperimentResult r;
    EXPECT_EQ(1, Run(0.5, &r)) << "the start goes on";
    ExpectNoWarning();
    const std::vector<std::string> talked = Lines(true);
    LoadRack(0, 39000, {});
    ASSERT_EQ(1, Run(0.5, &r));
    ExpectNoWarning();
    EXPECT_EQ(Lines(true), talked);
}

// In the run, with both channels' readings new at every command: another
// talker's line comes into the wait for one reading of channel 0.
struct RunTalkerCase {
    const char* name;
    const char* bytes; // the talker's line
    int delayMs;       // whole on the line this long after the module heard the command
    int after;         // the command of channel 0 it comes into, from 0
    int turnaroundUs;  // how soon the module answers
    double lateFrom;   // from then on (0: never) it answers `lateUs` after a command
    int lateUs;
};

void PrintTo(const RunTalkerCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const RunTalkerCase kRunTalker[] = {
    // "?33", naming module 0x33, 14 ms into the wait for a module that
    // answers in 39 ms; its 5th reading of channel 0.
    {"AnotherModulesRefusal", "?33",      14, 4, 39000, 0.0, 0},
    // A reading naming no module, begun 3 ms into the wait for a module
    // that has been answering in 13 ms and from its 8th reading of channel 0
    // on answers in 41 ms: the talker's line is whole 13 ms into the first
    // wait that takes that long.
    {"AReadingBeforeALateAnswer", ">-530.89", 18, 7, 13000, 3.2, 41000},
};
// clang-format on

class RunTalker : public AnswerWindow, public ::testing::WithParamInterface<RunTalkerCase> {};

// Each sample of each channel is that channel's reading, taken after its
// slot, and every slot of both has its sample.
TEST_P(RunTalker, AnotherTalkersLineInTheRunIsNoAnswerAndEndsNoWait) {
    const RunTalkerCase& c = GetParam();
    ASSERT_EQ(1, Bind("Telvio.so"));
    LoadRack(0, c.turnaroundUs, {Talker("#0D0", c.after, c.bytes, c.delayMs)});
    hostsim::ExperimentResult r;
    const double seconds = 6.0;
    bool late = false;
    ASSERT_EQ(1, Run(seconds, &r, 200, [this, &c, &late](double t) {
                  // Channel 0 reads the time, channel 2 50 plus it.
                  bus->SetChannel(kRack, 0, t);
                  bus->SetChannel(kRack, 2, 50.0 + t);
                  if (c.lateFrom > 0 && t >= c.lateFrom && !late) {
                      late = true;
                      const int us = c.lateUs;
                      bus->EditModule(kRack, [us](modsim::Module& m) { m.turnaroundUs = us; });
                  }
              }));
    ExpectNoWarning();
    int talked = 0;
    for (const Heard& h : heard)
        talked += h.line.compare(0, 4, "#0D0") == 0;
    ASSERT_GT(talked, c.after) << "the talker's line came";
    const double base[] = {0.0, 50.0};
    for (int output = 0; output < 2; output++) {
        SCOPED_TRACE("output " + std::to_string(output));
        const std::vector<hostsim::ReleasedBlock> d =
            experimenttest::Delivered(r, hostsim::BlockAt(0), output);
        // Twice a second, from the first slot on, the last one's reading
        // perhaps still to come.
        ASSERT_GE(d.size(), static_cast<size_t>(2 * seconds) - 1);
        for (size_t i = 0; i < d.size(); i++) {
            EXPECT_DOUBLE_EQ(0.5 * static_cast<double>(i), d[i].time);
            ASSERT_FALSE(d[i].samples.empty());
            const double read = d[i].samples[0] - base[output];
            // Its own channel's reading, read after its slot and before the
            // next one.
            EXPECT_GE(read, d[i].time - 0.011) << "sample " << i << ": " << d[i].samples[0];
            EXPECT_LT(read, d[i].time + 0.5) << "sample " << i << ": " << d[i].samples[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunTalker, ::testing::ValuesIn(kRunTalker),
                         [](const ::testing::TestParamInfo<RunTalkerCase>& i) {
                             return i.param.name;
                         });

// A module that uses checksums and answers 34 ms after a command; the first
// reply to its name query is lost (`kind`). The start goes on, its name
// asked once more, every later query asked as a clean start asks it. The
// strain bridge reads its configuration again right after its name, in a
// reply that begins with its address as a name does.
struct OwedNameCase {
    const char* name;
    const char* file;
    const char* block;
    int address;
    const char* model;
    modsim::FaultKind kind;
};

void PrintTo(const OwedNameCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const OwedNameCase kOwedName[] = {
    {"BridgeSilent",     "multi.wks",    "Bridge", 1,     "7014", modsim::FaultKind::Silence},
    {"BridgeNeverEnded", "multi.wks",    "Bridge", 1,     "7014", modsim::FaultKind::NeverEnded},
    {"BridgeLineError",  "multi.wks",    "Bridge", 1,     "7014", modsim::FaultKind::LineError},
    {"RackSilent",       "analogin.wks", "Rack",   kRack, "7015", modsim::FaultKind::Silence},
    {"RackLineError",    "analogin.wks", "Rack",   kRack, "7015", modsim::FaultKind::LineError},
};
// clang-format on

class OwedName : public AnswerWindow, public ::testing::WithParamInterface<OwedNameCase> {};

TEST_P(OwedName, ALostNameOfASlowModuleWithChecksumsCostsARepeatNeverTheStart) {
    const OwedNameCase& c = GetParam();
    ASSERT_EQ(1, Bind("Telvio.so"));
    // First with the lost name, so nothing the plug-in learned of the module
    // on the clean line helps it.
    modsim::Fault lost(c.kind, 1);
    char name[8];
    snprintf(name, sizeof name, "$%02XM", c.address);
    lost.match = name;
    Load(c.file, c.block, c.address, c.model, 1, 34000, {lost});
    hostsim::ExperimentResult r;
    EXPECT_EQ(1, Run(0.5, &r)) << "the start goes on";
    ExpectNoWarning();
    std::vector<std::string> once = Lines(true);
    modsim::Module m;
    ASSERT_EQ(1, bus->GetModule(c.address, &m));
    const std::vector<std::string> onceWrites = m.writes;

    Load(c.file, c.block, c.address, c.model, 1, 34000, {});
    ASSERT_EQ(1, Run(0.5, &r));
    ExpectNoWarning();
    // The same start with the name asked once more, the module left as the
    // clean start leaves it.
    size_t at = 0;
    while (at < once.size() && once[at].compare(0, 4, name) != 0)
        at++;
    ASSERT_LT(at, once.size());
    once.erase(once.begin() + static_cast<long>(at));
    EXPECT_EQ(Lines(true), once);
    ASSERT_EQ(1, bus->GetModule(c.address, &m));
    EXPECT_EQ(m.writes, onceWrites);
}

INSTANTIATE_TEST_SUITE_P(Starts, OwedName, ::testing::ValuesIn(kOwedName),
                         [](const ::testing::TestParamInfo<OwedNameCase>& i) {
                             return i.param.name;
                         });

// A module that uses checksums, silent to the first ask of its probe with
// them as well: the probe without them went unanswered twice, as it always
// does, and the probe with them is asked again. The block runs with
// checksums, and every slot of both channels has its reading.
TEST_F(AnswerWindow, AProbeWithChecksumsIsAskedAgainAfterThePlainProbesSilence) {
    modsim::Fault silent(modsim::FaultKind::Silence, 1);
    silent.match = "$0D2";
    ASSERT_EQ(1, Bind("Telvio.so"));
    LoadRack(1, 3000, {silent});
    hostsim::ExperimentResult r;
    const double seconds = 3.0;
    ASSERT_EQ(1, Run(seconds, &r));
    ExpectNoWarning();
    // "$0D2" twice without checksums, then twice with them ("$0D2" and its
    // checksum "CA").
    const std::vector<std::string> start = Lines(true);
    ASSERT_GE(start.size(), 4u);
    EXPECT_EQ("$0D2", start[0]);
    EXPECT_EQ("$0D2", start[1]);
    EXPECT_EQ("$0D2CA", start[2]);
    EXPECT_EQ("$0D2CA", start[3]);
    for (int output = 0; output < 2; output++) {
        SCOPED_TRACE("output " + std::to_string(output));
        EXPECT_GE(experimenttest::Delivered(r, hostsim::BlockAt(0), output).size(),
                  static_cast<size_t>(2 * seconds) - 1);
    }
}

} // namespace
