// The module's entry and exit as the VST 3 SDK defines them: hosts call InitDll /
// ExitDll (Windows) or ModuleEntry / ModuleExit (Linux) around everything else; the
// first entry runs InitModule, the last exit DeinitModule. Called on the host's loading
// thread.
#pragma once

#include "pluginterfaces/base/fplatform.h"

// Module-wide set-up and clean-up; this plug-in needs neither, so both succeed.
bool InitModule();
bool DeinitModule();
