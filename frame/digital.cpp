// The digital image engine.
#include "frame/digital.h"

#include "frame/outputs.h"
#include "frame/poll.h"
#include "frame/fields.h"
#include "frame/template.h"
#include "host/host.h"

namespace {

// A count above TEMPLATE_CHANNELS is cut to it, so the loops below never index past arrays of that
// size.
int Count(UINT channels) {
    return channels > TEMPLATE_CHANNELS ? TEMPLATE_CHANNELS : static_cast<int>(channels);
}

// A negative line, which TemplateChannelOfOutput gives for a channel beyond the mask's set bits,
// reads as clear, so such an output gets DIGITAL_LOW.
int LineSet(DWORD image, int line) {
    return line >= 0 && (image >> line) & 1u;
}

} // namespace

int DigitalDeliverImage(ModuleRecord* source, ModuleRecord* module, WORD mask, DWORD image,
                        double time, double sampleDistance, WORD samples) {
    const int outputs = Count(module->uOutputs);
    float levels[TEMPLATE_CHANNELS];
    for (int j = 0; j < outputs; j++)
        levels[j] = LineSet(image, TemplateChannelOfOutput(mask, j)) ? DIGITAL_HIGH : DIGITAL_LOW;
    return PollDeliverFrom(source, module, 0, outputs, levels, time, sampleDistance, samples);
}

int DigitalLineOn(float sample) {
    // A comparison with a value that is not a number is false.
    return sample > DIGITAL_ON_ABOVE;
}

void DigitalTakeInputs(ModuleRecord* module, WORD mask, DWORD* image, DWORD* arrived) {
    const int inputs = Count(module->uInputs);
    for (int i = 0; i < inputs; i++) {
        float sample = 0.0f;
        if (!OutputTakeSample(module, i, &sample)) continue;
        // The arrival is marked before the line is checked, so an input that carries no line still
        // counts for the first write.
        if (arrived) *arrived |= 1u << i;
        int line = TemplateChannelOfOutput(mask, i);
        if (line < 0) continue;
        if (DigitalLineOn(sample))
            *image |= 1u << line;
        else
            *image &= ~(1u << line);
    }
}

int DigitalWriteWanted(const ModuleRecord* module, int firstPending, DWORD arrived, DWORD image,
                       DWORD lastWritten, WORD mask) {
    // While the first write is pending, any difference in the lines is ignored.
    if (firstPending)
        return OutputEveryInputArrived(arrived, static_cast<UINT>(Count(module->uInputs)));
    // XOR marks the changed lines. For example, image 0b0110, last 0b0100 and mask 0b0011 give
    // 0b0010, so a write is wanted.
    return ((image ^ lastWritten) & mask) != 0;
}
