// The two class ids that hosts store in their projects to find the plug-in again, and
// the factory's description. Fixed for every version; built during static
// initialisation and constant afterwards, so any thread may read them.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace tarrabel {

extern const Steinberg::FUID processorID;
extern const Steinberg::FUID controllerID;
extern const Steinberg::PFactoryInfo factoryInfo;

}  // namespace tarrabel
