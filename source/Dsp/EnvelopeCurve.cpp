#include "Dsp/EnvelopeCurve.h"

#include "Core/Constants.h"
#include "Dsp/stages/Envelope.h"
#include "Dsp/stages/PitchSweep.h"

namespace tarrabel {
namespace {

// The baseline set's batches, one lane used: the curves are the voices' to the last bit.
using Arch = xsimd::sse2;
using Doubles = xsimd::batch<double, Arch>;

double firstLane(Doubles x) noexcept {
    alignas(16) double lanes[Doubles::size];
    x.store_aligned(lanes);
    return lanes[0];
}

}  // namespace

double envelopeAmplitude(const EnvelopeShape& shape, double t) noexcept {
    const Envelope<Arch> envelope(shape.attack, shape.hold, shape.decay, 1.0 / shape.attack,
                                  1.0 / shape.decay, shape.decayCurve);
    return firstLane(envelope.level(Doubles(t)));
}

double envelopePitch(const EnvelopeShape& shape, double t) noexcept {
    return firstLane(sweepLevel<Arch>(Doubles(t), Doubles(-ln1000 / shape.pitchDecay))) *
           shape.sweep / 60.0;
}

}  // namespace tarrabel
