// The editor of the built module in the project's host, driven with real X input (XTEST)
// under a private X server: knob drags with and without Shift, the wheel, the double click
// reset, a choice menu's item, the preset menu's factory submenu, clicks beside an open
// menu, and a drag whose pointer grab is lost. The edit gestures are checked where a DAW
// sees them, at the host's component handler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "EditorInHost.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

TEST_F(EditorInHost, KnobDragsWithAndWithoutShift) {
    struct Case {
        float scale;
        bool shift;
        double perHundred;  // change for 100 logical pixels upward
    };
    for (const Case& c : {Case{1.0f, false, 0.4}, Case{1.0f, true, 0.05}, Case{2.0f, false, 0.4}}) {
        SCOPED_TRACE(std::to_string(c.scale) + (c.shift ? " shift" : ""));
        open(c.scale);
        controller->controller()->setParamNormalized(2, 0.2);
        view->run(80);
        controller->clearCalls();
        // Kick A's PITCH knob, row 3 at (89, 237), dragged up by 100 logical pixels.
        input->drag(at(89), at(237), at(89), at(137), c.shift);
        EXPECT_NEAR(oneGesture(2), 0.2 + c.perHundred, 1e-9);
        EXPECT_NEAR(value(2), 0.2 + c.perHundred, 1e-9);
    }
}

TEST_F(EditorInHost, DragsPinAtTheEndsAndSteppedKnobsMoveInSteps) {
    open();
    // BITS (parameter 38, 12 steps) on the master page: every value a multiple of 1/12.
    input->click(at(857), at(547));
    controller->clearCalls();
    input->drag(at(301), at(647), at(301), at(600));
    for (const HandlerCall& call : controller->calls()) {
        if (call.kind != HandlerCall::performEdit) continue;
        EXPECT_NEAR(call.value * 12, std::round(call.value * 12), 1e-9);
    }
    EXPECT_NE(controller->calls().size(), 0u);
    controller->clearCalls();
    view->run(450);  // a press on the same spot sooner would be the second of a double click
    // Far past the top: pinned at 1.
    input->drag(at(301), at(647), at(301), 0);
    EXPECT_DOUBLE_EQ(oneGesture(38), 1.0);
}

TEST_F(EditorInHost, WheelNotchesAndTheDoubleClickReset) {
    open();
    controller->controller()->setParamNormalized(2, 0.5);
    view->run(80);
    controller->clearCalls();
    input->wheel(at(89), at(237), 1);
    EXPECT_NEAR(oneGesture(2), 0.515, 1e-12);
    controller->clearCalls();
    input->key(shiftKey, true);
    input->wheel(at(89), at(237), -1);
    input->key(shiftKey, false);
    EXPECT_NEAR(oneGesture(2), 0.514, 1e-12);

    // "AMP DECAY" of Kick A: the first click's drag comes and goes, then the reset.
    controller->clearCalls();
    input->doubleClick(at(445.1f), at(237));
    const auto& calls = controller->calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[calls.size() - 3].kind, HandlerCall::beginEdit);
    EXPECT_EQ(calls[calls.size() - 2].kind, HandlerCall::performEdit);
    EXPECT_NEAR(calls[calls.size() - 2].value, 0.563564626873948, 1e-12);
    EXPECT_EQ(calls.back().kind, HandlerCall::endEdit);
    EXPECT_EQ(count(HandlerCall::beginEdit), count(HandlerCall::endEdit));
}

TEST_F(EditorInHost, AChoiceMenusItemIsOneGesture) {
    open(1.5f);
    // Kick A's WAVE box: x 42..188, y 146..174; its menu opens at the box's lower left.
    input->click(at(100), at(160));
    std::vector<WindowState> open = menusWhen(1);
    ASSERT_EQ(open.size(), 1u);
    int left = 0;
    int top = 0;
    view->origin(left, top);
    EXPECT_EQ(open[0].x, left + at(42));
    EXPECT_EQ(open[0].y, top + static_cast<int>(std::trunc(174 * 1.5)));
    EXPECT_TRUE(controller->calls().empty());
    const auto [squareX, squareY] = rowOf(open[0], 2);  // SINE, TRIANGLE, SQUARE, SAW
    input->clickRoot(squareX, squareY);
    EXPECT_TRUE(menusWhen(0).empty());
    EXPECT_NEAR(oneGesture(14), 2.0 / 3.0, 1e-12);
}

TEST_F(EditorInHost, ClicksBesideAnOpenMenuOnlyCloseIt) {
    open();
    input->click(at(100), at(160));
    ASSERT_EQ(menusWhen(1).size(), 1u);
    input->click(at(700), at(237));  // Kick B's PITCH knob
    EXPECT_TRUE(menusWhen(0).empty());
    EXPECT_TRUE(controller->calls().empty());
    input->tap(0xFF1B);  // nothing open: Escape does nothing
    input->drag(at(596), at(237), at(596), at(227));
    EXPECT_GE(oneGesture(20), 0.0);
}

TEST_F(EditorInHost, ThePresetMenusFactorySubmenuLoadsAPreset) {
    open();
    input->click(at(600), at(47));  // the preset box, left of the arrows
    std::vector<WindowState> open = menusWhen(1);
    ASSERT_EQ(open.size(), 1u);
    int left = 0;
    int top = 0;
    view->origin(left, top);
    EXPECT_EQ(open[0].x, left + 478);
    EXPECT_EQ(open[0].y, top + 72);
    const auto [factoryX, factoryY] = rowOf(open[0], 0);
    input->moveRoot(factoryX, factoryY);
    open = menusWhen(2);
    ASSERT_EQ(open.size(), 2u);
    const auto [presetX, presetY] = rowOf(open[1], 7);
    input->moveRoot(presetX, presetY);
    input->clickRoot(presetX, presetY);
    view->run(100);
    EXPECT_TRUE(menusWhen(0).empty());
    EXPECT_EQ(controller->presetTitle(), presets()[7].name);
    EXPECT_GE(count(HandlerCall::startGroupEdit), 1);
}

TEST_F(EditorInHost, ALostPointerGrabEndsTheDragExactlyOnce) {
    open();
    input->move(at(89), at(237));
    input->press();
    input->move(at(89), at(220));
    ASSERT_EQ(count(HandlerCall::beginEdit), 1);
    // The host hides its window under the drag: the grab goes with the editor's visibility.
    xcb_unmap_window(view->connection(), view->window());
    xcb_flush(view->connection());
    EXPECT_TRUE(runUntil([&] { return count(HandlerCall::endEdit) == 1; }));
    EXPECT_EQ(count(HandlerCall::endEdit), 1);
    input->move(at(89), at(200));
    input->release();
    xcb_map_window(view->connection(), view->window());
    xcb_flush(view->connection());
    view->run(100);
    input->move(at(89), at(180));
    EXPECT_EQ(count(HandlerCall::beginEdit), 1);
    EXPECT_EQ(count(HandlerCall::endEdit), 1);
    EXPECT_EQ(controller->calls().back().kind, HandlerCall::endEdit);
}

TEST_F(EditorInHost, RemovingTheViewDuringADragEndsIt) {
    open();
    input->move(at(89), at(237));
    input->press();
    input->move(at(89), at(200));
    view.reset();
    EXPECT_EQ(count(HandlerCall::beginEdit), 1);
    EXPECT_EQ(count(HandlerCall::endEdit), 1);
    EXPECT_EQ(loop.timerCount(), 0);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    open();
    input->release();
}

}  // namespace
}  // namespace tarrabel::test
