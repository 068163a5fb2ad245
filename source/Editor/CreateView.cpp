// The controller's view factory lives with the editor it creates.
#include <cstring>

#include "Editor/Editor.h"
#include "Plugin/Vst3/Controller.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

Steinberg::IPlugView* PLUGIN_API Controller::createView(Steinberg::FIDString name) {
    if (name == nullptr || std::strcmp(name, Steinberg::Vst::ViewType::kEditor) != 0) {
        return nullptr;
    }
    // Without a native window for this platform the host shows its own parameter view.
    if (nativeEditorPlatform().type == nullptr) return nullptr;
    return new Editor(this);
}

}  // namespace tarrabel
