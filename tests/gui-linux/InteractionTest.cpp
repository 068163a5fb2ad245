// The editor of the built module in the project's host, driven with real X input (XTEST)
// under a private X server: knob drags with and without Shift, the wheel, the double click
// reset, a choice menu's item, the preset menu's factory submenu, clicks beside an open
// menu, and a drag whose pointer grab is lost. The edit gestures are checked where a DAW
// sees them, at the host's component handler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Editor/Linux/MenuLayout.h"
#include "HostController.h"
#include "HostViewX11.h"
#include "Module.h"
#include "Plugin/FactoryPresets.h"
#include "Plugin/Parameters.h"
#include "PluginInstance.h"
#include "XTestInput.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class EditorInHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        module = Module::load(TARRABEL_BUNDLE, error);
        ASSERT_TRUE(module) << error;
    }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override {
        ASSERT_TRUE(module);
        std::string error;
        processor = PluginInstance::create(module, error);
        ASSERT_TRUE(processor) << error;
        controller = HostController::create(module, *processor, error);
        ASSERT_TRUE(controller) << error;
    }
    void TearDown() override {
        view.reset();
        controller.reset();
        processor.reset();
    }

    void open(float scale = 1.0f) {
        view.reset();
        HostViewOptions options;
        options.scale = scale;
        std::string error;
        view = HostViewX11::open(*controller->controller(), options, loop, error);
        ASSERT_TRUE(view) << error;
        this->scale = scale;
        input = std::make_unique<XTestInput>(*view);
        input->move(1, 1);  // the pointer starts on the editor, away from every control
        view->run(100);
        controller->clearCalls();
    }

    // A logical canvas point in device pixels.
    int at(float logical) const { return static_cast<int>(logical * scale); }

    double value(unsigned param) const {
        return controller->controller()->getParamNormalized(param);
    }

    // The calls are exactly one gesture of `param`: begin, at least one perform, end. The
    // last value performed.
    double oneGesture(unsigned param) {
        const auto& calls = controller->calls();
        EXPECT_GE(calls.size(), 3u);
        if (calls.size() < 3) return -1;
        EXPECT_EQ(calls.front().kind, HandlerCall::beginEdit);
        EXPECT_EQ(calls.front().id, param);
        EXPECT_EQ(calls.back().kind, HandlerCall::endEdit);
        EXPECT_EQ(calls.back().id, param);
        for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].kind, HandlerCall::performEdit) << i;
            EXPECT_EQ(calls[i].id, param) << i;
        }
        return calls[calls.size() - 2].value;
    }

    int count(HandlerCall::Kind kind) const {
        int n = 0;
        for (const HandlerCall& call : controller->calls()) n += call.kind == kind;
        return n;
    }

    // The editor's open pop-up menu levels on the screen, outermost first.
    std::vector<WindowState> menus() const {
        xcb_connection_t* x = view->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        std::vector<WindowState> open;
        for (xcb_window_t child : childrenOf(x, root)) {
            if (textProperty(x, child, "_NET_WM_NAME") != "Tarrabel menu") continue;
            const WindowState state = stateOf(x, child);
            if (state.viewable) open.push_back(state);
        }
        return open;
    }

    // The root point in row `row` of a menu level without separators above it.
    std::pair<int, int> rowOf(const WindowState& level, int row) const {
        const MenuMetrics metrics(scale);
        return {level.x + level.width / 2,
                level.y + metrics.padding + row * metrics.rowHeight + metrics.rowHeight / 2};
    }

    static std::shared_ptr<Module> module;
    std::unique_ptr<PluginInstance> processor;
    std::unique_ptr<HostController> controller;
    X11RunLoop loop;
    std::unique_ptr<HostViewX11> view;
    std::unique_ptr<XTestInput> input;
    float scale = 1.0f;
};

std::shared_ptr<Module> EditorInHost::module;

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
    std::vector<WindowState> open = menus();
    ASSERT_EQ(open.size(), 1u);
    int left = 0;
    int top = 0;
    view->origin(left, top);
    EXPECT_EQ(open[0].x, left + at(42));
    EXPECT_EQ(open[0].y, top + static_cast<int>(std::trunc(174 * 1.5)));
    EXPECT_TRUE(controller->calls().empty());
    const auto [squareX, squareY] = rowOf(open[0], 2);  // SINE, TRIANGLE, SQUARE, SAW
    input->clickRoot(squareX, squareY);
    EXPECT_TRUE(menus().empty());
    EXPECT_NEAR(oneGesture(14), 2.0 / 3.0, 1e-12);
}

TEST_F(EditorInHost, ClicksBesideAnOpenMenuOnlyCloseIt) {
    open();
    input->click(at(100), at(160));
    ASSERT_EQ(menus().size(), 1u);
    input->click(at(700), at(237));  // Kick B's PITCH knob
    EXPECT_TRUE(menus().empty());
    EXPECT_TRUE(controller->calls().empty());
    input->tap(0xFF1B);  // nothing open: Escape does nothing
    input->drag(at(596), at(237), at(596), at(227));
    EXPECT_GE(oneGesture(20), 0.0);
}

TEST_F(EditorInHost, ThePresetMenusFactorySubmenuLoadsAPreset) {
    open();
    input->click(at(600), at(47));  // the preset box, left of the arrows
    std::vector<WindowState> open = menus();
    ASSERT_EQ(open.size(), 1u);
    int left = 0;
    int top = 0;
    view->origin(left, top);
    EXPECT_EQ(open[0].x, left + 478);
    EXPECT_EQ(open[0].y, top + 72);
    const auto [factoryX, factoryY] = rowOf(open[0], 0);
    input->moveRoot(factoryX, factoryY);
    open = menus();
    ASSERT_EQ(open.size(), 2u);
    const auto [presetX, presetY] = rowOf(open[1], 7);
    input->moveRoot(presetX, presetY);
    input->clickRoot(presetX, presetY);
    view->run(100);
    EXPECT_TRUE(menus().empty());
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
    view->run(100);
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
