#include "Editor/LiveCounts.h"

namespace tarrabel {

LiveCounts& liveCounts() {
    static LiveCounts counts;
    return counts;
}

}  // namespace tarrabel
