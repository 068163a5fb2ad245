#include "Vst3/PluginIds.h"

namespace tarrabel {

// Never change these: projects saved by hosts refer to the plug-in by them.
const Steinberg::FUID processorID(0x3AE76D9A, 0x755287F4, 0x8FA1752F, 0x5CE5305A);
const Steinberg::FUID controllerID(0xEB9995B4, 0xCEC114A5, 0xA1EDCF13, 0xBCCA231F);

const Steinberg::PFactoryInfo factoryInfo("Hollowfen", "", "", Steinberg::PFactoryInfo::kUnicode);

}  // namespace tarrabel
