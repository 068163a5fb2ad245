#include "Editor/Editor.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Editor/LiveCounts.h"
#include "Plugin/Vst3/Controller.h"

namespace tarrabel {

using namespace Steinberg;

namespace {
constexpr double minScale = 0.5;
constexpr double maxScale = 3.0;
}  // namespace

Editor::Editor(Controller* controller, EditorPlatform platform)
    : EditorView(controller, nullptr), controller(controller), platform(std::move(platform)) {
    ViewRect canvas(0, 0, canvasWidth, canvasHeight);
    rect = canvas;
    gdiplusToken = startGraphics();
}

Editor::~Editor() {
    if (window) closeWindow();
    if (gdiplusToken != 0) stopGraphics(gdiplusToken);
}

tresult PLUGIN_API Editor::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, IPlugView::iid, IPlugView)
    if (queryEditorCounters(iid, obj)) return kResultOk;
    return CPluginView::queryInterface(iid, obj);
}

tresult PLUGIN_API Editor::isPlatformTypeSupported(FIDString type) {
    if (type == nullptr || platform.type == nullptr) return kResultFalse;
    return std::strcmp(type, platform.type) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::attached(void* parent, FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || window) {
        return kResultFalse;
    }
    if (!platform.open) return kResultFalse;
    window = platform.open(*this, parent, plugFrame, rect.getWidth(), rect.getHeight());
    if (!window) return kResultFalse;
    lastValues.fill(-1.0);
    return CPluginView::attached(parent, type);
}

tresult PLUGIN_API Editor::removed() {
    if (window) closeWindow();
    return CPluginView::removed();
}

void Editor::closeWindow() {
    if (dragIndex >= 0) {
        controller->endEdit(controls[static_cast<unsigned>(dragIndex)].param);
        dragIndex = -1;
    }
    window.reset();
}

tresult PLUGIN_API Editor::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    rect = *newSize;
    if (window) {
        window->resize(rect.getWidth(), rect.getHeight());
        window->invalidate();
    }
    return kResultOk;
}

tresult PLUGIN_API Editor::setContentScaleFactor(ScaleFactor factor) {
    if (!(std::fabs(factor) <= std::numeric_limits<float>::max()) || factor <= 0) {
        return kInvalidArgument;
    }
    int width = 0;
    int height = 0;
    if (factor < minScale) {
        scale = minScale;
        width = 520;
        height = 390;
    } else if (factor > maxScale) {
        scale = maxScale;
        width = 3120;
        height = 2340;
    } else {
        scale = static_cast<double>(factor);
        width = static_cast<int>(std::trunc(scale * canvasWidth));
        height = static_cast<int>(std::trunc(scale * canvasHeight));
    }
    ViewRect size(0, 0, width, height);
    if (plugFrame) {
        plugFrame->resizeView(this, &size);
    } else {
        rect = size;
    }
    return kResultOk;
}

void Editor::poll() {
    bool changed = false;
    for (unsigned i = 0; i < paramCount; ++i) {
        const double v = controller->getParamNormalized(i);
        if (!(v == lastValues[i])) {  // NaN on either side counts as a change
            lastValues[i] = v;
            changed = true;
        }
    }
    std::string title = controller->presetTitle();
    if (title != shownTitle) {
        shownTitle = std::move(title);
        invalidate();
    } else if (changed) {
        invalidate();
    }
}

void Editor::invalidate() {
    if (window) window->invalidate();
}

}  // namespace tarrabel
