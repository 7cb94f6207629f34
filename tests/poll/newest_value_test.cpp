// An output writes the newest value its input has given, however many data
// blocks waited at the input: blocks that come faster than the block writes,
// and blocks that queued while the host was held up, are passed over, and
// each write carries the host's value of a moment no further back than the
// block's poll interval, a round of the line and a host cycle. Every output
// loop: an analog output, a digital output, a relay that is written on
// change, and the digital outputs of a multi-function module. On the
// in-process line and the manual clock, so the run is the same every time.
//
// What the module holds after every line it heard is compared with the
// host's samples of the moments just before: an analog output with a ramp
// that never repeats itself, a line with a square. Each write counts: a line
// takes every switch of its input, an analog output is written in (nearly)
// every interval.
#include "example_worksheet.h"
#include "line_fixture.h"

#include "hostsim/hostsim.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using telviotest::Worksheet;

// Every block writes at this distance; the host's cycle takes this long.
const double kInterval = 0.1;
const DWORD kCycleUs = 5000;
// The longest round of the line of one of these blocks: a write and its
// acknowledgement at 9600 baud, the family's pause, the module's read of a
// multi-function module beside.
const double kRound = 0.1;

struct OutputCase {
    const char* name;
    const char* file;                // the example worksheet
    std::vector<std::string> blocks; // the blocks of it loaded
    const char* block;               // the output block
    std::vector<std::pair<int, const char*>> modules;
    int address; // the module input 0 of the block drives (its channel or line 0)
    bool analog;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

const OutputCase kOutputs[] = {
    // One module per input, written every interval, changed or not.
    {"AnalogOutput",
     "analogout.wks",
     {"Heaters"},
     "Heaters",
     {{21, "7021"}, {22, "7021"}},
     21,
     true},
    // One image of eight lines, written every interval.
    {"DigitalOutput", "digital.wks", {"Lamps"}, "Lamps", {{1, "7050"}}, 1, false},
    // A relay image written when it changed, at most once an interval.
    {"Relay", "digital.wks", {"Pump"}, "Pump", {{4, "7060"}}, 4, false},
    // The digital outputs of a multi-function module, written by its master
    // when they changed.
    {"MultiFunctionOutput", "multi.wks", {"Bridge", "Valves"}, "Valves", {{1, "6014"}}, 1, false},
};

// How the host feeds the block's inputs, and whether it is held up once.
struct Feed {
    const char* name;
    double every;    // the host's sample spacing
    double stallAt;  // experiment seconds; the host makes no call for stallFor
    double stallFor; // seconds (0: no stall)
    double seconds;  // of experiment
};

void PrintTo(const Feed& f, std::ostream* os) {
    *os << f.name;
}

const Feed kFeeds[] = {
    // Five samples in every host cycle: far more than a block writes.
    {"FedFasterThanItWrites", 0.001, 0.0, 0.0, 4.0},
    // A sample every other host cycle, and three seconds without a call:
    // three hundred blocks wait at each input when the host comes back.
    {"QueuedWhileHeldUp", 0.01, 1.5, 3.0, 8.0},
};

// The host's value of input 0: a ramp of 0.4 per second that does not
// repeat within the run, or a square of a second's period.
const double kRampPeriod = 20.0;
double HostValue(bool analog, double t) {
    if (analog) return 1.0 + 8.0 * (fmod(t, kRampPeriod) / kRampPeriod);
    return fmod(t, 1.0) < 0.5 ? 0.0 : 5.0;
}
std::string Source(bool analog, double every) {
    char text[96];
    if (analog)
        snprintf(text, sizeof text, "ramp 1 9 %g every %g", kRampPeriod, every);
    else
        snprintf(text, sizeof text, "square 0 5 1 every %g", every);
    return text;
}

class NewestValue : public telviotest::LineTest,
                    public ::testing::WithParamInterface<std::tuple<OutputCase, Feed>> {
  protected:
    // What the module held after a line it heard.
    struct Held {
        unsigned long long us; // the clock when it had heard it
        double value;          // the analog output's channel 0, or 5/0 for line 0
    };

    // Whether `value` is the host's value of a sample between `from` and
    // `to` (one sample either side, for the rounding of the host's clock).
    static bool HostGave(bool analog, double every, double from, double to, double value) {
        const long first = std::max(0L, static_cast<long>(floor(from / every)) - 1);
        const long last = static_cast<long>(ceil(to / every)) + 1;
        if (analog) {
            const double low = HostValue(true, first * every), high = HostValue(true, last * every);
            return value >= std::min(low, high) - 0.0015 && value <= std::max(low, high) + 0.0015;
        }
        for (long k = first; k <= last; k++)
            if (static_cast<float>(HostValue(false, k * every)) == static_cast<float>(value))
                return true;
        return false;
    }
};

TEST_P(NewestValue, EveryWriteCarriesTheHostsNewestValue) {
    const OutputCase& c = std::get<0>(GetParam());
    const Feed& f = std::get<1>(GetParam());
    ASSERT_EQ(1, Bind("Telvio.so"));
    for (const auto& m : c.modules)
        ASSERT_EQ(1, bus->AddModule(m.first, m.second, 0));

    Worksheet w = Worksheet::Of(c.file, c.blocks);
    for (const std::string& name : c.blocks)
        w.Field(name, "Sample_Distance", "0.1");
    w.ContinueAfterFailures();
    // Input 0 drives what is watched; any other input of the block gets a
    // value of its own, so a write that waits for every input goes out.
    std::vector<std::string>* block = w.Find(c.block);
    ASSERT_NE(nullptr, block);
    int inputs = 0;
    for (const std::string& l : *block)
        if (l.rfind("  input ", 0) == 0 && l.find(" = ") != std::string::npos) inputs++;
    ASSERT_GE(inputs, 1);
    w.Set(c.block, "  input 0", Source(c.analog, f.every));
    for (int i = 1; i < inputs; i++) {
        char line[32], source[64];
        snprintf(line, sizeof line, "  input %d", i);
        snprintf(source, sizeof source, "constant 0 every %g", f.every);
        w.Set(c.block, line, source);
    }
    std::string error;
    ASSERT_TRUE(hostsim::WorksheetFromText(w.Text(), &error)) << error;

    // After every line the module heard, what it held.
    std::vector<Held> held;
    bus->SetTrace([&](const modsim::LogEntry& e) {
        if (e.address != c.address) return;
        modsim::Module m;
        if (!bus->GetModule(c.address, &m)) return;
        held.push_back(
            {world.ReceivingAt(), c.analog ? m.outputs[0] : ((m.digitalOutputs & 1u) ? 5.0 : 0.0)});
    });
    bool stalled = false;
    hostsim::ExperimentResult r;
    ASSERT_EQ(1, Run(f.seconds, &r, kCycleUs, [&](double t) {
                  if (f.stallFor > 0 && !stalled && t >= f.stallAt) {
                      stalled = true;
                      WinapiAdvanceClockMicroseconds(
                          static_cast<unsigned long long>(f.stallFor * 1e6));
                  }
              }));
    EXPECT_TRUE(hostsim::Warnings().empty())
        << hostsim::Warnings().front().caption << ": " << hostsim::Warnings().front().text;

    // The write that went out when the host came back may carry the value
    // taken before it stopped; from a round after, every write is new.
    const double bound = kInterval + kRound + kCycleUs / 1e6;
    const double stallEnd = f.stallAt + f.stallFor + bound;
    const double end = Seconds(WinapiClockMicroseconds());
    size_t checked = 0, writes = 0, switches = 0;
    double last = -1.0;
    for (const Held& h : held) {
        const double at = Seconds(h.us);
        if (at < 0.5 || (f.stallFor > 0 && at >= f.stallAt && at < stallEnd)) continue;
        EXPECT_TRUE(HostGave(c.analog, f.every, at - bound, at, h.value))
            << "at " << at << " s the module held " << h.value << ", the host's value of "
            << at - bound << " s to " << at << " s is " << HostValue(c.analog, at - bound) << " to "
            << HostValue(c.analog, at);
        checked++;
        if (last >= 0 && h.value != last) switches++;
        last = h.value;
        writes++;
    }
    // And what it holds at the end.
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(HostGave(c.analog, f.every, end - bound, end, held.back().value))
        << "at the end (" << end << " s) the module held " << held.back().value;
    // Counted over the time checked: the square switches every half second,
    // the ramp is written in every interval.
    double span = end - 0.5;
    if (f.stallFor > 0) span -= stallEnd - f.stallAt;
    if (c.analog) {
        EXPECT_GE(static_cast<double>(writes), 0.8 * span / kInterval);
    } else {
        EXPECT_GE(static_cast<double>(switches), floor(span / 0.5) - 2);
    }
    EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(OutputLoops, NewestValue,
                         ::testing::Combine(::testing::ValuesIn(kOutputs),
                                            ::testing::ValuesIn(kFeeds)),
                         [](const ::testing::TestParamInfo<std::tuple<OutputCase, Feed>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    std::get<1>(i.param).name;
                         });

} // namespace
