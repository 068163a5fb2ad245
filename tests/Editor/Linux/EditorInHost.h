// Shared fixture of the tests of the built module's editor in the project's host: the
// module loaded once, a processor and its controller set up as a DAW sets them up, the
// editor opened in the host's X11 window on the host's run loop, XTEST input, and the
// editor's pop-up menus found on the screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Editor/MenuLayout.h"
#include "HostController.h"
#include "HostViewX11.h"
#include "Module.h"
#include "PluginInstance.h"
#include "XTestInput.h"

namespace tarrabel::test {

// The desktop the editor's tests run on, for the whole test program: user data in a fresh
// folder (never the user's own presets), no session bus, and on PATH a zenity that answers
// what answer() says and an xdg-open that notes the folder it was asked to show.
class FakeDesktop {
public:
    FakeDesktop();
    ~FakeDesktop();
    // What the next file dialog answers: a path, or empty to cancel.
    void answer(const std::string& path) const;
    // The arguments of the last zenity and xdg-open runs, one a line.
    std::string zenityArguments() const;
    std::string shownFolder() const;
    std::filesystem::path presetFolder() const;

    std::filesystem::path root;
};

class EditorInHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop = std::make_unique<FakeDesktop>();
        std::string error;
        module = Module::load(TARRABEL_BUNDLE, error);
        ASSERT_TRUE(module) << error;
    }
    static void TearDownTestSuite() {
        module.reset();
        desktop.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(module);
        std::string error;
        processor = PluginInstance::create(module, error);
        ASSERT_TRUE(processor) << error;
        ASSERT_TRUE(processor->setup(48000.0, 512, Steinberg::Vst::kSample32, error)) << error;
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
    // Runs the loop until `done` holds, at most a generous 30 seconds: only a fault runs out
    // of it, never a slow machine. False when it never held.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            view->run(20);
        }
        return true;
    }

    // The menu levels open once there are `levels` of them (the server maps the editor's
    // windows in its own time), or as they are at the deadline.
    std::vector<WindowState> menusWhen(std::size_t levels) {
        runUntil([&] { return menus().size() == levels; });
        return menus();
    }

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

    static inline std::shared_ptr<Module> module;
    static inline std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<PluginInstance> processor;
    std::unique_ptr<HostController> controller;
    X11RunLoop loop;
    std::unique_ptr<HostViewX11> view;
    std::unique_ptr<XTestInput> input;
    float scale = 1.0f;
};

}  // namespace tarrabel::test
