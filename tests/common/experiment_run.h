// The host's experiment run on the manual clock, and what a block delivered
// in it: shared by the tests that run experiments through the plug-in.
#ifndef TESTS_COMMON_EXPERIMENT_RUN_H
#define TESTS_COMMON_EXPERIMENT_RUN_H

#include "hostsim/hostsim.h"
#include "winapi_headless.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

namespace experimenttest {

// What the block delivered on the output during the experiment.
inline std::vector<hostsim::ReleasedBlock> Delivered(const hostsim::ExperimentResult& r,
                                                     const hostsim::Block* b, int output) {
    std::vector<hostsim::ReleasedBlock> out;
    const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
    for (size_t i = r.firstOutputBlock; i < all.size(); i++)
        if (all[i].module == &b->record && all[i].output == output) out.push_back(all[i]);
    return out;
}

// Every one of `slots` slots `distance` apart from 0 s has its data block,
// stamped with the slot, its first sample `value`.
inline void ExpectEverySlot(const std::vector<hostsim::ReleasedBlock>& d, size_t slots,
                            double distance, float value) {
    ASSERT_EQ(slots, d.size());
    for (size_t i = 0; i < d.size(); i++) {
        EXPECT_DOUBLE_EQ(distance * static_cast<double>(i), d[i].time) << "slot " << i;
        ASSERT_FALSE(d[i].samples.empty()) << "slot " << i;
        EXPECT_FLOAT_EQ(value, d[i].samples[0]) << "slot " << i;
    }
}

// An end for the cycles (ExperimentOptions::until): every output of each of
// the blocks has delivered `count` data blocks since it was made. With it a
// run on the manual clock waits for its readings however late a loaded
// machine lets the simulator answer, `seconds` being the bound.
inline std::function<bool()> UntilDelivered(const std::vector<const hostsim::Block*>& blocks,
                                            size_t count) {
    const size_t from = hostsim::ReleasedOutputBlocks().size();
    return [blocks, count, from] {
        const std::vector<hostsim::ReleasedBlock>& all = hostsim::ReleasedOutputBlocks();
        for (const hostsim::Block* b : blocks) {
            const int outputs = static_cast<int>(b->record.uOutputs); // a copy: packed record
            for (int j = 0; j < outputs; j++) {
                size_t n = 0;
                for (size_t i = from; i < all.size(); i++)
                    n += all[i].module == &b->record && all[i].output == j;
                if (n < count) return false;
            }
        }
        return true;
    };
}

// The readings of a healthy block that shares its line with a failing one:
// while the failing block's request and its repeat hold the line (two reply
// time-outs) the healthy block's sweeps due meanwhile are skipped, not made
// up with readings taken later. Each reading is stamped with a due time (a
// multiple of `distance`) at most one distance before it was delivered, and
// from `steadyFrom` on, with the failing block waiting, no sweep is missed.
inline void ExpectSweepsKeptOrSkipped(const std::vector<hostsim::ReleasedBlock>& d, double distance,
                                      double steadyFrom) {
    for (size_t i = 0; i < d.size(); i++) {
        SCOPED_TRACE(d[i].time);
        double k = d[i].time / distance;
        EXPECT_NEAR(k, floor(k + 0.5), 1e-9) << "a due time";
        EXPECT_LE(d[i].time, d[i].releasedAt);
        EXPECT_LT(d[i].releasedAt, d[i].time + distance + 0.1) << "a reading of its own sweep";
        if (i == 0) continue;
        EXPECT_GT(d[i].time, d[i - 1].time);
        if (d[i - 1].time >= steadyFrom) {
            EXPECT_DOUBLE_EQ(d[i - 1].time + distance, d[i].time) << "a sweep missed";
        }
    }
}

} // namespace experimenttest

#endif
