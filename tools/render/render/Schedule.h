// Places the job's transient settings, parameter points and hits on the sample grid,
// in the order a host delivers them. The tool's main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "options/RenderJob.h"

namespace tarrabel {

struct ScheduledEvent {
    enum class Kind { point, noteOn };
    std::int64_t sample;  // 0 <= sample < frames
    Kind kind;
    unsigned index;  // point: the parameter
    double value;    // point: normalized value
    int note;        // note-on: MIDI pitch
    float velocity;  // note-on: as the event carries it
};

// The sample a time falls on: floor(seconds x rate + 0.5), as a double so that
// huge times stay comparable with the frame count.
double sampleAt(double seconds, int rate) noexcept;

// Frames in a render of `seconds` at `rate`.
std::int64_t framesIn(double seconds, int rate) noexcept;

// The sample of the job's last sounding event: a hit or a point to the audition trigger
// (which plays a kick); other points do not sound by themselves. 0 without any.
std::int64_t lastSoundingSample(const RenderJob& job) noexcept;

// Whether the processor's state carries a parameter. Pitch bend, the audition trigger
// and all-sounds-off are performance controls that a restored state resets, so a
// setting of one of them is played as a point at sample 0 instead.
bool carriedByState(unsigned index) noexcept;

// The settings the state does not carry (as points at sample 0, first), then the
// points and hits in sample order; at one sample, points come before note-ons and
// otherwise the command line's order holds. A time before a fixed length that rounds to
// `frames` plays on the last sample; anything else at or after `frames` is left out.
std::vector<ScheduledEvent> schedule(const RenderJob& job, std::int64_t frames);

}  // namespace tarrabel
