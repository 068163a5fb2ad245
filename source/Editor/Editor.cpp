#include "Editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Editor/LiveCounts.h"
#include "Vst3/Controller.h"

namespace tarrabel {

using namespace Steinberg;

namespace {
constexpr double minScale = 0.5;
constexpr double maxScale = 3.0;

// The view's size at a scale within the range: the canvas times the scale, truncated.
ViewRect sizeAt(double scale) {
    return ViewRect(0, 0, static_cast<int>(std::trunc(scale * canvasWidth)),
                    static_cast<int>(std::trunc(scale * canvasHeight)));
}

bool sameSize(const ViewRect& a, const ViewRect& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}
}  // namespace

Editor::Editor(Controller* controller, EditorPlatform platform)
    : EditorView(controller, nullptr), controller(controller), platform(std::move(platform)) {
    rect = sizeAt(1.0);
    if (controller != nullptr) currentPage = controller->finePage();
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
    NativeParts parts = platform.open(*this, parent, plugFrame, rect.getWidth(), rect.getHeight());
    if (!parts.window || !parts.desktop) return kResultFalse;
    window = std::move(parts.window);
    desktop = std::move(parts.desktop);
    sizeAgreed = true;  // the window has the size
    lastValues.fill(-1.0);
    const tresult result = CPluginView::attached(parent, type);
    // A scale that came before there was a frame or a window (the SDK's editorhost sends it
    // before setFrame, after sizing its window from getSize): the host learns of it now.
    requestScaledSize();
    return result;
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
    desktop.reset();
    window.reset();
}

tresult PLUGIN_API Editor::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    rect = *newSize;
    sizeAgreed = true;
    scaledSizePending = false;  // the host has decided
    updateScale();
    if (window) {
        window->resize(rect.getWidth(), rect.getHeight());
        window->invalidate();
    }
    return kResultOk;
}

tresult PLUGIN_API Editor::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    sizeAgreed = true;
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API Editor::setContentScaleFactor(ScaleFactor factor) {
    if (!(std::fabs(factor) <= std::numeric_limits<float>::max()) || factor <= 0) {
        return kInvalidArgument;
    }
    hostScale = std::clamp(static_cast<double>(factor), minScale, maxScale);
    if (sizeAgreed) {
        scaledSizePending = true;
    } else {
        rect = sizeAt(hostScale);  // what the host reads first is the scaled size
    }
    updateScale();
    requestScaledSize();
    return kResultOk;
}

// Until the host answers with onSize the view keeps the size it has and draws at the scale
// that fills it: a host that never answers still sees the whole editor, hit where it is
// drawn. getSize meanwhile answers the agreed size, as hosts compare it with the request
// (the SDK's editorhost resizes nothing when they are equal).
void Editor::requestScaledSize() {
    if (!scaledSizePending || !window || plugFrame == nullptr) return;
    scaledSizePending = false;  // whatever the host answers now stands
    ViewRect wanted = sizeAt(hostScale);
    if (!sameSize(wanted, rect)) plugFrame->resizeView(this, &wanted);
}

void Editor::updateScale() {
    if (sameSize(rect, sizeAt(hostScale))) {
        scale = hostScale;
        return;
    }
    const int width = rect.getWidth();
    const int height = rect.getHeight();
    if (width <= 0 || height <= 0) return;
    const double fit = std::min(static_cast<double>(width) / canvasWidth,
                                static_cast<double>(height) / canvasHeight);
    scale = std::clamp(fit, minScale, maxScale);
}

void Editor::showPage(int page) {
    if (page < 0 || page > 2) return;
    currentPage = page;
    controller->rememberFinePage(page);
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
