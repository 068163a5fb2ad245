#include "Module/Vst3EntryExit.h"

#include <atomic>

void* moduleHandle = nullptr;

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

HINSTANCE ghInst = nullptr;

extern "C" {
SMTG_EXPORT_SYMBOL bool PLUGIN_API InitDll() { return enter(); }
SMTG_EXPORT_SYMBOL bool PLUGIN_API ExitDll() { return leave(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        ghInst = instance;
        moduleHandle = instance;
    }
    return TRUE;
}
}

#else

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
    if (!enter()) return false;
    moduleHandle = sharedLibraryHandle;
    return true;
}
SMTG_EXPORT_SYMBOL bool ModuleExit() { return leave(); }
}

#endif
