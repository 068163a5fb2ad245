// The sound engine: two kick layers (each a current voice and a fading tail),
// bit crusher, master drive and tone at twice the sample rate, then the ducked
// rumble, DC blocker, output gain, soft clip and fade. Owned by the processor;
// every call comes from the processing side (audio thread or host set-up calls).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "Plugin/Core/Parameters.h"
#include "Plugin/Dsp/Kernels.h"
#include "Plugin/Dsp/KickVoice.h"

namespace tarrabel {

struct StereoSample {
    double left;
    double right;
};

template <class Arch>
struct Kernels;

class Engine {
public:
    Engine();

    // Sizes the delay lines for `sampleRate` (8000..384000), sets the rate-dependent
    // coefficients and picks the kernels of `path` (the baseline where the processor lacks
    // it). Not real-time: allocates. Always followed by reset().
    void prepare(double sampleRate, SimdPath path = bestSimdPath());
    // Recomputes the live derived values from plainValues. Real-time.
    void update() noexcept;
    // Stops all sound and clears all signal state. Real-time.
    void reset() noexcept;
    // Sets parameter `index` (< 51) to the normalized `value` (clamped to 0..1) and its plain
    // value beside it; the caller runs update() where the parameter acts live. Real-time.
    void setNormalized(unsigned index, double value) noexcept;
    double normalizedValue(unsigned index) const noexcept { return normalizedValues[index]; }
    double plainValue(unsigned index) const noexcept { return plainValues[index]; }
    // Fires both layers. Real-time.
    void trigger(double velocity, double semitones) noexcept;
    // `count` output samples into `out` (mono: left and right carry the same), a span in
    // which no parameter changes and no hit comes. Real-time.
    void render(double* out, std::size_t count) noexcept;
    // One output sample; left equals right (render of one sample). Real-time.
    StereoSample tick() noexcept;
    // The instruction set the kernels use (after prepare).
    SimdPath simdPath() const noexcept { return kernels->path; }

    // The processor writes fadeStep; everything else changes only through the calls above,
    // which the resting fast path relies on.
    std::array<KickVoice, 2> voices{};
    std::array<KickVoice, 2> tails{};
    std::array<double, 2> tailGain{};
    std::array<double, 2> level{};
    std::array<double, 2> levelTarget{};
    std::array<std::vector<double>, 4> combs{};
    std::array<std::size_t, 4> combIndex{};
    std::array<double, 4> combLow{};
    std::array<double, 4> combFeedback{};
    double rumbleLow = 0.0;
    double rumbleHigh = 0.0;
    double damping = 0.0;
    double highpass = 0.0;
    double smoothing = 0.004;
    double output = 0.0;
    double outputTarget = 0.0;
    double rumbleMix = 0.0;
    double rumbleMixTarget = 0.0;
    double masterDrive = 1.0;
    double masterTone = 0.5;
    double masterTone1 = 0.0;
    double masterTone2 = 0.0;
    double dcIn = 0.0;
    double dcOut = 0.0;
    double dcPole = 0.99;
    double sinceHit = 1000.0;
    double fade = 1.0;
    double fadeStep = 0.0;  // taken off `fade` per output sample; 0 when not fading
    bool ready = false;
    double sampleRate = 48000.0;

    // Output samples one kernel call renders at most.
    static constexpr std::size_t chunk = 32;

private:
    template <class Arch>
    friend struct Kernels;

    // Entry i of plainValues is always plain(i, entry i of normalizedValues): setNormalized
    // is their only writer.
    SoundValues normalizedValues{};
    std::array<double, paramCount> plainValues{};

    // Nothing is sounding or moving: every following sample is exactly 0 and only the
    // clocks advance, until trigger, update or reset.
    bool quiet() const noexcept;
    bool idle = false;  // quiet() held at the end of the last chunk

    const KernelSet* kernels = &baselineKernels();
    // Set by prepare from the rate.
    double subStepRate = 96000.0;       // 2 * sampleRate
    double outputStep = 1.0 / 48000.0;  // 1 / sampleRate, s
    double tailStep = 1.0 / 288.0;      // tail gain taken off per sub-step
    std::size_t longestComb = 0;        // samples
    // Set by update.
    double masterDriveNormal = 1.0;  // 1 / tanh(masterDrive)
    double crusherSteps = 0.0;       // 2^(bit depth - 1)
    // Consecutive samples in which every comb wrote 0 with a settled damping filter; from
    // the longest line's length on, all lines hold zeros and the combs can rest.
    std::size_t combQuietSamples = 0;
};

}  // namespace tarrabel
