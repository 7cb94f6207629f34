// The digital input and counter of an ND6014 are read in one round of two
// requests. A round that comes late catches up by the slots it skips; every
// value of the round is stamped with a slot no later than the moment it was
// read, the first read's too, whichever of the two goes first. On an
// in-process line on the manual clock, so the run is the same every time.
#include "example_worksheet.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

class InputRound : public telviotest::LineTest {
  protected:
    // An ND6014 at address 1 whose every read finds a count of its own.
    void CountingModule() {
        ASSERT_EQ(1, bus->AddModule(1, "6014", 0));
        bus->SetAnswerHook([this](modsim::Module& m, const modsim::Command&) {
            counts += 7;
            m.events = static_cast<int>(counts % 60000);
        });
    }
    // The blocks of multi.wks named, at the sample distance, loaded; the
    // block "Door", at `index`.
    hostsim::Block* LoadDoor(const std::vector<std::string>& names, const char* distance,
                             int index) {
        telviotest::Worksheet w = telviotest::Worksheet::Of("multi.wks", names);
        for (const std::string& name : names)
            w.Field(name, "Sample_Distance", distance);
        w.ContinueAfterFailures();
        std::string error;
        if (!hostsim::WorksheetFromText(w.Text(), &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        hostsim::Block* door = hostsim::BlockAt(index);
        EXPECT_STREQ("Door", door->record.szName);
        return door;
    }
    // The counts the block delivered, each with its slot.
    static std::vector<const hostsim::ReleasedBlock*> Counts(const hostsim::ExperimentResult& r,
                                                             const hostsim::Block* door) {
        std::vector<const hostsim::ReleasedBlock*> out;
        const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
        for (size_t i = r.firstOutputBlock; i < all.size(); i++)
            if (all[i].module == &door->record && all[i].output == 1 && !all[i].samples.empty())
                out.push_back(&all[i]);
        return out;
    }
    // When the module heard the read that gave `count`; -1 for none.
    double CountReadAt(int count) const {
        double at = -1.0;
        for (const Heard& h : heard)
            if (h.line == "@01RE" && h.reply.size() > 3 && atoi(h.reply.c_str() + 3) == count)
                at = h.at;
        return at;
    }
    unsigned counts = 1000;
};

TEST_F(InputRound, ALateRoundStampsNoValueWithASlotAfterItWasRead) {
    ASSERT_EQ(1, Bind("Telvio.so"));
    // A module slow to answer: a round of its two reads takes longer than
    // the sample distance, so the rounds fall behind and skip slots. Every
    // read finds a count of its own.
    ASSERT_NO_FATAL_FAILURE(CountingModule());
    bus->EditModule(1, [](modsim::Module& m) { m.turnaroundUs = 20000; });
    hostsim::Block* door = LoadDoor({"Bridge", "Valves", "Door"}, "0.05", 2);
    ASSERT_NE(nullptr, door);

    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(3.0, &r));
    // Each count delivered, with the moment the module heard the read that
    // gave it.
    size_t checked = 0, skipped = 0;
    double last = -1.0;
    for (const hostsim::ReleasedBlock* p : Counts(r, door)) {
        const hostsim::ReleasedBlock& d = *p;
        const int count = static_cast<int>(d.samples[0]);
        const double readAt = CountReadAt(count);
        ASSERT_GE(readAt, 0.0) << "count " << count << " of slot " << d.time;
        // The digital input of the same round: the latest read before the
        // round was delivered.
        double inputAt = -1.0;
        for (const Heard& h : heard)
            if (h.line == "@01DI" && h.at <= d.releasedAt) inputAt = h.at;
        EXPECT_GE(inputAt, d.time - 0.001) << "the inputs of slot " << d.time << " read before it";
        EXPECT_GE(readAt, d.time - 0.001)
            << "count " << count << " read before its slot " << d.time;
        EXPECT_GT(d.time, last) << "slot " << d.time << " after slot " << last;
        if (last >= 0 && d.time > last + 0.075) skipped++;
        last = d.time;
        checked++;
    }
    EXPECT_GE(checked, 10u);
    // The rounds did fall behind: slots were skipped.
    EXPECT_GT(skipped, 0u);
}

// A read of a round fails (the module does not answer it, nor its repeat):
// the round is read again, as a whole, and no slot goes out twice; no
// round's reading takes the place of another's.
TEST_F(InputRound, ARoundWithAFailedReadIsReadAgainAsAWhole) {
    ASSERT_EQ(1, Bind("Telvio.so"));
    ASSERT_NO_FATAL_FAILURE(CountingModule());
    modsim::Fault silent(modsim::FaultKind::Silence, 2);
    silent.match = "@01DI";
    silent.fromS = 1.0;
    ASSERT_EQ(1, bus->InjectFault(1, silent));
    hostsim::Block* door = LoadDoor({"Bridge", "Door"}, "0.1", 1);
    ASSERT_NE(nullptr, door);

    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(12.0, &r));
    size_t checked = 0, afterFailure = 0;
    double last = -1.0;
    for (const hostsim::ReleasedBlock* p : Counts(r, door)) {
        const hostsim::ReleasedBlock& d = *p;
        EXPECT_GT(d.time, last) << "slot " << d.time << " after slot " << last;
        last = d.time;
        const int count = static_cast<int>(d.samples[0]);
        const double readAt = CountReadAt(count);
        ASSERT_GE(readAt, 0.0) << "count " << count << " of slot " << d.time;
        EXPECT_GE(readAt, d.time - 0.001)
            << "count " << count << " read before its slot " << d.time;
        checked++;
        afterFailure += d.time > 6.0;
    }
    // The module is tried again after its failure and measured again.
    EXPECT_GE(afterFailure, 10u);
}

} // namespace
