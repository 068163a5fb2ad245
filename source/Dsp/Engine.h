// The sound engine: two kick layers (each a current voice and a fading tail),
// bit crusher, master drive and tone at twice the sample rate, then the ducked
// rumble, DC blocker, output gain, soft clip and fade (stages/, one file each). Owned by
// the processor, which hands it every parameter point, note and restored sound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Constants.h"
#include "Core/Parameters.h"
#include "Dsp/Kernels.h"
#include "Dsp/KickVoice.h"

namespace tarrabel {

struct StereoSample {
    double left;
    double right;
};

// The engine's signal state and the values derived from the parameters: written only by
// the engine's calls and, through them, by its kernels; readable by tests and tools.
struct EngineState {
    std::array<KickVoice, 2> voices{};
    std::array<KickVoice, 2> tails{};
    std::array<double, 2> tailGain{};
    std::array<std::size_t, 2> tailAge{};  // sub-steps of tailRamp taken since the hit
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
    double outputGain = 0.0;  // the "Output" level as a gain, 0 while bypassed
    double outputGainTarget = 0.0;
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

    // Entry i of plainValues is always plain(i, entry i of normalizedValues): the engine's
    // setNormalized is their only writer.
    SoundValues normalizedValues{};
    std::array<double, paramCount> plainValues{};

    // Nothing is sounding or moving: every following sample is exactly 0 and only the
    // clocks advance, until a hit, a change or a reset.
    bool quiet() const noexcept;
    bool idle = false;  // quiet() held at the end of the last chunk

    // Set by prepare from the rate.
    double subStepRate = 96000.0;       // 2 * sampleRate
    double outputStep = 1.0 / 48000.0;  // 1 / sampleRate, s
    double tailStep = 1.0 / 288.0;      // tail gain taken off per sub-step
    // The tail gain at each sub-step since a hit handed the voice on, from 1 down to its
    // first 0 (the last entry): the same steps taken at every hit, once.
    std::vector<double> tailRamp;
    std::size_t longestComb = 0;  // samples
    // Set by update.
    double masterDriveNormal = 1.0;  // 1 / tanh(masterDrive)
    double crusherSteps = 0.0;       // 2^(bit depth - 1)
    // Consecutive samples in which every comb wrote 0 with a settled damping filter; from
    // the longest line's length on, all lines hold zeros and the combs can rest.
    std::size_t combQuietSamples = 0;
    // Output samples since the reset (wrapping): the master chain's recursive states are
    // flushed where it is a multiple of Kernels::flushSteps.
    std::uint32_t flushClock = 0;
};

// Every call comes from the processing side: the audio thread, or the host's set-up calls
// outside process. Each kind of change has one call; the engine decides what a parameter does.
class Engine {
public:
    Engine();

    // Sizes the delay lines for `sampleRate` (8000..384000), sets the rate-dependent
    // coefficients and picks the kernels of `path` (the baseline where the processor lacks
    // it). Not real-time: allocates. Always followed by reset().
    void prepare(double sampleRate, SimdPath path = bestSimdPath());
    // Stops all sound and clears all signal state; the momentary controls (pitch bend,
    // audition trigger, all sounds off) go back to their defaults. Real-time.
    void reset() noexcept;
    // One parameter point: parameter `index` (< 51; others are ignored) takes the normalized
    // `value` (clamped to 0..1) and acts: "All sounds off" fades out at every point, the
    // audition trigger fires when it rises to a new value above 0, a layer's level and
    // on/off and the master parameters act live, the rest of a layer's sound from its next
    // hit. Real-time.
    void setParameter(unsigned index, double value) noexcept;
    // A whole sound (a restored state): every parameter but the momentary controls 47..49,
    // as one change. Real-time.
    void setSound(const SoundValues& values) noexcept;
    // A MIDI note-on of `pitch` (0..127) at `velocity` (above 0; 1 and above play at 1): with
    // "MIDI tuning" on, the note moves the pitch from note 36 on, beside the pitch bend.
    // Real-time.
    void noteOn(int pitch, double velocity) noexcept;
    // Fires both layers `semitones` off their pitch. Real-time.
    void trigger(double velocity, double semitones) noexcept;
    // Fades everything out over 5 ms (a hit ends the fade). Real-time.
    void fadeOut() noexcept;
    // `count` output samples into `out` (mono: left and right carry the same), a span in
    // which no parameter changes and no hit comes. Real-time.
    void render(double* out, std::size_t count) noexcept;
    // One output sample; left equals right (render of one sample). Real-time.
    StereoSample tick() noexcept;

    double normalizedValue(unsigned index) const noexcept { return s.normalizedValues[index]; }
    double plainValue(unsigned index) const noexcept { return s.plainValues[index]; }
    double sampleRate() const noexcept { return s.sampleRate; }
    // For tests and tools: the state as it stands.
    const EngineState& state() const noexcept { return s; }

    // Output samples one kernel call renders at most.
    static constexpr std::size_t chunk = 48;

private:
    // Sets a normalized value and its plain value beside it.
    void setNormalized(unsigned index, double value) noexcept;
    // Recomputes the live derived values from the plain values.
    void update() noexcept;
    // The part of update that a layer's parameters change: its level's target.
    void updateLevelTarget(Layer layer) noexcept;

    EngineState s;
    const KernelSet* kernels = &baselineKernels();
};

}  // namespace tarrabel
