// The module's entry and exit as the VST 3 SDK defines them: hosts call InitDll /
// ExitDll (Windows) or ModuleEntry / ModuleExit (Linux) around everything else; the
// first entry runs InitModule, the last exit DeinitModule. Called on the host's loading
// thread.
#pragma once

#include "pluginterfaces/base/fplatform.h"

#if SMTG_OS_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max stay usable beside this header
#endif
#include <windows.h>
// The module's own instance handle, set in DllMain (window classes need it).
extern HINSTANCE ghInst;
#endif

// The platform handle of this module (HINSTANCE or the dlopen handle), or null.
extern void* moduleHandle;

// Module-wide set-up and clean-up; this plug-in needs neither, so both succeed.
bool InitModule();
bool DeinitModule();
