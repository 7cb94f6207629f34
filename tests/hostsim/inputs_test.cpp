// Input channels of the stand-in host: a generator or another block's output
// channel feeds them, the plug-in takes the waiting data blocks one by one,
// and a worksheet names what feeds each input.
#include "fixture_class.h"
#include "hostsim/internal.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// What the sink blocks took from their inputs.
struct Taken {
    // Index of the input the data block was taken from, so a test can tell which connection
    // delivered it.
    int input;
    double time;
    double distance;
    int count;
    // The block's last sample. It stays 0 when the block carries no samples.
    float last;
};
// Shared by SinkProcess and the tests. SetUp clears it, and so does each case of a loop that
// reuses the fixture.
std::vector<Taken> taken;
// The value SourceProcess writes next. It starts at 0 and rises by 1 per released block, so the
// i-th block released carries the value i.
float nextValue = 0.0f;

// A source block: one data block of one sample on output 0 every call.
int MODULE_CALL SourceProcess(ModuleRecord* module) {
    // Only output 0 is used, so the source block needs uOutputs of at least 1 before the
    // experiment runs.
    OutputChannel* channel = module->apOutput[0];
    DataBlock* d = hostsim::HostGetCurrentOutputBlock(channel);
    // With no current output block the call gives up before writing. Nothing is released and
    // nextValue stays as it was.
    if (d == nullptr) return 0;
    d->dBlockTime = hostsim::ExperimentTime();
    d->dBlockSampleDistance = 0.25;
    d->wSampleCount = 1;
    d->afSamples[0] = nextValue;
    nextValue += 1.0f;
    // Releasing the block is what hands it to every input connected to this output. A block that
    // is written but not released reaches no sink.
    hostsim::HostNewReleaseOutputBlock(channel, __FILE__, __LINE__);
    return 1;
}

// A sink block: takes what waits at each of its inputs.
int MODULE_CALL SinkProcess(ModuleRecord* module) {
    // Each call takes at most one waiting block per input. Any further blocks stay queued for
    // later calls.
    for (UINT i = 0; i < module->uInputs; i++) {
        DataBlock* d = hostsim::HostGetInputBlock(module, static_cast<int>(i));
        if (d == nullptr) continue;
        Taken t;
        t.input = static_cast<int>(i);
        t.time = d->dBlockTime;
        t.distance = d->dBlockSampleDistance;
        t.count = d->wSampleCount;
        float last = 0.0f;
        // Skipped for an empty block, so wSampleCount - 1 is never evaluated as -1 and last stays
        // 0.
        if (d->wSampleCount > 0)
            memcpy(&last, reinterpret_cast<unsigned char*>(d) + 24 + 4 * (d->wSampleCount - 1), 4);
        t.last = last;
        taken.push_back(t);
        // Released only after its fields are copied. Until then HostGetInputBlock keeps returning
        // this same block.
        hostsim::HostNewReleaseInputBlock(module, static_cast<int>(i), __FILE__, __LINE__);
    }
    return 0;
}

class Inputs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts on the real clock. The manual clock is switched on only inside Run,
        // once the experiment has started.
        WinapiUseRealClock();
        // The host must be started before the fixture classes can be registered in it.
        ASSERT_TRUE(hostsim::Start());
        taken.clear();
        nextValue = 0.0f;
        hostsimtest::RegisterFixtureClass("SOURCE_MODULE", SourceProcess);
        hostsimtest::RegisterFixtureClass("SINK_MODULE", SinkProcess);
    }
    void TearDown() override {
        // Blocks are deleted from index 0 until none remain, so the next test's BlockAt(0) is the
        // first block it creates itself.
        while (hostsim::BlockCount() > 0)
            hostsim::DeleteBlock(hostsim::BlockAt(0));
        WinapiUseRealClock();
    }
    static hostsim::Block* Sink(int inputs) {
        hostsim::Block* b = hostsim::CreateBlock(hostsim::FindClassByName("SINK_MODULE"));
        // The input count is set on the record after creation. A null block is returned as it is,
        // and callers assert on it.
        if (b) b->record.uInputs = static_cast<UINT>(inputs);
        return b;
    }
    // The experiment on the manual clock, 10 ms a cycle.
    static void Run(double seconds) {
        hostsim::ExperimentOptions o;
        o.seconds = seconds;
        o.idleSleepMs = 0;
        // The manual clock takes over only once the experiment has started, so setup before it
        // runs on the real clock.
        o.onStarted = [] { WinapiUseManualClock(100000); };
        // Each cycle moves the clock 10 ms. Run(0.05) therefore gives 5 cycles, with the block
        // times 0, 0.01, ... 0.04 s.
        o.onCycle = [](int, int) { WinapiAdvanceClock(10); };
        hostsim::ExperimentResult r;
        // An ASSERT in a helper only returns from Run, so the calling test goes on after a failed
        // experiment.
        ASSERT_EQ(1, hostsim::RunExperiment(o, &r)) << r.error;
    }
    static hostsim::InputSource Parsed(const std::string& text) {
        hostsim::InputSource s;
        std::string why;
        // EXPECT rather than ASSERT, because the helper must return a value. On a parse failure
        // the source is returned as parsing left it.
        EXPECT_EQ(1, hostsim::ParseInputSource(text, &s, &why)) << text << ": " << why;
        return s;
    }
};

// Traced from the table: step 1 4 1.2 gives 1 before 1.2 s and 4 from there, so 4 at 1.5 s. The
// ramp 0 8 2 rises 4 per second and starts again at 2.0 s. The square 0 5 2 is 0 for its first
// half period and 5 for its second.
TEST_F(Inputs, GeneratorsGiveOneSampleEverySpacingFromTheirFormula) {
    struct Case {
        const char* source;
        std::vector<float> values; // at 0, 0.5, 1.0, ... s
    } cases[] = {
        {"constant 2.5 every 0.5", {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}},
        {"step 1 4 1.2 every 0.5", {1, 1, 1, 4, 4}},
        {"ramp 0 8 2 every 0.5", {0, 2, 4, 6, 0}},
        {"square 0 5 2 every 0.5", {0, 0, 5, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        taken.clear();
        hostsim::Block* sink = Sink(1);
        ASSERT_NE(nullptr, sink);
        std::string why;
        ASSERT_EQ(1, hostsim::ConnectInput(sink, 0, Parsed(c.source), &why)) << why;
        // 2.1 s takes samples at 0, 0.5, 1.0, 1.5 and 2.0 s, which is five blocks, one per
        // expected value.
        Run(2.1);
        ASSERT_EQ(c.values.size(), taken.size());
        for (size_t i = 0; i < taken.size(); i++) {
            // The block time is the time of its single sample, 0.5 s apart, matching the spacing
            // the source asked for.
            EXPECT_NEAR(0.5 * static_cast<double>(i), taken[i].time, 1e-9);
            EXPECT_EQ(0.5, taken[i].distance);
            EXPECT_EQ(1, taken[i].count);
            EXPECT_FLOAT_EQ(c.values[i], taken[i].last);
        }
        hostsim::DeleteBlock(sink);
    }
}

TEST_F(Inputs, AnOutputChannelFeedsEveryInputConnectedToItInOrder) {
    hostsim::Block* source = hostsim::CreateBlock(hostsim::FindClassByName("SOURCE_MODULE"));
    ASSERT_NE(nullptr, source);
    // Given its one output before the experiment. The rename on the next line lets `block "Gen"`
    // find this block by name.
    source->record.uOutputs = 1;
    hostsim::HostChangeModuleName(&source->record, "Gen");
    hostsim::Block* sink = Sink(2);
    ASSERT_NE(nullptr, sink);
    std::string why;
    ASSERT_EQ(1, hostsim::ConnectInput(sink, 0, Parsed("block \"Gen\" output 0"), &why)) << why;
    // Input 1 is connected to output 1, which SourceProcess never releases, so that input never
    // receives a block.
    ASSERT_EQ(1, hostsim::ConnectInput(sink, 1, Parsed("block \"Gen\" output 1"), &why)) << why;
    Run(0.05);
    // The source runs before the sink in every cycle; input 1 names an
    // output the source never releases.
    ASSERT_EQ(5u, taken.size());
    for (size_t i = 0; i < taken.size(); i++) {
        EXPECT_EQ(0, taken[i].input);
        // The value equals the cycle index because nextValue starts at 0 and each cycle's block
        // reaches the sink within that same cycle.
        EXPECT_FLOAT_EQ(static_cast<float>(i), taken[i].last);
        EXPECT_NEAR(0.01 * static_cast<double>(i), taken[i].time, 1e-9);
        EXPECT_EQ(0.25, taken[i].distance);
    }
}

TEST_F(Inputs, AWaitingBlockStaysUntilReleasedAndTheQueueKeepsTheNewest) {
    hostsim::Block* sink = Sink(1);
    ASSERT_NE(nullptr, sink);
    // Nothing is queued yet, so the input yields null.
    EXPECT_EQ(nullptr, hostsim::HostGetInputBlock(&sink->record, 0));
    // A block with no samples is queued first, at time 1.0. The two-sample block at 2.0 waits
    // behind it.
    hostsim::QueueInputBlock(sink, 0, 1.0, 0.5, {});
    hostsim::QueueInputBlock(sink, 0, 2.0, 0.5, {7.0f, 8.0f});
    DataBlock* first = hostsim::HostGetInputBlock(&sink->record, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(
        0, static_cast<WORD>(first->wSampleCount)); // a block without samples is handed on as it is
    // Asking again without a release gives the same block, not the next one.
    EXPECT_EQ(first, hostsim::HostGetInputBlock(&sink->record, 0));
    hostsim::HostNewReleaseInputBlock(&sink->record, 0, __FILE__, __LINE__);
    DataBlock* second = hostsim::HostGetInputBlock(&sink->record, 0);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2.0, static_cast<double>(second->dBlockTime));
    EXPECT_EQ(2, static_cast<WORD>(second->wSampleCount));
    hostsim::HostNewReleaseInputBlock(&sink->record, 0, __FILE__, __LINE__);
    // Both blocks are released, so the queue is empty.
    EXPECT_EQ(0, hostsim::WaitingInputBlocks(sink, 0));
    // An input beyond the block's count gives nothing.
    hostsim::QueueInputBlock(sink, 1, 1.0, 0.5, {1.0f});
    EXPECT_EQ(nullptr, hostsim::HostGetInputBlock(&sink->record, 1));

    // INPUT_QUEUE_BLOCKS + 10 blocks are queued with times 0, 1, 2, .... The queue keeps the
    // newest INPUT_QUEUE_BLOCKS, so the first 10 are dropped and the oldest left has time 10.
    for (int i = 0; i < INPUT_QUEUE_BLOCKS + 10; i++)
        hostsim::QueueInputBlock(sink, 0, i, 0.5, {static_cast<float>(i)});
    EXPECT_EQ(INPUT_QUEUE_BLOCKS, hostsim::WaitingInputBlocks(sink, 0));
    DataBlock* oldest = hostsim::HostGetInputBlock(&sink->record, 0);
    ASSERT_NE(nullptr, oldest);
    EXPECT_EQ(10.0, static_cast<double>(oldest->dBlockTime));
}

TEST_F(Inputs, AWorksheetNamesWhatFeedsEachInputAndKeepsItOnSave) {
    const std::string text = "worksheet 1\n\n"
                             "block\n  class = \"SINK_MODULE\"\n  name = \"Relays\"\n"
                             "  description = \"\"\n  inputs = 3\n  outputs = 0\n"
                             "  input 0 = square 0 5 2 every 0.5\n"
                             "  input 2 = block \"Oven \\\"A\\\"\" output 3\n"
                             "end\n";
    std::string error;
    // Input 1 has no line in the text, so it is expected to come out as INPUT_NONE.
    ASSERT_EQ(1, hostsim::WorksheetFromText(text, &error)) << error;
    hostsim::Block* b = hostsim::BlockAt(0);
    EXPECT_EQ(hostsim::INPUT_SQUARE, b->inputSources[0].kind);
    EXPECT_EQ(hostsim::INPUT_NONE, b->inputSources[1].kind);
    EXPECT_EQ(hostsim::INPUT_BLOCK, b->inputSources[2].kind);
    // The escaped quotes in the worksheet text come back as plain quotes in the stored block name.
    EXPECT_EQ("Oven \"A\"", b->inputSources[2].block);
    EXPECT_EQ(3, b->inputSources[2].output);
    std::string saved;
    ASSERT_EQ(1, hostsim::WorksheetToText(&saved, &error)) << error;
    EXPECT_NE(std::string::npos, saved.find("  input 0 = square 0 5 2 every 0.5\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("  input 2 = block \"Oven \\\"A\\\"\" output 3\n"))
        << saved;
    // Loading the saved text and saving it again must give the same text, character for character.
    ASSERT_EQ(1, hostsim::WorksheetFromText(saved, &error)) << error;
    std::string again;
    ASSERT_EQ(1, hostsim::WorksheetToText(&again, &error)) << error;
    EXPECT_EQ(saved, again);
}

TEST_F(Inputs, AnInputLineThatCannotFeedIsRefusedWithItsLine) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"input 16 = constant 1", "line 7: an input line is: input N = SOURCE, N from 0 to 15"},
        {"input 0 = sine 1 2 3", "line 7: unknown input source \"sine\" (none, block, constant, "
                                 "step, ramp, square)"},
        {"input 0 = square 0 5", "line 7: the square needs its numbers"},
        {"input 0 = square 0 5 0", "line 7: a ramp or square needs a period above 0"},
        {"input 0 = constant 1 every 0", "line 7: a generator needs a sample spacing above 0"},
        {"input 0 = constant 1 often", "line 7: only \"every SECONDS\" may follow the numbers"},
        {"input 0 = block \"A\" output 16", "line 7: output 16 is not one of 0..15"},
        {"input 0 = block A output 1", "line 7: block \"NAME\" output N expected"},
    };
    for (const Case& c : cases) {
        std::string text = "worksheet 1\nblock\n  class = \"SINK_MODULE\"\n  name = \"S\"\n"
                           "  description = \"\"\n  inputs = 1\n  " +
                           std::string(c.line) + "\n  outputs = 0\nend\n";
        std::string error;
        // A refused line makes WorksheetFromText return 0, with the exact message in the error
        // string.
        EXPECT_EQ(0, hostsim::WorksheetFromText(text, &error)) << c.line;
        EXPECT_EQ(c.error, error) << c.line;
    }
}

} // namespace
