// Cuts one process block into spans at the sample offsets of its parameter points and
// events, so that each is applied at its own sample: at an offset, every due point of every
// queue (in the host's queue order), then every due event, then a span in which nothing is
// due. A point of the program-change parameter (ProgramList.h) is the chosen factory
// preset's sound values at its offset. Lives on the audio thread for one process call;
// real-time (no allocation).
#pragma once

#include <algorithm>
#include <array>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "Vst3/ProgramList.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace tarrabel {

class BlockSlicer {
public:
    using int32 = Steinberg::int32;

    // Holds the queues of parameters 0..50 and of the program change that have points (at
    // most 52) and the first event; either list may be missing.
    BlockSlicer(Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IEventList* events,
                int32 numSamples) noexcept;

    // Applies everything due at sample `at` through point(id, value) and event(const Event&)
    // (in an empty block: everything), and returns the end of the span from `at` in which
    // nothing else is due (at most the block's length).
    template <class OnPoint, class OnEvent>
    int32 applyDue(int32 at, OnPoint&& point, OnEvent&& event) noexcept;

private:
    struct HeldQueue {
        Steinberg::Vst::IParamValueQueue* queue;
        Steinberg::Vst::ParamID id;
        int32 next;   // index of the next point
        int32 count;  // 0 when the queue is finished
        int32 offset;
        Steinberg::Vst::ParamValue value;

        bool pending() const noexcept { return next < count; }
        void advance() noexcept;
    };

    bool due(int32 offset, int32 at) const noexcept { return offset <= at || numSamples == 0; }
    void nextEvent() noexcept;

    // The program's values through point(), or the parameter's value.
    template <class OnPoint>
    static void applyPoint(const HeldQueue& held, OnPoint& point) noexcept;

    static const std::array<FactoryPreset, factoryPresetCount>& programs;
    std::array<HeldQueue, paramCount + 1> queues;  // the first heldCount are set
    int32 heldCount = 0;
    Steinberg::Vst::IEventList* events;
    Steinberg::Vst::Event event{};
    int32 eventCount = 0;
    int32 eventIndex = 0;
    bool haveEvent = false;
    int32 numSamples;
};

template <class OnPoint>
void BlockSlicer::applyPoint(const HeldQueue& held, OnPoint& point) noexcept {
    if (held.id < paramCount) {
        point(held.id, held.value);
        return;
    }
    const SoundValues& sound = programs[static_cast<std::size_t>(programOf(held.value))].values;
    for (unsigned i = 0; i < soundParamCount; ++i) point(i, sound[i]);
}

template <class OnPoint, class OnEvent>
BlockSlicer::int32 BlockSlicer::applyDue(int32 at, OnPoint&& point, OnEvent&& onEvent) noexcept {
    // Points first, then events: a note at the offset of a change plays the new value.
    for (int32 q = 0; q < heldCount; ++q) {
        HeldQueue& held = queues[static_cast<std::size_t>(q)];
        while (held.pending() && due(held.offset, at)) {
            applyPoint(held, point);
            held.advance();
        }
    }
    while (haveEvent && due(event.sampleOffset, at)) {
        onEvent(event);
        nextEvent();
    }
    int32 end = numSamples;
    for (int32 q = 0; q < heldCount; ++q) {
        const HeldQueue& held = queues[static_cast<std::size_t>(q)];
        if (held.pending()) end = std::min(end, std::max(held.offset, at + 1));
    }
    if (haveEvent) end = std::min(end, std::max(event.sampleOffset, at + 1));
    return end;
}

}  // namespace tarrabel
