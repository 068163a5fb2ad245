// Hosts do odd things with views; the editor survives each with its real window, leaks no
// window, timer or graphics session (the module's own counters say what is alive) and keeps the
// host's window and its own at the size the scale asks for.
#include <string>
#include <vector>

#include "EditorHost.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

using OddHosts = EditorHost;

// The view is created but neither attached nor told a scale, so each test makes those calls
// itself, in the order it is about.
HostViewOptions detached() {
    HostViewOptions options;
    options.sendScale = false;
    options.attach = false;
    return options;
}

// Checks the host's window and the editor's own window separately, since one could be resized
// while the other keeps its old size.
void expectSizes(HostView& view, int width, int height) {
    EXPECT_EQ(view.windowSize().getWidth(), width);
    EXPECT_EQ(view.windowSize().getHeight(), height);
    EXPECT_EQ(view.viewWindowSize().getWidth(), width);
    EXPECT_EQ(view.viewWindowSize().getHeight(), height);
}

TEST_F(OddHosts, ViewCreatedAndReleasedWithoutEverBeingAttached) {
    ASSERT_NE(open(detached()), nullptr);
    // An unattached view already holds its graphics sessions, but no window and no timer yet.
    EXPECT_EQ(live(), (LiveState{before.windows, before.timers,
                                 before.graphicsSessions + graphicsPerView}));
    EXPECT_EQ(view->viewWindowSize().getWidth(), 0);
    // A host that failed to open the view removes it all the same.
    EXPECT_EQ(view->view()->removed(), kResultOk);
    view.reset();
    EXPECT_EQ(live(), before);
}

TEST_F(OddHosts, AttachedAndRemovedAHundredTimes) {
    ASSERT_NE(open(detached()), nullptr);
    // Attaching adds one window and one timer. The graphics sessions belong to the view, so their
    // count is the same in both states and drops only when the view is released.
    const LiveState open{before.windows + 1, before.timers + 1,
                         before.graphicsSessions + graphicsPerView};
    const LiveState closed{before.windows, before.timers,
                           before.graphicsSessions + graphicsPerView};
    for (int i = 0; i < 100; ++i) {
        std::string error;
        ASSERT_TRUE(view->attach(error)) << error << " (attach " << i << ")";
        ASSERT_EQ(live(), open) << "attach " << i;
        // Waits for a frame only on rounds 0, 20, 40, 60 and 80; the other rounds remove the view
        // without waiting for a paint.
        if (i % 20 == 0) {
            EXPECT_TRUE(runUntilPainted()) << "attach " << i;
            EXPECT_EQ(view->viewWindowClass(), "TarrabelEditorV1");
            expectSizes(*view, 1040, 780);
        }
        view->remove();
        ASSERT_EQ(live(), closed) << "remove " << i;
    }
}

TEST_F(OddHosts, ContentScaleNeverSentSentBeforeAttachingOrSentTwice) {
    struct Case {
        const char* what;
        std::vector<float> beforeAttaching;
        std::vector<float> whileAttached;
        int width;
        int height;
    };
    // Sizes are 1040 x 780 times the factor in force. The last one sent wins (1.25 gives 1300 x
    // 975), 0.3 is raised to 0.5 and 3.5 lowered to 3, while zero and negative factors leave the
    // scale at 1.
    const Case cases[] = {
        {"never sent", {}, {}, 1040, 780},
        {"sent before attaching", {1.5f}, {}, 1560, 1170},
        {"sent twice before attaching", {2.0f, 1.25f}, {}, 1300, 975},
        {"sent again while attached", {1.0f}, {2.0f}, 2080, 1560},
        {"below the range", {0.3f}, {}, 520, 390},
        {"above the range", {3.5f}, {}, 3120, 2340},
        {"refused", {0.0f}, {-1.0f}, 1040, 780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(open(detached()), nullptr);
        for (float factor : c.beforeAttaching) view->setContentScale(factor);
        std::string error;
        ASSERT_TRUE(view->attach(error)) << error;
        for (float factor : c.whileAttached) view->setContentScale(factor);
        EXPECT_TRUE(runUntilPainted());
        expectSizes(*view, c.width, c.height);
        // Releasing the view here gives the next case a fresh one without a scale, and lets the
        // counters be compared with their starting values.
        view.reset();
        EXPECT_EQ(live(), before);
    }
}

TEST_F(OddHosts, OnSizeBeforeAttachingSizesTheWindowThatFollows) {
    ASSERT_NE(open(detached()), nullptr);
    // 800 x 600 has the same 4:3 shape as 1040 x 780.
    ViewRect size(0, 0, 800, 600);
    EXPECT_EQ(view->view()->onSize(&size), kResultOk);
    std::string error;
    ASSERT_TRUE(view->attach(error)) << error;
    EXPECT_TRUE(runUntilPainted());
    expectSizes(*view, 800, 600);
}

TEST_F(OddHosts, ViewReleasedWhileStillAttached) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(runUntilPainted());
    // There is no remove() first, so the release alone must take down window, timer and graphics
    // sessions. The run afterwards lets messages still queued arrive with the view gone.
    view->releaseView();
    EXPECT_EQ(live(), before);
    view->run(100);
}

TEST_F(OddHosts, HostWindowDestroyedBeforeTheViewIsRemoved) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(runUntilPainted());
    view->destroyWindow();
    // Destroying the parent destroys the child window too, and the timer must go with it. The
    // graphics sessions stay, as the view is still alive, and remove() must then cope with a
    // window that no longer exists.
    EXPECT_EQ(live(), (LiveState{before.windows, before.timers,
                                 before.graphicsSessions + graphicsPerView}));
    view->remove();
    view->run(100);
}

}  // namespace
}  // namespace tarrabel::test
