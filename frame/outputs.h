// Pieces of the output loop that the output types share: the host's value of
// an input, taken at the block's turn, and the first write of an experiment
// that waits until every input has delivered.
#ifndef TELVIO_FRAME_OUTPUTS_H
#define TELVIO_FRAME_OUTPUTS_H

#include "host/records.h"

// At most this many data blocks of one input are taken in one call.
#define OUTPUT_BLOCKS_PER_TAKE 4096

// The newest value of input `input`: every data block the host has waiting
// there is taken and goes back, and the last sample of the newest that has
// samples goes to *value; the answer is 1. 0 when none waits, or when none
// of those waiting has a sample (*value keeps what it had).
int OutputTakeSample(ModuleRecord* module, int input, float* value);

// 1 when each of the block's first `inputs` inputs (at most 32) has
// delivered since the start: bit i of `arrived` for input i.
int OutputEveryInputArrived(DWORD arrived, UINT inputs);

#endif
