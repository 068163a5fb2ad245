#include "ParameterChanges.h"

namespace tarrabel {

using namespace Steinberg;

void HostParamQueue::reset(Vst::ParamID id) noexcept {
    parameterId = id;
    count = 0;
}

tresult PLUGIN_API HostParamQueue::getPoint(int32 index, int32& sampleOffset,
                                            Vst::ParamValue& value) {
    if (index < 0 || index >= count) return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API HostParamQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                            int32& index) {
    if (count >= capacity) return kResultFalse;
    points[static_cast<size_t>(count)] = Point{sampleOffset, value};
    index = count++;
    return kResultOk;
}

tresult PLUGIN_API HostParamQueue::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

HostParameterChanges::HostParameterChanges() : queues(capacity) {}

void HostParameterChanges::clear() noexcept { count = 0; }

bool HostParameterChanges::add(Vst::ParamID id, int32 sampleOffset,
                               Vst::ParamValue value) noexcept {
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= count) return nullptr;
    return &queues[static_cast<size_t>(index)];
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                         int32& index) {
    for (int32 i = 0; i < count; ++i) {
        if (queues[static_cast<size_t>(i)].getParameterId() == id) {
            index = i;
            return &queues[static_cast<size_t>(i)];
        }
    }
    if (count >= capacity) return nullptr;
    queues[static_cast<size_t>(count)].reset(id);
    index = count++;
    return &queues[static_cast<size_t>(index)];
}

tresult PLUGIN_API HostParameterChanges::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace tarrabel
