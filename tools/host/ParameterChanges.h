// The host's parameter changes for one block: IParameterChanges with one
// IParamValueQueue per parameter, all storage reserved up front so that filling and
// reading them never allocates. Filled and read on the thread that processes.
#pragma once

#include <array>
#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace tarrabel {

class HostParamQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    static constexpr Steinberg::int32 capacity = 1024;  // points per block

    void reset(Steinberg::Vst::ParamID id) noexcept;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
    // kInvalidArgument for an index outside 0..count-1.
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // Appends in call order; kResultFalse when full.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    // Lives inside HostParameterChanges: no counting, no other interface.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID parameterId = 0;
    Steinberg::int32 count = 0;
    std::array<Point, capacity> points{};
};

class HostParameterChanges : public Steinberg::Vst::IParameterChanges {
public:
    static constexpr Steinberg::int32 capacity = 64;  // queues per block

    HostParameterChanges();
    // Forgets every queue; the storage stays.
    void clear() noexcept;
    // Adds one point to the queue of `id` (made on first use). False when the queue or
    // the list is full.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
             Steinberg::Vst::ParamValue value) noexcept;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    // Null for an index outside 0..count-1.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The existing queue of `id`, or a new one; null when full.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::int32 count = 0;
    std::vector<HostParamQueue> queues;  // `capacity` entries, made in the constructor
};

}  // namespace tarrabel
