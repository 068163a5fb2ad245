// Places the job's settings, parameter points and hits on the sample grid, in the
// order a host delivers them. The tool's main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "RenderJob.h"

namespace tarrabel {

struct ScheduledEvent {
    enum class Kind { point, noteOn };
    std::int64_t sample;  // 0 <= sample < frames
    Kind kind;
    unsigned index;  // point: the parameter
    double value;    // point: normalized value
    int note;        // note-on: MIDI pitch as given
    float velocity;  // note-on: as the event carries it
};

// The sample a time falls on: floor(seconds x rate + 0.5), as a double so that
// huge times stay comparable with the frame count.
double sampleAt(double seconds, int rate) noexcept;

// Frames in a render of job.length seconds.
std::int64_t frameCount(const RenderJob& job) noexcept;

// The settings (as points at sample 0, first), then the points and hits in sample
// order; at one sample, points come before note-ons and otherwise the command
// line's order holds. Anything at or after `frames` is left out.
std::vector<ScheduledEvent> schedule(const RenderJob& job, std::int64_t frames);

}  // namespace tarrabel
