#include "Editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tarrabel {

namespace {
constexpr double minScale = 0.5;
constexpr double maxScale = 3.0;

// The view's size at a scale within the range: the canvas times the scale, truncated.
EditorSize sizeAt(double scale) {
    return {static_cast<int>(std::trunc(scale * canvasWidth)),
            static_cast<int>(std::trunc(scale * canvasHeight))};
}

bool sameSize(const EditorSize& a, const EditorSize& b) {
    return a.width == b.width && a.height == b.height;
}
}  // namespace

Editor::Editor(EditorModel& model, EditorPlatform platform)
    : model(model), platform(std::move(platform)), rect(sizeAt(1.0)) {
    currentPage = model.finePage();
    gdiplusToken = startGraphics();
}

Editor::~Editor() {
    if (window) closeWindow();
    if (gdiplusToken != 0) stopGraphics(gdiplusToken);
}

bool Editor::attach(void* parent, EditorFrame& host) {
    if (parent == nullptr || window || !platform.open) return false;
    NativeParts parts = platform.open(*this, parent, host.runLoop(), rect.width, rect.height);
    if (!parts.window || !parts.desktop) return false;
    window = std::move(parts.window);
    desktop = std::move(parts.desktop);
    frame = &host;
    sizeAgreed = true;  // the window has the size
    lastValues.fill(-1.0);
    // A scale that came before there was a frame or a window (the SDK's editorhost sends it
    // before setFrame, after sizing its window from getSize): the host learns of it now.
    requestScaledSize();
    return true;
}

void Editor::detach() {
    if (window) closeWindow();
}

void Editor::closeWindow() {
    if (dragIndex >= 0) {
        model.endEdit(controls[static_cast<unsigned>(dragIndex)].param);
        dragIndex = -1;
    }
    desktop.reset();
    window.reset();
    frame = nullptr;
}

void Editor::setSize(EditorSize agreed) {
    rect = agreed;
    sizeAgreed = true;
    scaledSizePending = false;  // the host has decided
    updateScale();
    if (window) {
        window->resize(rect.width, rect.height);
        window->invalidate();
    }
}

EditorSize Editor::size() {
    sizeAgreed = true;
    return rect;
}

bool Editor::setContentScale(double factor) {
    if (!(std::fabs(factor) <= std::numeric_limits<float>::max()) || factor <= 0) return false;
    hostScale = std::clamp(factor, minScale, maxScale);
    if (sizeAgreed) {
        scaledSizePending = true;
    } else {
        rect = sizeAt(hostScale);  // what the host reads first is the scaled size
    }
    updateScale();
    requestScaledSize();
    return true;
}

// Until the host answers with setSize the view keeps the size it has and draws at the scale
// that fills it: a host that never answers still sees the whole editor, hit where it is
// drawn. size() meanwhile answers the agreed size, as hosts compare it with the request
// (the SDK's editorhost resizes nothing when they are equal).
void Editor::requestScaledSize() {
    if (!scaledSizePending || !window || frame == nullptr || !frame->canRequestSize()) return;
    scaledSizePending = false;  // whatever the host answers now stands
    const EditorSize wanted = sizeAt(hostScale);
    if (!sameSize(wanted, rect)) frame->requestSize(wanted.width, wanted.height);
}

void Editor::updateScale() {
    if (sameSize(rect, sizeAt(hostScale))) {
        scale = hostScale;
        return;
    }
    const int width = rect.width;
    const int height = rect.height;
    if (width <= 0 || height <= 0) return;
    const double fit = std::min(static_cast<double>(width) / canvasWidth,
                                static_cast<double>(height) / canvasHeight);
    scale = std::clamp(fit, minScale, maxScale);
}

void Editor::showPage(int page) {
    if (page < 0 || page > 2) return;
    currentPage = page;
    model.showFinePage(page);
}

void Editor::poll() {
    bool changed = false;
    // The model may bring a page of its own (an LV2 plug-in keeps the one its last editor
    // showed, and says so after this one opened).
    if (const int page = model.finePage(); page != currentPage && page >= 0 && page <= 2) {
        currentPage = page;
        hoverIndex = -1;
        changed = true;
    }
    for (unsigned i = 0; i < paramCount; ++i) {
        const double v = model.value(i);
        if (!(v == lastValues[i])) {  // NaN on either side counts as a change
            lastValues[i] = v;
            changed = true;
        }
    }
    std::string title = presetTitle(model);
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
