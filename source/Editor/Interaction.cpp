// Mouse input: click dispatch over the fixed areas and the control rows, knob drags with
// the fine mode, hover tracking, the wheel, double-click reset, TRIGGER and the choice
// menus. Every change is a complete edit gesture at the model; a drag's beginEdit is
// matched by exactly one endEdit.
#include <cmath>
#include <utility>

#include "Editor/Editor.h"

namespace tarrabel {
namespace {

// Normalized change per logical pixel of upward travel: a full sweep takes 250 pixels,
// 2000 with Shift.
constexpr double dragPerPixel = 0.004;
constexpr double fineDragPerPixel = 0.0005;
constexpr double wheelStep = 0.015;
constexpr double fineWheelStep = 0.001;
constexpr double wheelNotch = 120.0;
constexpr int choiceCommandBase = 200;

// What may be sent for `param`: not finite or below 0 → 0, above 1 → 1, and a stepped
// parameter's value on its nearest step (halves away from zero).
double sendable(unsigned param, double value) {
    value = clampUnit(value);
    const int steps = specs[param].stepCount;
    if (steps != 0) value = std::round(value * steps) / steps;
    return value;
}

// Device to logical coordinates, as float like the layout.
float logical(int device, double scale) {
    return static_cast<float>(static_cast<float>(device) / scale);
}

}  // namespace

int Editor::hit(int x, int y) const {
    const float px = logical(x, scale);
    const float py = logical(y, scale);
    for (unsigned i = 0; i < controlCount; ++i) {
        if (visibleOn(controls[i], currentPage) && inHitBox(controls[i], px, py)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Editor::single(unsigned param, double value) {
    model.beginEdit(param);
    model.performEdit(param, sendable(param, value));
    invalidate();
    model.endEdit(param);
}

void Editor::onMouseDown(int x, int y) {
    // A press without the release of the last one: that drag is over.
    if (dragIndex >= 0) onMouseUp();

    const float px = logical(x, scale);
    const float py = logical(y, scale);
    const ClickArea area = clickAreaAt(px, py);
    switch (area) {
        case ClickArea::previousPreset:
            stepPreset(-1);
            invalidate();
            return;
        case ClickArea::nextPreset:
            stepPreset(+1);
            invalidate();
            return;
        case ClickArea::presetMenu:
            presetMenu();
            invalidate();
            return;
        case ClickArea::save:
            fileDialog(true);
            return;
        case ClickArea::load:
            fileDialog(false);
            return;
        case ClickArea::folder:
            openPresetFolder();
            return;
        case ClickArea::tab0:
        case ClickArea::tab1:
        case ClickArea::tab2:
            showPage(static_cast<int>(area) - static_cast<int>(ClickArea::tab0));
            hoverIndex = -1;
            invalidate();
            return;
        case ClickArea::trigger: {
            model.audition();
            invalidate();
            return;
        }
        case ClickArea::none:
            break;
    }

    const int i = hit(x, y);
    if (i < 0) return;
    const Control& row = controls[static_cast<unsigned>(i)];
    if (row.choice) {
        choiceMenu(row);
        return;
    }
    dragIndex = i;
    dragStartY = y;
    dragStartValue = model.value(row.param);
    model.beginEdit(row.param);
    if (window) window->captureMouse();
}

void Editor::onMouseMove(int x, int y, bool shift) {
    if (dragIndex >= 0) {
        // Always measured from the drag's start, so Shift rescales the whole travel.
        const unsigned param = controls[static_cast<unsigned>(dragIndex)].param;
        const double perPixel = shift ? fineDragPerPixel : dragPerPixel;
        const double travel = static_cast<double>(dragStartY) - static_cast<double>(y);
        const double value = sendable(param, dragStartValue + travel * perPixel / scale);
        model.performEdit(param, value);
        invalidate();
        return;
    }
    const int row = hit(x, y);
    const int element = presetHoverAt(logical(x, scale), logical(y, scale));
    if (row != hoverIndex || element != presetHover) {
        hoverIndex = row;
        presetHover = element;
        invalidate();
    }
    if (window) window->trackMouseLeave();
}

void Editor::onMouseUp() {
    if (dragIndex < 0) return;
    model.endEdit(controls[static_cast<unsigned>(dragIndex)].param);
    dragIndex = -1;  // first: releasing the capture reports its loss at once on some platforms
    if (window) window->releaseMouse();
}

void Editor::onCaptureLost() {
    if (dragIndex < 0) return;
    model.endEdit(controls[static_cast<unsigned>(dragIndex)].param);
    dragIndex = -1;
}

void Editor::onDoubleClick(int x, int y) {
    // Only the controls reset on a double click. Over a button, an arrow, a tab or TRIGGER
    // the second press of a quick pair is one more click: fast clicking counts every press.
    if (clickAreaAt(logical(x, scale), logical(y, scale)) != ClickArea::none) {
        onMouseDown(x, y);
        return;
    }
    const int i = hit(x, y);
    if (i < 0) return;
    onMouseUp();
    const unsigned param = controls[static_cast<unsigned>(i)].param;
    single(param, normalized(param, specs[param].defaultValue));
}

void Editor::onWheel(int x, int y, int delta, bool shift) {
    const int i = hit(x, y);
    if (i < 0) return;
    const unsigned param = controls[static_cast<unsigned>(i)].param;
    const int steps = specs[param].stepCount;
    const double step = steps > 0 ? 1.0 / steps : shift ? fineWheelStep : wheelStep;
    single(param, model.value(param) + (delta / wheelNotch) * step);
}

void Editor::onMouseLeave() {
    if (dragIndex >= 0) return;
    hoverIndex = -1;
    presetHover = 0;
    invalidate();
}

void Editor::choiceMenu(const Control& row) {
    if (!desktop) return;
    const unsigned param = row.param;
    const int steps = specs[param].stepCount;
    const int current = static_cast<int>(plain(param, model.value(param)));
    Menu menu;
    for (int i = 0; i <= steps; ++i) {
        MenuItem item;
        item.text = display(param, normalized(param, i));
        item.command = choiceCommandBase + i;
        item.checked = i == current;
        menu.items.push_back(std::move(item));
    }
    // Below the box's lower left corner.
    const int x = static_cast<int>(std::trunc(row.x * scale));
    const int y = static_cast<int>(std::trunc((row.y + row.height) * scale));
    desktop->showMenu(menu, x, y, [this, param, steps](int command) {
        if (command < choiceCommandBase || command > choiceCommandBase + steps) return;
        single(param, normalized(param, command - choiceCommandBase));
    });
}

}  // namespace tarrabel
