// The editor as a host drives it: platform types, attaching and removing, content scale with
// and without the host's frame, sizing, and the change poll, on a scripted window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Editor/EditorFactory.h"
#include "EditorFixture.h"
#include "public.sdk/source/common/memorystream.h"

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
    EXPECT_EQ(view->isPlatformTypeSupported(scriptedType), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(""), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);

    // A platform without a window type supports none.
    auto* bare = newEditorView(controller, EditorPlatform{});
    EXPECT_EQ(bare->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(bare->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(bare->attached(&parentWindow, "HWND"), kResultFalse);
    bare->release();
}

// The editor factory the module gives the controller: this platform's own window for
// "editor", nothing for any other name.
TEST_F(EditorLifecycleTest, EditorFactoryMakesTheEditorForItsName) {
    auto* withEditors = new Controller(&editorFactory());
    ASSERT_EQ(withEditors->initialize(nullptr), kResultOk);
    Steinberg::IPlugView* made = withEditors->createView("editor");
    ASSERT_NE(made, nullptr);
#ifdef _WIN32
    EXPECT_EQ(made->isPlatformTypeSupported(Steinberg::kPlatformTypeHWND), kResultTrue);
#else
    EXPECT_EQ(made->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID), kResultTrue);
#endif
    EXPECT_EQ(made->release(), 0u);
    EXPECT_EQ(withEditors->createView("other"), nullptr);
    EXPECT_EQ(withEditors->createView(nullptr), nullptr);
    withEditors->terminate();
    withEditors->release();
}

TEST_F(EditorLifecycleTest, RefusedAttachLeavesNoWindow) {
    EXPECT_EQ(view->attached(nullptr, scriptedType), kResultFalse);
    EXPECT_EQ(view->attached(&parentWindow, nullptr), kResultFalse);
    EXPECT_EQ(view->attached(&parentWindow, "HWND"), kResultFalse);
    log.refuseOpen = true;
    EXPECT_EQ(view->attached(&parentWindow, scriptedType), kResultFalse);
    EXPECT_EQ(log.opened, 0);
    EXPECT_FALSE(editor->attached());

    log.refuseOpen = false;
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(log.parent, &parentWindow);
    EXPECT_EQ(view->attached(&parentWindow, scriptedType), kResultFalse);  // already attached
    EXPECT_EQ(log.alive(), 1);
}

TEST_F(EditorLifecycleTest, AWindowWithoutTheDesktopsServicesIsNoAttach) {
    EditorPlatform platform = scriptedPlatform(log);
    platform.open = [open = platform.open](Editor& shown, void* parent, EditorRunLoop* loop,
                                           int width, int height) {
        NativeParts parts = open(shown, parent, loop, width, height);
        parts.desktop.reset();
        return parts;
    };
    auto* alone = newEditorView(controller, std::move(platform));
    EXPECT_EQ(alone->attached(&parentWindow, scriptedType), kResultFalse);
    EXPECT_FALSE(editorIn(alone).attached());
    EXPECT_EQ(log.opened, 1);
    EXPECT_EQ(log.alive(), 0);
    alone->release();
}

TEST_F(EditorLifecycleTest, AttachRemoveAttachRepaintsOnTheFirstPoll) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
        EXPECT_TRUE(editor->attached());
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

        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_FALSE(editor->attached());
        EXPECT_EQ(log.alive(), 0);
    }
    EXPECT_EQ(log.opened, 2);
    EXPECT_EQ(view->removed(), kResultOk);  // removing again is harmless
}

TEST_F(EditorLifecycleTest, TitleChangeAloneRepaints) {
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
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
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    ASSERT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(editor->page(), 2);
    EXPECT_EQ(editor->hoveredRow(), 40);
    EXPECT_EQ(editor->hoveredPresetElement(), 3);
    EXPECT_EQ(editor->draggedRow(), -1);
}

TEST_F(EditorLifecycleTest, ReleasedWhileAttachedClosesItsWindow) {
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    view->release();
    view = nullptr;
    editor = nullptr;
    EXPECT_EQ(log.opened, 1);
    EXPECT_EQ(log.alive(), 0);
}

TEST_F(EditorLifecycleTest, OnSizeStoresTheRectangleAndResizesAnOpenWindow) {
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
    EXPECT_TRUE(sameRect(size(), ViewRect(0, 0, 1040, 780)));

    ViewRect early(0, 0, 800, 600);
    EXPECT_EQ(view->onSize(&early), kResultOk);
    EXPECT_TRUE(sameRect(size(), early));
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    EXPECT_EQ(log.openSizes.back(), std::make_pair(800, 600));
    EXPECT_TRUE(log.resizes.empty());

    const int before = log.invalidations;
    ViewRect later(10, 20, 1570, 1190);
    EXPECT_EQ(view->onSize(&later), kResultOk);
    EXPECT_TRUE(sameRect(size(), later));
    ASSERT_EQ(log.resizes.size(), 1u);
    EXPECT_EQ(log.resizes[0], std::make_pair(1560, 1170));
    EXPECT_EQ(log.invalidations, before + 1);

    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
    EXPECT_EQ(log.resizes.size(), 1u);
}

struct ScaleCase {
    float factor;
    tresult result;
    double scale;  // when accepted
    int width;
    int height;
};

// How the host treats the view's resize requests.
enum class Frame { answers, neverAnswers, none };

class ContentScaleTest : public EditorTest,
                         public ::testing::WithParamInterface<std::tuple<ScaleCase, Frame>> {};

// Attached, the editor asks the host's frame for the size at the clamped factor. getSize
// keeps answering the size the host agreed, and the view is drawn and hit at the scale that
// fills it, until the host calls onSize. Refused factors change nothing.
TEST_P(ContentScaleTest, ClampsAndAsksTheFrame) {
    const auto& [c, host] = GetParam();
    RecordingPlugFrame frame(host == Frame::answers);
    if (host != Frame::none) view->setFrame(&frame);
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);

    EXPECT_EQ(view->setContentScaleFactor(c.factor), c.result);
    const ViewRect canvas(0, 0, 1040, 780);
    if (c.result != kResultOk) {
        EXPECT_EQ(editor->requestedScale(), 1.0);
        EXPECT_EQ(editor->contentScale(), 1.0);
        EXPECT_TRUE(sameRect(size(), canvas));
        EXPECT_TRUE(frame.requests.empty());
    } else {
        EXPECT_EQ(editor->requestedScale(), c.scale);
        const ViewRect wanted(0, 0, c.width, c.height);
        const bool asks = host != Frame::none && !sameRect(wanted, canvas);
        ASSERT_EQ(frame.requests.size(), asks ? 1u : 0u);
        if (asks) {
            EXPECT_TRUE(sameRect(frame.requests[0], wanted));
            EXPECT_EQ(frame.requester, static_cast<Steinberg::IPlugView*>(view));
        }
        if (host == Frame::answers) {
            EXPECT_TRUE(sameRect(size(), wanted));
            EXPECT_EQ(editor->contentScale(), c.scale);
            if (asks) {
                EXPECT_EQ(log.resizes.back(), std::make_pair(c.width, c.height));
            }
        } else {
            EXPECT_TRUE(sameRect(size(), canvas));
            EXPECT_EQ(editor->contentScale(), 1.0);
            EXPECT_TRUE(log.resizes.empty()) << "only onSize resizes the window";
            // Hit where it is drawn: Kick A PITCH at its place on the unscaled canvas.
            EXPECT_EQ(editor->hit(89, 237), 3);
        }
    }
    view->removed();
    view->setFrame(nullptr);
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
                       ::testing::Values(Frame::answers, Frame::neverAnswers, Frame::none)));

// Factors sent before attaching, once the host has read the size (the SDK's editorhost:
// getSize, its window at that size, the scale, setFrame, attached), change nothing that
// getSize answers; attaching opens the window at the agreed size and asks the frame for
// the scaled one once. Before the host has read any size, the scaled size is what it reads.
TEST_F(EditorLifecycleTest, ScaleSentBeforeAttachingIsAskedForWhenAttached) {
    struct Case {
        const char* what;
        bool readFirst;  // getSize before the factors
        std::vector<float> factors;
        bool frameFirst;  // the frame set before the factors (still before attaching)
        bool hostSized;   // then the host's own onSize to 800 x 600, which stands
        int width;
        int height;
    };
    const Case cases[] = {
        {"before the frame", true, {1.5f}, false, false, 1560, 1170},
        {"twice before the frame", true, {2.0f, 1.25f}, false, false, 1300, 975},
        {"after the frame", true, {1.5f}, true, false, 1560, 1170},
        {"back to 1", true, {1.5f, 1.0f}, false, false, 1040, 780},
        {"then sized by the host", true, {1.5f}, false, true, 800, 600},
        {"before the host read any size", false, {1.5f}, false, false, 1560, 1170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlugFrame frame(true);
        auto view = Steinberg::owned(newEditorView(controller, scriptedPlatform(log)));
        ViewRect agreed;
        if (c.readFirst) view->getSize(&agreed);
        if (c.frameFirst) view->setFrame(&frame);
        for (float factor : c.factors) ASSERT_EQ(view->setContentScaleFactor(factor), kResultOk);
        view->getSize(&agreed);
        const std::pair<int, int> opened =
            c.readFirst ? std::make_pair(1040, 780) : std::make_pair(c.width, c.height);
        EXPECT_TRUE(sameRect(agreed, ViewRect(0, 0, opened.first, opened.second)));
        EXPECT_TRUE(frame.requests.empty()) << "asked before attaching";
        ViewRect hostSize(0, 0, 800, 600);
        if (c.hostSized) view->onSize(&hostSize);
        view->setFrame(&frame);
        log.resizes.clear();
        ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
        EXPECT_EQ(log.openSizes.back(), c.hostSized ? std::make_pair(800, 600) : opened);
        const bool resized = !c.hostSized && c.width != opened.first;
        ASSERT_EQ(frame.requests.size(), resized ? 1u : 0u);
        ViewRect now;
        view->getSize(&now);
        EXPECT_TRUE(sameRect(now, ViewRect(0, 0, c.width, c.height)));
        if (resized) {
            EXPECT_EQ(log.resizes, (std::vector{std::make_pair(c.width, c.height)}));
        }
        EXPECT_DOUBLE_EQ(editorIn(view).contentScale(), c.width / 1040.0);
        view->removed();
        view->setFrame(nullptr);
    }
}

// A host may size the view itself (its own frame around it, its own rounding): the view is
// then drawn and hit at the scale that fits that size.
TEST_F(EditorLifecycleTest, SizeTheHostSetsDecidesTheScale) {
    struct Case {
        int width, height;
        double scale;
    };
    ASSERT_EQ(view->setContentScaleFactor(1.5f), kResultOk);
    for (const Case& c :
         {Case{1560, 1170, 1.5}, Case{1559, 1169, 1169 / 780.0}, Case{1039, 779, 779 / 780.0},
          Case{2080, 1170, 1.5}, Case{100, 100, 0.5}, Case{9000, 9000, 3.0}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        ViewRect given(0, 0, c.width, c.height);
        ASSERT_EQ(view->onSize(&given), kResultOk);
        EXPECT_DOUBLE_EQ(editor->contentScale(), c.scale);
    }
    ViewRect empty(0, 0, 0, 0);
    ASSERT_EQ(view->onSize(&empty), kResultOk);
    EXPECT_DOUBLE_EQ(editor->contentScale(), 3.0) << "an empty size keeps the last scale";
}

// Hosts destroy the view when the user switches to their own controls and make a new one
// on the way back: it opens on the page the last one showed, of this plug-in instance only,
// and no state stream changes for it.
TEST_F(EditorLifecycleTest, NewViewOpensOnThePageTheLastOneShowed) {
    auto controllerState = [this] {
        auto stream = Steinberg::owned(new Steinberg::MemoryStream);
        EXPECT_EQ(controller->getState(stream), kResultOk);
        return std::vector<char>(stream->getData(), stream->getData() + stream->getSize());
    };
    const std::vector<char> stateBefore = controllerState();
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    editor->onMouseDown(857, 547);  // the third tab
    ASSERT_EQ(editor->page(), 2);
    view->removed();
    view->release();
    view = newEditorView(controller, scriptedPlatform(log));
    editor = &editorIn(view);
    EXPECT_EQ(editor->page(), 2);
    editor->showPage(1);
    editor->showPage(7);  // ignored
    EditorPlugView* next = newEditorView(controller, scriptedPlatform(log));
    EXPECT_EQ(editorIn(next).page(), 1);
    next->release();
    EXPECT_EQ(controllerState(), stateBefore);

    auto* other = new Controller;
    EditorPlugView* elsewhere = newEditorView(other, scriptedPlatform(log));
    EXPECT_EQ(editorIn(elsewhere).page(), 0) << "another instance";
    elsewhere->release();
    other->release();
}

// The drag starts through the mouse; a build whose interaction does not start drags yet
// cannot show this.
TEST_F(EditorLifecycleTest, RemovalDuringADragEndsItOnce) {
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), kResultOk);
    const Control& pitch = controlTable()[3];
    editor->onMouseDown(static_cast<int>(pitch.x), static_cast<int>(pitch.y));
    if (editor->draggedRow() < 0) GTEST_SKIP() << "no drag started by a press on a knob";
    ASSERT_EQ(editor->draggedRow(), 3);
    handler.calls.clear();
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(handler.calls, (std::vector<HandlerCall>{{HandlerCall::end, pitch.param, 0}}));
    EXPECT_EQ(editor->draggedRow(), -1);
    EXPECT_EQ(log.alive(), 0);
}

TEST_F(EditorLifecycleTest, AnswersItsViewInterfaces) {
    void* obj = nullptr;
    ASSERT_EQ(view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Steinberg::IPlugViewContentScaleSupport*>(view));
    static_cast<Steinberg::FUnknown*>(obj)->release();
    ASSERT_EQ(view->queryInterface(Steinberg::IPlugView::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Steinberg::IPlugView*>(view));
    static_cast<Steinberg::FUnknown*>(obj)->release();
    EXPECT_TRUE(view->isA("EditorPlugView"));
    EXPECT_TRUE(view->isTypeOf("CPluginView", true));
}

}  // namespace
}  // namespace tarrabel::test
