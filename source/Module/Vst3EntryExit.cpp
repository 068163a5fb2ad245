#include "Module/Vst3EntryExit.h"

#include <atomic>

namespace {
// Hosts may enter the module more than once; only the first entry and the last exit count.
std::atomic<int> entries{0};

bool enter() {
    if (entries.fetch_add(1) != 0) return true;
    if (InitModule()) return true;
    entries.fetch_sub(1);
    return false;
}

bool leave() {
    const int left = entries.fetch_sub(1) - 1;
    if (left < 0) {
        entries.fetch_add(1);  // an exit without an entry changes nothing
        return false;
    }
    return left == 0 ? DeinitModule() : true;
}
}  // namespace

bool InitModule() { return true; }
bool DeinitModule() { return true; }

#if SMTG_OS_WINDOWS

extern "C" {
SMTG_EXPORT_SYMBOL bool PLUGIN_API InitDll() { return enter(); }
SMTG_EXPORT_SYMBOL bool PLUGIN_API ExitDll() { return leave(); }
}

#else

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* /*sharedLibraryHandle*/) { return enter(); }
SMTG_EXPORT_SYMBOL bool ModuleExit() { return leave(); }
}

#endif
