/*
 * Loads the plug-in module once per test suite, and builds a processor, its host controller and,
 * on request, an editor view for each test. Each part depends on the one before it, so teardown
 * runs in the reverse order. The module's counters tie the tests together: they are read before a
 * view opens and again after it has closed, to find anything left alive, and the wait for a paint
 * watches them too. Waiting works by running the view's message loop in short turns, so a view
 * must be open by then.
 */
#include "EditorHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace tarrabel::test {
namespace {

// Wine's Z: drive is the Unix root; natively a path stays as it is.
std::filesystem::path forWine(const std::string& unixPath) {
#ifdef _WIN32
    std::string path = unixPath;
    // An absolute path such as /tmp/a becomes Z:\tmp\a; a relative one only has its separators
    // changed.
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return std::filesystem::path(path);
#else
    return std::filesystem::path(unixPath);
#endif
}

}  // namespace

std::shared_ptr<Module> EditorHost::module;
IEditorCounters* EditorHost::counters = nullptr;

std::ostream& operator<<(std::ostream& out, const LiveState& state) {
    return out << state.windows << " windows, " << state.timers << " timers, "
               << state.graphicsSessions << " graphics sessions";
}

void EditorHost::SetUpTestSuite() {
    std::string error;
    module = Module::load(forWine(TARRABEL_BUNDLE), error);
    ASSERT_NE(module, nullptr) << error;
}

void EditorHost::TearDownTestSuite() {
    // The counters belong to the module, so the pointer is dropped before the module is let go.
    counters = nullptr;
    module.reset();
}

void EditorHost::SetUp() {
    ASSERT_NE(module, nullptr);
    std::string error;
    processor = PluginInstance::create(module, error);
    ASSERT_NE(processor, nullptr) << error;
    ASSERT_TRUE(processor->setup(48000, 256, Steinberg::Vst::kSample32, error)) << error;
    host = HostController::create(module, *processor, error);
    ASSERT_NE(host, nullptr) << error;
    // Needed only for the first test of a suite; the later ones find the pointer already set.
    if (counters == nullptr) {
        // The counter object belongs to the module, not to the view that hands it out.
        Steinberg::IPlugView* probe = host->controller()->createView("editor");
        ASSERT_NE(probe, nullptr);
        void* object = nullptr;
        ASSERT_EQ(probe->queryInterface(IEditorCounters::iid, &object), Steinberg::kResultOk);
        counters = static_cast<IEditorCounters*>(object);
        probe->release();
    }
    before = live();
}

void EditorHost::TearDown() {
    view.reset();
    host.reset();
    processor.reset();
    // The pointer is still null when SetUp failed before fetching it, and then there is no earlier
    // count to compare with.
    if (counters != nullptr) {
        EXPECT_EQ(live(), before) << "left alive after the test";
    }
}

HostView* EditorHost::open(HostViewOptions options) {
    if (!host) return nullptr;
    // Overrides whatever the caller passed, so a resting pointer cannot hover over a control.
    options.pointerAway = true;
    std::string error;
    view = HostView::open(*host->controller(), options, error);
    EXPECT_NE(view, nullptr) << error;
    return view.get();
}

bool EditorHost::runUntil(const std::function<bool()>& done, int deadline) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running the loop. The deadline is checked only between turns of 20 ms, so the wait may
    // overrun it slightly.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        view->run(20);
    }
    return true;
}

bool EditorHost::runUntilPainted() {
    // Counting from here means that frames painted before the call do not satisfy the wait.
    const int start = counters->framesPainted();
    if (!runUntil([&] { return counters->framesPainted() != start; })) return false;
    view->run(100);
    return true;
}

LiveState EditorHost::live() const {
    return {counters->liveWindows(), counters->liveTimers(), counters->liveGraphicsSessions()};
}

std::filesystem::path screenshotFolder() {
    const char* configured = std::getenv("TARRABEL_SCREENSHOTS");
    // Run by hand, the pictures go where CTest puts them, never into the working folder.
    std::filesystem::path folder =
        forWine(configured != nullptr ? configured : TARRABEL_DEFAULT_SCREENSHOTS);
    // A failure to create the folder is not reported here; the path is returned all the same.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    // Each byte is compared by itself, so a difference in one channel cannot carry into another.
    // With a tolerance of 6, 0x26 passes against 0x20 and 0x27 does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "0x%08X instead of 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tarrabel::test
