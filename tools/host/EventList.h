// The host's input events for one block: an IEventList over a fixed array, so
// filling and reading it never allocates. Filled and read on the thread that processes.
#pragma once

#include <vector>

#include "pluginterfaces/vst/ivstevents.h"

namespace tarrabel {

class HostEventList : public Steinberg::Vst::IEventList {
public:
    static constexpr Steinberg::int32 capacity = 2048;  // events per block

    HostEventList();
    void clear() noexcept { count = 0; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
    // kInvalidArgument for an index outside 0..count-1.
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    // Appends; kResultFalse when full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::int32 count = 0;
    std::vector<Steinberg::Vst::Event> events;  // `capacity` entries
};

}  // namespace tarrabel
