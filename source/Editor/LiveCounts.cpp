#include "Editor/LiveCounts.h"

#include "Editor/EditorCounters.h"

namespace tarrabel {
namespace {

using Steinberg::int32;

class Counters final : public IEditorCounters {
public:
    int32 PLUGIN_API liveWindows() override { return liveCounts().windows.load(); }
    int32 PLUGIN_API liveTimers() override { return liveCounts().timers.load(); }
    int32 PLUGIN_API liveGraphicsSessions() override {
        return liveCounts().graphicsSessions.load();
    }
    int32 PLUGIN_API framesPainted() override { return liveCounts().framesPainted.load(); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (queryEditorCounters(iid, obj)) return Steinberg::kResultOk;
        if (obj != nullptr && Steinberg::FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<FUnknown*>(this);
            return Steinberg::kResultOk;
        }
        if (obj != nullptr) *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

Counters counters;

}  // namespace

LiveCounts& liveCounts() {
    static LiveCounts counts;
    return counts;
}

bool queryEditorCounters(const Steinberg::TUID iid, void** obj) {
    if (obj == nullptr) return false;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, IEditorCounters::iid)) {
        *obj = static_cast<IEditorCounters*>(&counters);
        return true;
    }
    return false;
}

}  // namespace tarrabel
