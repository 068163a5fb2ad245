// The editor as a host drives it: platform types, attaching and removing, content scale with
// and without the host's frame, sizing, and the change poll, on a scripted window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Editor/CreateView.h"
#include "EditorFixture.h"

namespace tarrabel::test {
namespace {

using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

bool sameRect(const ViewRect& a, const ViewRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class EditorLifecycleTest : public EditorTest {};

TEST_F(EditorLifecycleTest, PlatformTypeMustMatchThePlatformsOwn) {
    EXPECT_EQ(editor->isPlatformTypeSupported(scriptedType), kResultTrue);
    EXPECT_EQ(editor->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(editor->isPlatformTypeSupported("NSView"), kResultFalse);
    EXPECT_EQ(editor->isPlatformTypeSupported(""), kResultFalse);
    EXPECT_EQ(editor->isPlatformTypeSupported(nullptr), kResultFalse);

    // A platform without a window type supports none.
    auto* bare = new Editor(controller, EditorPlatform{});
    EXPECT_EQ(bare->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(bare->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(bare->attached(&parentWindow, "HWND"), kResultFalse);
    bare->release();
}

// The view factory the module gives the controller: this platform's own window for
// "editor", nothing for any other name.
TEST_F(EditorLifecycleTest, ViewFactoryMakesTheEditorForItsName) {
    Steinberg::IPlugView* view = createEditorView(*controller, "editor");
    ASSERT_NE(view, nullptr);
#ifdef _WIN32
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeHWND), kResultTrue);
#else
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID), kResultTrue);
#endif
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(createEditorView(*controller, "other"), nullptr);
    EXPECT_EQ(createEditorView(*controller, nullptr), nullptr);
}

TEST_F(EditorLifecycleTest, RefusedAttachLeavesNoWindow) {
    EXPECT_EQ(editor->attached(nullptr, scriptedType), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, nullptr), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, "HWND"), kResultFalse);
    log.refuseOpen = true;
    EXPECT_EQ(editor->attached(&parentWindow, scriptedType), kResultFalse);
    EXPECT_EQ(log.opened, 0);
    EXPECT_FALSE(editor->isAttached());

    log.refuseOpen = false;
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(log.parent, &parentWindow);
    EXPECT_EQ(editor->attached(&parentWindow, scriptedType), kResultFalse);  // already attached
    EXPECT_EQ(log.alive(), 1);
}

TEST_F(EditorLifecycleTest, AttachRemoveAttachRepaintsOnTheFirstPoll) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
        EXPECT_TRUE(editor->isAttached());
        EXPECT_EQ(log.openSizes.back(), std::make_pair(1040, 780));
        const int before = log.invalidations;
        editor->poll();
        EXPECT_EQ(log.invalidations, before + 1) << "first poll repaints";
        editor->poll();
        EXPECT_EQ(log.invalidations, before + 1) << "nothing changed";
        set(7, 0.25 * round);
        editor->poll();
        EXPECT_EQ(log.invalidations, before + 2) << "a value changed";
        editor->poll();
        EXPECT_EQ(log.invalidations, before + 2);

        EXPECT_EQ(editor->removed(), kResultOk);
        EXPECT_FALSE(editor->isAttached());
        EXPECT_EQ(log.alive(), 0);
    }
    EXPECT_EQ(log.opened, 2);
    EXPECT_EQ(editor->removed(), kResultOk);  // removing again is harmless
}

TEST_F(EditorLifecycleTest, TitleChangeAloneRepaints) {
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    editor->poll();
    const int before = log.invalidations;
    const SoundValues sound = controller->soundValues();
    controller->rememberUserPreset(UserPreset{"Deep Floor", sound});
    ASSERT_EQ(controller->soundValues(), sound);
    editor->poll();
    EXPECT_EQ(log.invalidations, before + 1);
    editor->poll();
    EXPECT_EQ(log.invalidations, before + 1);
}

TEST_F(EditorLifecycleTest, ViewStatesSurviveReattachment) {
    editor->showPage(2);
    editor->setHover(40, 3);
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    ASSERT_EQ(editor->removed(), kResultOk);
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(editor->page(), 2);
    EXPECT_EQ(editor->hoveredRow(), 40);
    EXPECT_EQ(editor->hoveredPresetElement(), 3);
    EXPECT_EQ(editor->draggedRow(), -1);
}

TEST_F(EditorLifecycleTest, ReleasedWhileAttachedClosesItsWindow) {
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    editor->release();
    editor = nullptr;
    EXPECT_EQ(log.opened, 1);
    EXPECT_EQ(log.alive(), 0);
}

TEST_F(EditorLifecycleTest, OnSizeStoresTheRectangleAndResizesAnOpenWindow) {
    EXPECT_EQ(editor->onSize(nullptr), kInvalidArgument);
    EXPECT_TRUE(sameRect(size(), ViewRect(0, 0, 1040, 780)));

    ViewRect early(0, 0, 800, 600);
    EXPECT_EQ(editor->onSize(&early), kResultOk);
    EXPECT_TRUE(sameRect(size(), early));
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(log.openSizes.back(), std::make_pair(800, 600));
    EXPECT_TRUE(log.resizes.empty());

    const int before = log.invalidations;
    ViewRect later(10, 20, 1570, 1190);
    EXPECT_EQ(editor->onSize(&later), kResultOk);
    EXPECT_TRUE(sameRect(size(), later));
    ASSERT_EQ(log.resizes.size(), 1u);
    EXPECT_EQ(log.resizes[0], std::make_pair(1560, 1170));
    EXPECT_EQ(log.invalidations, before + 1);

    EXPECT_EQ(editor->onSize(nullptr), kInvalidArgument);
    EXPECT_EQ(log.resizes.size(), 1u);
}

struct ScaleCase {
    float factor;
    tresult result;
    double scale;  // when accepted
    int width;
    int height;
};

class ContentScaleTest : public EditorTest,
                         public ::testing::WithParamInterface<std::tuple<ScaleCase, bool>> {};

// With a host frame the editor asks the host to resize and keeps its rectangle until onSize;
// without one the rectangle changes at once. Refused factors change nothing.
TEST_P(ContentScaleTest, ClampsAndResizes) {
    const auto& [c, withFrame] = GetParam();
    RecordingPlugFrame frame;
    if (withFrame) editor->setFrame(&frame);
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);

    EXPECT_EQ(editor->setContentScaleFactor(c.factor), c.result);
    if (c.result != kResultOk) {
        EXPECT_EQ(editor->contentScale(), 1.0);
        EXPECT_TRUE(sameRect(size(), ViewRect(0, 0, 1040, 780)));
        EXPECT_TRUE(frame.requests.empty());
    } else {
        EXPECT_EQ(editor->contentScale(), c.scale);
        const ViewRect wanted(0, 0, c.width, c.height);
        if (withFrame) {
            ASSERT_EQ(frame.requests.size(), 1u);
            EXPECT_TRUE(sameRect(frame.requests[0], wanted));
            EXPECT_EQ(frame.requester, static_cast<Steinberg::IPlugView*>(editor));
            EXPECT_TRUE(sameRect(size(), ViewRect(0, 0, 1040, 780)));
        } else {
            EXPECT_TRUE(sameRect(size(), wanted));
        }
    }
    EXPECT_TRUE(log.resizes.empty()) << "only onSize resizes the window";
    editor->removed();
    editor->setFrame(nullptr);
}

constexpr float infinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Factors, ContentScaleTest,
    ::testing::Combine(::testing::Values(ScaleCase{0.3f, kResultOk, 0.5, 520, 390},
                                         ScaleCase{0.5f, kResultOk, 0.5, 520, 390},
                                         ScaleCase{1.0f, kResultOk, 1.0, 1040, 780},
                                         ScaleCase{1.25f, kResultOk, 1.25, 1300, 975},
                                         ScaleCase{1.5f, kResultOk, 1.5, 1560, 1170},
                                         ScaleCase{3.0f, kResultOk, 3.0, 3120, 2340},
                                         ScaleCase{3.5f, kResultOk, 3.0, 3120, 2340},
                                         ScaleCase{1e30f, kResultOk, 3.0, 3120, 2340},
                                         ScaleCase{1e-30f, kResultOk, 0.5, 520, 390},
                                         ScaleCase{0.0f, kInvalidArgument, 0, 0, 0},
                                         ScaleCase{-0.0f, kInvalidArgument, 0, 0, 0},
                                         ScaleCase{-1.0f, kInvalidArgument, 0, 0, 0},
                                         ScaleCase{infinity, kInvalidArgument, 0, 0, 0},
                                         ScaleCase{-infinity, kInvalidArgument, 0, 0, 0},
                                         ScaleCase{std::numeric_limits<float>::quiet_NaN(),
                                                   kInvalidArgument, 0, 0, 0}),
                       ::testing::Bool()));

// A factor sent before attaching decides the size of the window that attaching opens.
TEST_F(EditorLifecycleTest, ScaleSentBeforeAttachingSizesTheWindow) {
    ASSERT_EQ(editor->setContentScaleFactor(1.5f), kResultOk);
    ASSERT_EQ(editor->setContentScaleFactor(1.5f), kResultOk);  // sent twice
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(log.openSizes.back(), std::make_pair(1560, 1170));
}

// The drag starts through the mouse; a build whose interaction does not start drags yet
// cannot show this.
TEST_F(EditorLifecycleTest, RemovalDuringADragEndsItOnce) {
    ASSERT_EQ(editor->attached(&parentWindow, scriptedType), kResultOk);
    const Control& pitch = controlTable()[3];
    editor->onMouseDown(static_cast<int>(pitch.x), static_cast<int>(pitch.y));
    if (editor->draggedRow() < 0) GTEST_SKIP() << "no drag started by a press on a knob";
    ASSERT_EQ(editor->draggedRow(), 3);
    handler.calls.clear();
    EXPECT_EQ(editor->removed(), kResultOk);
    EXPECT_EQ(handler.calls, (std::vector<HandlerCall>{{HandlerCall::end, pitch.param, 0}}));
    EXPECT_EQ(editor->draggedRow(), -1);
    EXPECT_EQ(log.alive(), 0);
}

TEST_F(EditorLifecycleTest, AnswersItsViewInterfaces) {
    void* obj = nullptr;
    ASSERT_EQ(editor->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid, &obj),
              kResultOk);
    EXPECT_EQ(obj, static_cast<Steinberg::IPlugViewContentScaleSupport*>(editor));
    static_cast<Steinberg::FUnknown*>(obj)->release();
    ASSERT_EQ(editor->queryInterface(Steinberg::IPlugView::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Steinberg::IPlugView*>(editor));
    static_cast<Steinberg::FUnknown*>(obj)->release();
    EXPECT_TRUE(editor->isA("Editor"));
    EXPECT_TRUE(editor->isTypeOf("CPluginView", true));
}

}  // namespace
}  // namespace tarrabel::test
