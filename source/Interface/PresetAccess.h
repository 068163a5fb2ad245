// A private interface of the edit controller for the project's own host and tools: picks a
// factory preset the way the editor's preset menu does and reports the preset title, so a
// host that only holds the controller's COM interfaces can load presets as a user would.
// Reached through the controller's queryInterface; user-interface thread, like every
// controller call.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace tarrabel {

class IPresetAccess : public Steinberg::FUnknown {
public:
    // The controller's loadPreset; kInvalidArgument, and nothing happens, outside 0..19.
    virtual Steinberg::tresult PLUGIN_API loadFactoryPreset(Steinberg::int32 index) = 0;
    // The controller's presetIndex: the matching factory preset 0..19, or -1.
    virtual Steinberg::int32 PLUGIN_API factoryPresetIndex() = 0;
    // The controller's presetTitle as zero-terminated UTF-8, cut to `size` - 1 bytes;
    // kInvalidArgument for a null buffer or a size below 1.
    virtual Steinberg::tresult PLUGIN_API getPresetTitle(char* utf8, Steinberg::int32 size) = 0;

    static const Steinberg::FUID iid;
};

// Fixed, like the class ids: the tools built with one version talk to modules of another.
inline const Steinberg::FUID IPresetAccess::iid(0x75916C85, 0xD9016ED1, 0x472FF612, 0x9B5CAD81);

}  // namespace tarrabel
