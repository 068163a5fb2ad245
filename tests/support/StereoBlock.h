// One process call's data built by hand: a single stereo output bus over the caller's
// channel buffers (either may be null) and nothing else, for the tests that hand the
// processor what the project's host never sends. Test thread only.
#pragma once

#include <array>
#include <type_traits>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace tarrabel::test {

// float blocks are 32-bit, double blocks 64-bit; the caller adds changes and events to
// `data` and may set `bus.silenceFlags`. Holds pointers into itself: not copyable.
template <typename Sample>
struct StereoBlock {
    static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, double>);

    StereoBlock(Sample* left, Sample* right, Steinberg::int32 numSamples) : channels{left, right} {
        bus.numChannels = 2;
        if constexpr (std::is_same_v<Sample, float>) {
            bus.channelBuffers32 = channels.data();
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
        } else {
            bus.channelBuffers64 = channels.data();
            data.symbolicSampleSize = Steinberg::Vst::kSample64;
        }
        data.numSamples = numSamples;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    std::array<Sample*, 2> channels;
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessData data{};
};

// A note-on for channel 0 at `sampleOffset`, no tuning, no note id.
inline Steinberg::Vst::Event noteOnAt(Steinberg::int32 sampleOffset, Steinberg::int16 pitch,
                                      float velocity) {
    Steinberg::Vst::Event event{};
    event.type = Steinberg::Vst::Event::kNoteOnEvent;
    event.sampleOffset = sampleOffset;
    event.noteOn = Steinberg::Vst::NoteOnEvent{0, pitch, 0.0f, velocity, 0, -1};
    return event;
}

}  // namespace tarrabel::test
