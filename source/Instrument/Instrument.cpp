/*
 * Sits between a format's calls and the engine: values reach the engine through setParameter or,
 * as a whole set, through takeValues, and the atomic array latest mirrors them for other threads.
 * Restored states and audition requests from other threads are only left as flags, which
 * startBlock collects at the start of a block, so the engine's sound is not changed from outside
 * the audio thread by them. Rendering pulls one mono signal from the engine and copies it to the
 * channels given.
 */
#include "Instrument/Instrument.h"

#include <algorithm>
#include <cmath>

#include "Core/Constants.h"

namespace tarrabel {
namespace {

constexpr double noAudition = -1.0;
// The audio thread loads and stores these atomics within a block, where an implementation that
// takes a lock could make it wait.
static_assert(std::atomic<double>::is_always_lock_free);

// MIDI status nibbles and the controllers that stop every sound.
constexpr std::uint8_t midiNoteOn = 0x90;
constexpr std::uint8_t midiController = 0xB0;
constexpr std::uint8_t midiPitchBend = 0xE0;
constexpr std::uint8_t allSoundOffController = 120;
constexpr std::uint8_t allNotesOffController = 123;

}  // namespace

Instrument::Instrument() {
    // Filled here because values may be asked for before prepare, and takeValues hands this array
    // to the engine.
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) latest[i].store(defaults[i]);
}

bool Instrument::supportsSampleRate(double sampleRate) noexcept {
    return std::isfinite(sampleRate) && sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

bool Instrument::prepare(double sampleRate) {
    if (!supportsSampleRate(sampleRate)) return false;
    engine.prepare(sampleRate);
    takeValues();
    engine.reset();
    return true;
}

void Instrument::activate() noexcept {
    takeValues();
    engine.reset();
    playing = false;
}

void Instrument::setProcessing(bool processing) noexcept {
    auditionRequest.store(noAudition);
    if (!processing) {
        engine.reset();
        playing = false;
    }
}

SoundValues Instrument::values() const noexcept {
    SoundValues values{};
    // Each load is atomic by itself, not the set as a whole: values read while a block runs can
    // come from different moments of it.
    for (unsigned i = 0; i < paramCount; ++i) values[i] = latest[i].load();
    return values;
}

double Instrument::value(unsigned index) const noexcept { return latest[index].load(); }

void Instrument::restore(const SoundValues& values) noexcept {
    for (unsigned i = 0; i < paramCount; ++i) latest[i].store(values[i]);
    // Last, so that startBlock never sees the flag before all values are in.
    restored.store(true);
}

void Instrument::requestAudition(double triggerValue) noexcept {
    // The clamp also keeps a request from being negative, which would read as no request in
    // startBlock.
    auditionRequest.store(clampUnit(triggerValue), std::memory_order_release);
}

std::uint32_t Instrument::tailSamples() const noexcept {
    // 15 s at 48000 Hz gives 720000 samples; the highest rate, 384000 Hz, gives 5760000, well
    // within 32 bits.
    return static_cast<std::uint32_t>(tailSeconds * engine.sampleRate());
}

void Instrument::takeValues() noexcept {
    SoundValues values{};
    // Relaxed loads are enough after a restore, as the exchange of the restored flag in startBlock
    // has already made its values visible.
    for (unsigned i = 0; i < paramCount; ++i) values[i] = latest[i].load(std::memory_order_relaxed);
    engine.setSound(values);
}

bool Instrument::startBlock(std::optional<bool> transportPlaying) noexcept {
    // The restored state has to come first: its reset stops all sound and would cut off a kick
    // fired by the audition request below.
    const bool tookState = restored.exchange(false);
    if (tookState) {
        takeValues();
        engine.reset();
    }
    // Before the audition, so that a stop at the block's start does not fade the kick just
    // requested.
    if (transportPlaying.has_value()) transport(*transportPlaying);
    const double audition = auditionRequest.exchange(noAudition, std::memory_order_acquire);
    if (audition >= 0.0) setParameter(auditionTriggerIndex, audition);
    return tookState;
}

void Instrument::setParameter(unsigned index, double value) noexcept {
    if (index >= paramCount) return;
    // The engine clamps; what it keeps is what a saved state holds.
    engine.setParameter(index, value);
    latest[index].store(engine.normalizedValue(index), std::memory_order_relaxed);
}

void Instrument::noteOn(int pitch, float velocity) noexcept {
    // The negated comparison would refuse NaN as well; the finite check before it also keeps out
    // infinity.
    if (pitch < 0 || pitch > 127 || !std::isfinite(velocity) || !(velocity > 0.0f)) return;
    engine.noteOn(pitch, static_cast<double>(velocity));
}

void Instrument::midi(const std::uint8_t* message, std::uint32_t size) noexcept {
    // Every message handled here has three bytes, so shorter ones are dropped before their data is
    // read.
    if (message == nullptr || size < 3) return;
    const std::uint8_t status = message[0] & 0xF0;
    const std::uint8_t channel = message[0] & 0x0F;
    const std::uint8_t data1 = message[1] & 0x7F;
    const std::uint8_t data2 = message[2] & 0x7F;
    switch (status) {
        case midiNoteOn:
            // The velocity as VST 3 hosts hand it over (a float), so that a MIDI note plays
            // alike in every format.
            if (data2 > 0) noteOn(data1, static_cast<float>(data2) / 127.0f);
            return;
        case midiPitchBend:
            // The first data byte holds the low seven bits: 0 and 127 give 16256 / 16383, the
            // centre 0 and 64 gives 8192 / 16383, just above 0.5, and 127 and 127 gives exactly 1.
            if (channel == 0) setParameter(pitchBendIndex, (data1 | (data2 << 7)) / 16383.0);
            return;
        case midiController:
            if (channel == 0 && (data1 == allSoundOffController || data1 == allNotesOffController))
                setParameter(allSoundsOffIndex, data2 / 127.0);
            return;
        default:
            return;
    }
}

void Instrument::transport(bool nowPlaying) noexcept {
    // Only the change from playing to stopped acts, so a host that repeats the stopped state in
    // each block does not cut notes played while it stands still.
    if (playing && !nowPlaying) engine.setParameter(allSoundsOffIndex, 0.0);
    playing = nowPlaying;
}

void Instrument::audition() noexcept { engine.trigger(1.0, engine.plainValue(pitchBendIndex)); }

void Instrument::render(double* left, double* right, std::uint32_t from,
                        std::uint32_t to) noexcept {
    if (to <= from) return;
    if (left == nullptr || right == nullptr) {
        // One channel or none: through the 32-bit path's chunks, as the engine's output is
        // the same either way.
        std::array<double, Engine::chunk> scratch;
        // The engine is advanced even when both channels are null, so its sound moves on by the
        // same number of frames as with outputs connected.
        for (std::uint32_t done = from; done < to;) {
            const auto n =
                static_cast<std::uint32_t>(std::min<std::size_t>(to - done, scratch.size()));
            engine.render(scratch.data(), n);
            double* channel = left != nullptr ? left : right;
            if (channel != nullptr) std::copy(scratch.data(), scratch.data() + n, channel + done);
            done += n;
        }
        return;
    }
    // With both channels present the engine writes straight into the left one, without the scratch
    // buffer or its chunk limit.
    engine.render(left + from, to - from);
    std::copy(left + from, left + to, right + from);
}

void Instrument::render(float* left, float* right, std::uint32_t from, std::uint32_t to) noexcept {
    std::array<double, Engine::chunk> scratch;
    for (std::uint32_t done = from; done < to;) {
        // The last piece may be shorter than the scratch buffer: with a chunk of 64, for example,
        // 150 frames would go as 64, 64 and 22.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(to - done, scratch.size()));
        engine.render(scratch.data(), n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto value = static_cast<float>(scratch[i]);
            if (left != nullptr) left[done + i] = value;
            if (right != nullptr) right[done + i] = value;
        }
        done += n;
    }
}

}  // namespace tarrabel
