// Renders with the engine linked into the tool, applying parameter values and
// note-ons the way the plug-in's processor does. The tool's main thread.
#pragma once

#include <memory>
#include <optional>

#include "Plugin/Parameters.h"
#include "RenderBackend.h"
#include "RenderJob.h"

namespace tarrabel {

struct NoteOnValues {
    double velocity;
    double semitones;
};

// What a note-on plays with the current plain values, or nothing if it is ignored:
// notes outside 0..127 and velocities that are not finite and above 0.
std::optional<NoteOnValues> noteOnValues(
    int note, float velocity, const std::array<double, paramCount>& plainValues) noexcept;

// Prepared at `rate` and reset, as a processor is before its first block. With
// f32, every sample is rounded to a 32-bit float as a 32-bit host buffer holds it.
std::unique_ptr<RenderBackend> makeEngineBackend(int rate, SampleFormat format);

}  // namespace tarrabel
