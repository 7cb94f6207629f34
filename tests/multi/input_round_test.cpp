// The digital input and counter of an ND6014 are read in one round of two
// requests. A round that comes late catches up by the slots it skips; every
// value of the round is stamped with a slot no later than the moment it was
// read, the first read's too, whichever of the two goes first. On an in-process line on the manual
// clock, so the run is the same every time.
#include "example_worksheet.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

class InputRound : public telviotest::LineTest {};

TEST_F(InputRound, ALateRoundStampsNoValueWithASlotAfterItWasRead) {
    ASSERT_EQ(1, Bind("Telvio.so"));
    ASSERT_EQ(1, bus->AddModule(1, "6014", 0));
    // A module slow to answer: a round of its two reads takes longer than
    // the sample distance, so the rounds fall behind and skip slots. Every
    // read finds a count of its own.
    unsigned counts = 1000;
    bus->EditModule(1, [](modsim::Module& m) { m.turnaroundUs = 20000; });
    bus->SetAnswerHook([&counts](modsim::Module& m, const modsim::Command&) {
        counts += 7;
        m.events = static_cast<int>(counts % 60000);
    });
    telviotest::Worksheet w = telviotest::Worksheet::Of("multi.wks", {"Bridge", "Valves", "Door"});
    for (const char* name : {"Bridge", "Valves", "Door"})
        w.Field(name, "Sample_Distance", "0.05");
    w.ContinueAfterFailures();
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    hostsim::Block* door = hostsim::BlockAt(2);
    ASSERT_STREQ("Door", door->record.szName);

    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(3.0, &r));
    // Each count delivered, with the moment the module heard the read that
    // gave it.
    size_t checked = 0, skipped = 0;
    double last = -1.0;
    const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
    for (size_t i = r.firstOutputBlock; i < all.size(); i++) {
        const hostsim::ReleasedBlock& d = all[i];
        if (d.module != &door->record || d.output != 1 || d.samples.empty()) continue;
        const int count = static_cast<int>(d.samples[0]);
        double readAt = -1.0;
        for (const Heard& h : heard)
            if (h.line == "@01RE" && h.reply.size() > 3 && atoi(h.reply.c_str() + 3) == count)
                readAt = h.at;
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
    ASSERT_EQ(1, bus->AddModule(1, "6014", 0));
    unsigned counts = 1000;
    bus->SetAnswerHook([&counts](modsim::Module& m, const modsim::Command&) {
        counts += 7;
        m.events = static_cast<int>(counts % 60000);
    });
    modsim::Fault silent(modsim::FaultKind::Silence, 2);
    silent.match = "@01DI";
    silent.fromS = 1.0;
    ASSERT_EQ(1, bus->InjectFault(1, silent));
    telviotest::Worksheet w = telviotest::Worksheet::Of("multi.wks", {"Bridge", "Door"});
    for (const char* name : {"Bridge", "Door"})
        w.Field(name, "Sample_Distance", "0.1");
    w.ContinueAfterFailures();
    std::string error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(w.Text(), &error)) << error;
    hostsim::Block* door = hostsim::BlockAt(1);
    ASSERT_STREQ("Door", door->record.szName);

    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(12.0, &r));
    size_t checked = 0, afterFailure = 0;
    double last = -1.0;
    const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
    for (size_t i = r.firstOutputBlock; i < all.size(); i++) {
        const hostsim::ReleasedBlock& d = all[i];
        if (d.module != &door->record || d.output != 1 || d.samples.empty()) continue;
        EXPECT_GT(d.time, last) << "slot " << d.time << " after slot " << last;
        last = d.time;
        const int count = static_cast<int>(d.samples[0]);
        double readAt = -1.0;
        for (const Heard& h : heard)
            if (h.line == "@01RE" && h.reply.size() > 3 && atoi(h.reply.c_str() + 3) == count)
                readAt = h.at;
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
