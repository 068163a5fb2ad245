#include "Editor/CreateView.h"

#include <cstring>

#include "Editor/Editor.h"
#include "Vst3/Controller.h"

namespace tarrabel {

Steinberg::IPlugView* createEditorView(Controller& controller, Steinberg::FIDString name) {
    if (name == nullptr || std::strcmp(name, Steinberg::Vst::ViewType::kEditor) != 0) {
        return nullptr;
    }
    if (nativeEditorPlatform().type == nullptr) return nullptr;
    return new Editor(&controller);
}

}  // namespace tarrabel
