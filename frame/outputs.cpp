// Pieces of the output loop that the output types share.
#include "frame/outputs.h"

#include "host/host.h"

int OutputTakeSample(ModuleRecord* module, int input, float* value) {
    // Every block waiting at the input is taken and given back, the oldest
    // first, so the value is the newest the host has given: blocks that
    // queued while the line was held up, or that come faster than the block
    // writes, are passed over, not written one per turn long after their
    // time. The count is bounded so that a host that never runs dry cannot
    // hold the call.
    int taken = 0;
    for (int n = 0; n < OUTPUT_BLOCKS_PER_TAKE; n++) {
        DataBlock* block = GetInputBlock(module, input);
        if (!block) break;
        // A block without samples has no last sample: nothing is taken from it.
        if (block->wSampleCount > 0) {
            *value = block->afSamples[block->wSampleCount - 1];
            taken = 1;
        }
        NewReleaseInputBlock(module, input, __FILE__, __LINE__);
    }
    return taken;
}

int OutputEveryInputArrived(DWORD arrived, UINT inputs) {
    if (inputs > 32) inputs = 32;
    DWORD all = inputs == 32 ? 0xFFFFFFFFu : (1u << inputs) - 1;
    return (arrived & all) == all;
}
