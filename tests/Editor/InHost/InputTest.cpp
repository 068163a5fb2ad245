// Real Win32 input, posted to the editor's window as the system would send it, reaches the
// editor's gestures: signed client points (a drag may leave the window), the wheel's screen
// point and Shift flag, the double click of the window class.
#include <string>
#include <vector>

#include "EditorHost.h"
#include "Plugin/Core/Parameters.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class WindowInput : public OpenEditorHost {
protected:
    // The handler calls for `param`, in order, as kinds.
    std::vector<HandlerCall::Kind> gesture(unsigned param) const {
        std::vector<HandlerCall::Kind> kinds;
        for (const HandlerCall& call : host->calls()) {
            if (call.id == param) kinds.push_back(call.kind);
        }
        return kinds;
    }
};

TEST_F(WindowInput, DragAboveTheWindowPinsTheKnobAtItsTop) {
    const unsigned pitch = 2;  // Kick A PITCH, centre 89, 237
    const double start = value(pitch);
    ASSERT_LT(start, 0.55);
    view->mouseDown(89, 237);
    view->mouseMove(89, 137);  // 100 pixels up: +0.4
    view->run(100);
    EXPECT_NEAR(value(pitch), start + 0.4, 1e-9);
    view->mouseMove(89, -40);  // above the window: a negative client y
    view->run(100);
    EXPECT_EQ(value(pitch), 1.0);
    view->mouseUp(89, -40);
    view->run(100);
    const std::vector<HandlerCall::Kind> calls = gesture(pitch);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), HandlerCall::beginEdit);
    EXPECT_EQ(calls.back(), HandlerCall::endEdit);
}

TEST_F(WindowInput, WheelStepsTheKnobUnderItsScreenPoint) {
    // Kick A SWEEP, centre 207.7, 237: its hit box ends at 248.7, 290, so the screen point
    // taken for a client one misses it.
    const unsigned sweep = 3;
    const double start = value(sweep);
    view->wheel(246, 288, 120, false);
    view->run(100);
    EXPECT_NEAR(value(sweep), start + 0.015, 1e-9);
    view->wheel(246, 288, -240, true);
    view->run(100);
    EXPECT_NEAR(value(sweep), start + 0.015 - 0.002, 1e-9);
}

TEST_F(WindowInput, DoubleClickResetsTheKnobToItsDefault) {
    const unsigned ampDecay = 7;  // Kick A AMP DECAY, centre 445.1, 237
    view->wheel(445, 237, 360, false);
    view->run(100);
    ASSERT_NE(value(ampDecay), normalized(ampDecay, specs[ampDecay].defaultValue));
    view->click(445, 237);
    view->doubleClick(445, 237);
    view->run(100);
    EXPECT_NEAR(value(ampDecay), 0.563564626873948, 1e-12);
}

}  // namespace
}  // namespace tarrabel::test
