// Shared fixture of the editor window tests: the built module loaded once through the
// project's host, a processor and its controller set up as a DAW sets them up, the editor
// opened in the host's window, the module's editor counters, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "HostController.h"
#include "HostView.h"
#include "Module.h"
#include "PluginInstance.h"
#include "Vst3/EditorCounters.h"

namespace tarrabel::test {

// What the module's editors hold alive at one moment.
struct LiveState {
    int windows = 0;
    int timers = 0;
    int graphicsSessions = 0;
    bool operator==(const LiveState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LiveState& state);

// Graphics sessions a view holds while it exists: GDI+ on Windows; cairo and Pango on
// Linux need none.
#ifdef _WIN32
inline constexpr int graphicsPerView = 1;
#else
inline constexpr int graphicsPerView = 0;
#endif

class EditorHost : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens the editor, the pointer away from it; null after a test failure.
    HostView* open(HostViewOptions options = {});
    // Runs the message loop until `done` holds, at most `deadline` milliseconds: generous,
    // so that only a fault makes it run out, never a slow or loaded machine. False when
    // `done` never held.
    bool runUntil(const std::function<bool()>& done, int deadline = generousDeadline);
    static constexpr int generousDeadline = 30000;
    // Runs the message loop until the editor has painted one more frame, and a little
    // longer; false when no frame came.
    bool runUntilPainted();
    LiveState live() const;
    // The counters of the module, read through a view once.
    static IEditorCounters* counters;

    static std::shared_ptr<Module> module;
    std::unique_ptr<PluginInstance> processor;
    std::unique_ptr<HostController> host;
    std::unique_ptr<HostView> view;
    LiveState before;  // at the start of the test, before any view
};

// The editor open and painted, the handler's calls so far cleared: where input tests start.
class OpenEditorHost : public EditorHost {
protected:
    void SetUp() override {
        EditorHost::SetUp();
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(runUntilPainted());
        view->run(200);
        host->clearCalls();
    }

    double value(unsigned param) const { return host->controller()->getParamNormalized(param); }
};

// The folder the screenshots go to, created: TARRABEL_SCREENSHOTS, else the out/screenshots/
// folder of the source tree (out/screenshots/linux/ natively); spelt for Wine.
std::filesystem::path screenshotFolder();

// Whether every channel of `actual` is within `tolerance` of `expected` (0xAARRGGBB).
::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected,
                                      int tolerance = 6);

}  // namespace tarrabel::test
