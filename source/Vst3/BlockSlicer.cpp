#include "Vst3/BlockSlicer.h"

namespace tarrabel {

// The factory presets' table, built when the module loads so that a program change never
// builds it on the audio thread.
const std::array<FactoryPreset, factoryPresetCount>& BlockSlicer::programs = presets();

using namespace Steinberg;
using namespace Steinberg::Vst;

BlockSlicer::BlockSlicer(IParameterChanges* changes, IEventList* eventList, int32 samples) noexcept
    : events(eventList), numSamples(samples) {
    if (changes != nullptr) {
        const int32 queueCount = changes->getParameterCount();
        for (int32 i = 0; i < queueCount && heldCount < static_cast<int32>(queues.size()); ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr) continue;
            const ParamID id = queue->getParameterId();
            const int32 points = queue->getPointCount();
            if ((id >= paramCount && id != programChangeId) || points <= 0) continue;
            HeldQueue& held = queues[static_cast<std::size_t>(heldCount++)];
            held = HeldQueue{queue, id, 0, points, 0, 0.0};
            // A queue whose first point cannot be read stays held, finished.
            if (queue->getPoint(0, held.offset, held.value) != kResultOk) held.count = 0;
        }
    }
    if (events != nullptr) {
        eventCount = events->getEventCount();
        haveEvent = eventCount > 0 && events->getEvent(0, event) == kResultOk;
    }
}

void BlockSlicer::HeldQueue::advance() noexcept {
    ++next;
    if (next < count && queue->getPoint(next, offset, value) != kResultOk) count = 0;
}

void BlockSlicer::nextEvent() noexcept {
    ++eventIndex;
    haveEvent = eventIndex < eventCount && events->getEvent(eventIndex, event) == kResultOk;
}

}  // namespace tarrabel
