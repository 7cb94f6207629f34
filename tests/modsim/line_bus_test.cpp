// The bus as the far end of an in-process line: it hears bytes at the moments
// it is given and hands over each line it puts on the wire with the moment it
// begins, on the caller's clock, without a thread or a pseudo-terminal.
#include "modsim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using modsim::Fault;
using modsim::FaultKind;

long long g_now = 0;
long long Now() {
    return g_now;
}

struct Sent {
    std::string bytes;
    long long start, length;
    int whole;
    long long heard;
};

class LineBus : public ::testing::Test {
  protected:
    void SetUp() override {
        g_now = 1000000;
        bus.SetClock(Now);
        bus.SetBaud(9600, 10);
        ASSERT_EQ(1, bus.OpenLine([this](const std::string& b, long long start, long long length,
                                         int whole, long long heard) {
            sent.push_back({b, start, length, whole, heard});
        }));
        ASSERT_EQ(1, bus.AddModule(1, "6018", 0));
    }
    // The line's bytes one character after another from `start`, at 9600 8N1.
    void Hear(const std::string& line, long long start) {
        std::vector<long long> at;
        for (size_t i = 0; i < line.size(); i++)
            at.push_back(start + static_cast<long long>(i + 1) * 10 * 1000000 / 9600);
        bus.Receive(line.data(), at.data(), line.size());
    }
    modsim::Bus bus;
    std::vector<Sent> sent;
};

TEST_F(LineBus, AModuleAnswersItsTurnaroundAfterTheCarriageReturnCameIn) {
    ASSERT_EQ(1, bus.EditModule(1, [](modsim::Module& m) { m.turnaroundUs = 3000; }));
    // Handed over late: the moments given count, not the clock.
    g_now = 5000000;
    Hear("$012\r", 2000000);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("!010E0600\r", sent[0].bytes);
    const long long heard = 2000000 + 5 * 10 * 1000000 / 9600;
    EXPECT_EQ(heard + 3000, sent[0].start);
    EXPECT_EQ(10LL * 10 * 1000000 / 9600, sent[0].length);
    EXPECT_EQ(0, sent[0].whole);
    EXPECT_EQ(0, sent[0].heard);
    std::vector<modsim::LogEntry> log = bus.Log();
    ASSERT_EQ(1u, log.size());
    EXPECT_NEAR(static_cast<double>(heard - 1000000) / 1e6, log[0].timeS, 1e-9);
}

TEST_F(LineBus, AStrayComesWholeAfterTheLineBeganAndAReplyWaitsForTheLineOnTheWire) {
    Fault stray(FaultKind::Stray);
    stray.delayMs = 2;
    stray.replyDelayMs = 20;
    stray.bytes = ">+001.00";
    ASSERT_EQ(1, bus.InjectFault(1, stray));
    Hear("#010\r", 2000000);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(">+001.00\r", sent[0].bytes);
    EXPECT_EQ(1, sent[0].whole);
    // Whole 2 ms after the request's first character began.
    EXPECT_EQ(2000000 + 2000, sent[0].start + sent[0].length);
    EXPECT_EQ(0, sent[1].whole);
    const long long heard = 2000000 + 5 * 10 * 1000000 / 9600;
    EXPECT_EQ(heard + 20000, sent[1].start);
    // Another talker's line goes after what is on the wire then.
    bus.Talk("!99\r", sent[1].start + 1000);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(-1, sent[2].heard);
    EXPECT_EQ(sent[1].start + sent[1].length, sent[2].start);
}

TEST_F(LineBus, WhatTheAnswerHookSetsIsWhatTheModuleAnswers) {
    std::vector<std::string> commands;
    bus.SetAnswerHook([&commands](modsim::Module& m, const modsim::Command& c) {
        commands.push_back(c.text);
        m.channels[0] = 12.5;
    });
    Hear("#010\r", 2000000);
    Hear("#01\r", 3000000); // no fault, every channel
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(">+012.50\r", sent[0].bytes);
    EXPECT_EQ(0u, sent[1].bytes.find(">+012.50+000.00"));
    EXPECT_EQ(1, sent[1].heard);
    EXPECT_EQ((std::vector<std::string>{"#010", "#01"}), commands);
}

} // namespace
