// The module's count of what its editors hold alive, kept by each platform's window code
// and read through IEditorCounters (EditorCounters.h). User-interface thread; atomic because
// a host may create views on more than one thread.
#pragma once

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace tarrabel {

struct LiveCounts {
    std::atomic<Steinberg::int32> windows{0};
    std::atomic<Steinberg::int32> timers{0};
    std::atomic<Steinberg::int32> graphicsSessions{0};
    std::atomic<Steinberg::int32> framesPainted{0};
};

LiveCounts& liveCounts();

// Answers a query for IEditorCounters with the module's counter object (not reference
// counted: it lives as long as the module); false for any other interface, FUnknown included.
bool queryEditorCounters(const Steinberg::TUID iid, void** obj);

}  // namespace tarrabel
