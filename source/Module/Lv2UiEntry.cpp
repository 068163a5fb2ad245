// The LV2 editor module's one export: the UI descriptor, joining the LV2 editor bridge and
// the editor through the editor's factory. Host's user-interface thread.
#include <string_view>

#include "Editor/EditorFactory.h"
#include "Lv2/Lv2Ports.h"
#include "Lv2Ui/UiInstance.h"
#include "lv2/ui/ui.h"

namespace {

using tarrabel::lv2::UiInstance;

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::string_view(pluginUri) != tarrabel::lv2::pluginUri)
        return nullptr;
    return UiInstance::create(tarrabel::editorFactory(), write, controller, widget, features);
}

void cleanup(LV2UI_Handle handle) { delete static_cast<UiInstance*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    static_cast<UiInstance*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<UiInstance*>(handle)->idle(); }

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    if (std::string_view(uri) == LV2_UI__idleInterface) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor{tarrabel::lv2::uiUri, instantiate, cleanup, portEvent,
                                  extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
