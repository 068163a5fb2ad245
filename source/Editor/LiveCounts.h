// The module's count of what its editors hold alive, kept by each platform's window code
// and read by the formats' views through the editor factory (EditorFactory.h). User-interface
// thread; atomic because a host may create views on more than one thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarrabel {

struct LiveCounts {
    std::atomic<std::int32_t> windows{0};
    std::atomic<std::int32_t> timers{0};
    std::atomic<std::int32_t> graphicsSessions{0};
    std::atomic<std::int32_t> framesPainted{0};
};

LiveCounts& liveCounts();

}  // namespace tarrabel
