// The plug-in without a format: the engine and the values the host set, kept for saving and
// for state from other threads, MIDI and transport mapped onto the sound, the audition, and
// rendering into 32- or 64-bit stereo outputs. Each format's wrapper (VST 3, LV2, CLAP)
// translates its calls, buffers and events into these calls and holds no sound logic.
//
// Threads: "set-up" calls come from the host outside processing (never during a block);
// "audio" calls come from the one thread that processes, between startBlock and the end of
// the block, and are real-time; "any thread" calls may come from any thread at any time,
// also while a block is processed.
//
// A block: startBlock, then, in the order of their frames, the events and parameter points
// of the block with render calls for the spans between them. Everything applied between
// render(.., from, to) and the next render acts at frame `to`.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "Core/Parameters.h"
#include "Dsp/Engine.h"

namespace tarrabel {

class Instrument {
public:
    // Seconds the kick may ring on after its last note (the host's tail).
    static constexpr double tailSeconds = 15.0;

    // The default sound at the engine's default rate; prepare follows before processing.
    Instrument();

    // --- set-up ---------------------------------------------------------------------
    // Whether the instrument plays at `sampleRate` (finite, 8000..384000 Hz). Any thread.
    static bool supportsSampleRate(double sampleRate) noexcept;
    // Sizes everything for `sampleRate`, takes the latest values in and stops all sound.
    // False, and nothing changes, for a rate supportsSampleRate refuses. Not real-time
    // (allocates). Set-up.
    bool prepare(double sampleRate);
    // Processing starts anew: the latest values taken in, all sound stopped, the transport
    // forgotten. Set-up; real-time.
    void activate() noexcept;
    // Processing is switched on or off. Off stops all sound and forgets the transport;
    // both drop an audition request not yet applied, so that a click made while nothing was
    // processed does not sound whenever processing resumes. Set-up; real-time.
    void setProcessing(bool processing) noexcept;

    // --- any thread -----------------------------------------------------------------
    // The latest normalized value of every parameter (what a saved state holds).
    SoundValues values() const noexcept;
    // The latest normalized value of parameter `index` (< 51).
    double value(unsigned index) const noexcept;
    // A restored state: `values` (0..1, as the state reader gives them) become the latest
    // values now and the sound at the start of the next block, as one change.
    void restore(const SoundValues& values) noexcept;
    // The editor's TRIGGER, for formats whose editor cannot reach the audio thread: applied
    // at the start of the next block as a point of the audition trigger with `triggerValue`
    // (clamped to 0..1). A host that also delivers that point finds the value unchanged and
    // fires no second kick.
    void requestAudition(double triggerValue) noexcept;
    // Samples of the tail at the prepared rate.
    std::uint32_t tailSamples() const noexcept;
    double sampleRate() const noexcept { return engine.sampleRate(); }

    // --- audio ----------------------------------------------------------------------
    // Opens a block: a restored state is taken in (all sound stops; then the result is
    // true), then the transport's state at the block's start when the host gives one, then
    // an audition request. The caller keeps denormals flushed to zero for the whole block
    // (Dsp/FlushToZero.h).
    bool startBlock(std::optional<bool> transportPlaying) noexcept;
    // One parameter point: `index` (< 51; others are ignored) takes `value`, clamped to
    // 0..1 (not finite, below 0 or subnormal gives 0), and acts as the engine defines.
    void setParameter(unsigned index, double value) noexcept;
    // A note-on of `pitch` (0..127) at `velocity` (above 0; 1 and above play at 1); other
    // notes are ignored.
    void noteOn(int pitch, float velocity) noexcept;
    // A MIDI message of `size` bytes: note-on (velocity 1..127 as n / 127 in float), and on
    // the first channel pitch bend and controllers 120 (all sound off) and 123 (all notes
    // off), which reach the sound as the pitch bend and "All sounds off" parameters.
    // Everything else is ignored.
    void midi(const std::uint8_t* message, std::uint32_t size) noexcept;
    // The transport plays or not; stopping fades every sound out, as all sounds off does.
    void transport(bool playing) noexcept;
    // The editor's TRIGGER at this frame: both layers fire at the current pitch bend.
    void audition() noexcept;
    // Renders frames [from, to) of the block into each channel that is not null (both
    // carry the same mono signal); an empty or reversed span renders nothing.
    void render(float* left, float* right, std::uint32_t from, std::uint32_t to) noexcept;
    void render(double* left, double* right, std::uint32_t from, std::uint32_t to) noexcept;

    // For tests and tools: the engine as it stands.
    const Engine& soundEngine() const noexcept { return engine; }

private:
    // The latest values become the engine's sound. Real-time.
    void takeValues() noexcept;

    Engine engine;
    // 0..1, normalized; written by the audio calls and restore, read by values and
    // takeValues.
    std::array<std::atomic<double>, paramCount> latest;
    std::atomic<bool> restored{false};
    // The audition trigger's value from the last request not yet applied; below 0: none.
    std::atomic<double> auditionRequest{-1.0};
    bool playing = false;  // the transport, as last heard of
};

}  // namespace tarrabel
