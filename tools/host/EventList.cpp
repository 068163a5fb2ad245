#include "EventList.h"

namespace tarrabel {

using namespace Steinberg;

HostEventList::HostEventList() : events(capacity) {}

tresult PLUGIN_API HostEventList::getEvent(int32 index, Vst::Event& e) {
    if (index < 0 || index >= count) return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Vst::Event& e) {
    if (count >= capacity) return kResultFalse;
    events[static_cast<size_t>(count++)] = e;
    return kResultOk;
}

tresult PLUGIN_API HostEventList::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE(iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace tarrabel
