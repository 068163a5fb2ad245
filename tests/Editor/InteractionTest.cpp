/*
 * Calls the editor's mouse handlers directly and checks what comes out: the edits recorded by the
 * handler, the controller's values, and the captures, redraws, menus and dialogs recorded by a
 * scripted window and desktop. Points are given on the logical canvas and turned into device
 * pixels for the current scale. A gesture is a press, any moves and a release, and must reach the
 * handler as one begin, its values and one end. The records build up during a test, so they are
 * cleared before a step whose calls are compared on their own.
 */
#include <cmath>
#include <functional>

#include "Editor/ClickTracker.h"
#include "EditorFixture.h"

namespace tarrabel::test {
namespace {

using Calls = std::vector<HandlerCall>;

constexpr double pitchX = 89, pitchY = 237;  // Kick A "PITCH", parameter 2
constexpr double waveX = 100, waveY = 160;   // inside Kick A's "WAVE" box

// Begin and end carry no value of their own; they are compared with 0 in its place.
HandlerCall begin(uint32 id) { return {HandlerCall::begin, id, 0}; }
HandlerCall perform(uint32 id, double value) { return {HandlerCall::perform, id, value}; }
HandlerCall end(uint32 id) { return {HandlerCall::end, id, 0}; }

using InteractionTest = AttachedEditorTest;

TEST_F(InteractionTest, DragOf100LogicalPixelsIsTheSameChangeAtEveryScale) {
    struct Case {
        float scale;
        bool shift;
        double change;
    };
    // Without Shift a logical pixel is worth 0.004, with Shift 0.0005, so 100 pixels give 0.4 or
    // 0.05. At scale 2 the same drag covers 200 device pixels and must give the same change.
    for (const Case& c : {Case{1.0f, false, 0.4}, Case{1.0f, true, 0.05}, Case{2.0f, false, 0.4},
                          Case{2.0f, true, 0.05}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " shift " << c.shift);
        ASSERT_EQ(view->setContentScaleFactor(c.scale), Steinberg::kResultOk);
        // Set on the controller directly, then the records are cleared, so that only the drag's
        // own calls are compared.
        controller->setParamNormalized(2, 0.3);
        handler.calls.clear();
        window->captures = window->releases = 0;

        editor->onMouseDown(device(pitchX), device(pitchY));
        EXPECT_EQ(window->captures, 1);
        editor->onMouseMove(device(pitchX), device(pitchY - 100), c.shift);
        editor->onMouseUp();
        EXPECT_EQ(window->releases, 1);
        expectCalls({begin(2), perform(2, 0.3 + c.change), end(2)});
        EXPECT_NEAR(controller->getParamNormalized(2), 0.3 + c.change, 1e-12);
        EXPECT_EQ(editor->draggedRow(), -1);
    }
}

// The value comes from the value at the press plus the whole travel at the current rate, not from
// the last value sent. From 0.5, 40 pixels give 0.66, 80 with Shift 0.54, and 80 without it 0.82.
// Adding up single moves would give 0.68 for the second.
TEST_F(InteractionTest, ShiftMidDragRescalesTheWholeTravel) {
    controller->setParamNormalized(2, 0.5);
    // click() only presses the button; the drag stays open until onMouseUp.
    click(pitchX, pitchY);
    editor->onMouseMove(device(pitchX), device(pitchY - 40), false);
    editor->onMouseMove(device(pitchX), device(pitchY - 80), true);
    editor->onMouseMove(device(pitchX), device(pitchY - 80), false);
    editor->onMouseUp();
    expectCalls({begin(2), perform(2, 0.66), perform(2, 0.54), perform(2, 0.82), end(2)});
}

TEST_F(InteractionTest, SteppedKnobMovesInTwelfths) {
    showPage(2);
    controller->setParamNormalized(38, 0.5);  // "BITS", 12 steps
    click(301, 647);
    // One pixel is worth 0.004, far less than a twelfth, so the travel must be counted from the
    // press: rounding each move from the last rounded value would never leave 6/12. The full 60
    // pixels reach 0.74, which is 8.88 twelfths and rounds to 9.
    for (int travel = 1; travel <= 60; ++travel) {
        editor->onMouseMove(301, 647 - travel, false);
    }
    editor->onMouseUp();

    std::vector<double> distinct;
    for (const HandlerCall& call : handler.calls) {
        if (call.kind != HandlerCall::perform) continue;
        EXPECT_EQ(call.id, 38u);
        EXPECT_EQ(call.value * 12, std::round(call.value * 12)) << call.value;
        // Many moves send the same step again; only changes are kept, so a skipped step or a step
        // back would show in the list.
        if (distinct.empty() || distinct.back() != call.value) distinct.push_back(call.value);
    }
    EXPECT_EQ(distinct, (std::vector<double>{6 / 12.0, 7 / 12.0, 8 / 12.0, 9 / 12.0}));
}

TEST_F(InteractionTest, DragPinsAtTheEndsAndComesBackFromThePinningPoint) {
    controller->setParamNormalized(2, 0.9);
    click(pitchX, pitchY);
    // Upward travel in pixels, and the value sent: 25 pixels up reach 1.
    const std::pair<int, double> moves[] = {{300, 1.0},  {26, 1.0},   {24, 0.996},
                                            {-300, 0.0}, {-226, 0.0}, {-224, 0.004}};
    // A move is expected to send its value even when it is pinned at the same end as the one
    // before, hence 1.0 twice and 0.0 twice.
    Calls expected{begin(2)};
    for (auto [travel, value] : moves) {
        // The travel is taken off after the conversion to device pixels, so the numbers hold at
        // scale 1 only. Downwards from 0.9, 226 pixels would give -0.004 and are pinned at 0,
        // while 224 give 0.004.
        editor->onMouseMove(device(pitchX), device(pitchY) - travel, false);
        expected.push_back(perform(2, value));
    }
    editor->onMouseUp();
    expected.push_back(end(2));
    expectCalls(expected);
}

// Each click moves the parameter to the other side of 0.5: from 0 to 0.75, then to 0.25. The
// gesture is complete on the press, as no release follows here. The start value is asserted first
// because the first value sent depends on it.
TEST_F(InteractionTest, TriggerSendsOneCompleteGesturePerClickAcrossTheMiddle) {
    ASSERT_EQ(controller->getParamNormalized(48), 0.0);
    click(80, 756);
    click(80, 756);
    expectCalls({begin(48), perform(48, 0.75), end(48), begin(48), perform(48, 0.25), end(48)});
}

TEST_F(InteractionTest, PresetBoxOpensTheMenuLeftOfTheArrowsAndStepsOnThem) {
    struct Case {
        double x;
        int presetAfter;  // from factory preset 0
        bool menu;
    };
    // The two arrows meet between x 845 and 846. Stepping back from preset 0 wraps round to 19. At
    // 813 the menu opens, and with nothing chosen the preset stays at 0.
    for (const Case& c : {Case{813, 0, true}, Case{845, 19, false}, Case{846, 1, false}}) {
        SCOPED_TRACE(c.x);
        controller->loadPreset(0);
        desktop->menus.clear();
        const int invalidations = window->invalidations;
        click(c.x, 40);
        EXPECT_EQ(desktop->menus.size(), c.menu ? 1u : 0u);
        EXPECT_EQ(controller->presetIndex(), c.presetAfter);
        EXPECT_GT(window->invalidations, invalidations);
    }
}

// The pages share the same area, so a hit must be looked up among the rows of the shown page. A
// press and release without a move opens and closes a gesture but sends no value.
TEST_F(InteractionTest, TheSamePointDragsTheFineKnobOfTheShownPage) {
    const std::pair<int, uint32> pages[] = {{0, 5}, {1, 23}, {2, 36}};
    for (auto [page, param] : pages) {
        SCOPED_TRACE(page);
        showPage(page);
        EXPECT_EQ(editor->page(), page);
        handler.calls.clear();
        click(100, 647);
        editor->onMouseUp();
        expectCalls({begin(param), end(param)});
    }
    // "BUS DRIVE" spans x 45 to 119; Kick A's "ATTACK" around 100 is not on this page.
    EXPECT_EQ(editor->hit(45, 647), 36);
    EXPECT_EQ(editor->hit(119, 647), 36);
    EXPECT_EQ(editor->hit(44, 647), -1);
    EXPECT_EQ(editor->hit(120, 647), -1);
}

TEST_F(InteractionTest, DoubleClickResetsToTheDefaultInOneGesture) {
    editor->onDoubleClick(445, 237);  // Kick A "AMP DECAY"
    expectCalls({begin(7), perform(7, 0.563564626873948), end(7)});
    // The parameter runs logarithmically from 35 to 3000 with a default of 430: ln(430/35) /
    // ln(3000/35) is about 2.508 / 4.451, or 0.5636.
    EXPECT_NEAR(controller->getParamNormalized(7), std::log(430.0 / 35) / std::log(3000.0 / 35),
                1e-12);

    // A double click ends a drag still open; outside the rows and areas it does nothing.
    handler.calls.clear();
    // The open drag on parameter 2 must get its end before the reset of parameter 14 begins, so
    // that the two gestures do not overlap.
    click(pitchX, pitchY);
    editor->onDoubleClick(device(waveX), device(waveY));
    editor->onDoubleClick(10, 10);
    const double wave = normalized(14, specs[14].defaultValue);
    expectCalls({begin(2), end(2), begin(14), perform(14, wave), end(14)});
    // Only the drag held the capture, so there is one release in all; the double clicks that found
    // no drag add none.
    EXPECT_EQ(window->releases, 1);
    EXPECT_EQ(editor->draggedRow(), -1);
}

// Ten presses 250 ms apart on one spot, as a quick user clicks: the platform reports every
// second press as a double click (both platforms' double-click time is longer). Each button
// acts on every press; only a knob takes the pair as a reset.
TEST_F(InteractionTest, EveryPressOfAFastRunCountsOnButtons) {
    struct Case {
        const char* what;
        double x, y;
        std::function<int()> count;  // how often it acted; none: how often the knob reset
        int expected;
    };
    int steps = 0;
    int triggers = 0;
    int tabClicks = 0;
    // A reset sends about 0.56, and the knob is put back to 0 before each press, so a value above
    // 0.5 can only come from a reset.
    const auto resets = [this] {
        int n = 0;
        for (const HandlerCall& call : handler.calls) {
            if (call.kind == HandlerCall::perform && call.id == 7 && call.value > 0.5) ++n;
        }
        return n;
    };
    const Case cases[] = {
        {"next arrow", 860, 47, [&] { return steps; }, 10},
        {"previous arrow", 830, 47, [&] { return steps; }, 10},
        {"preset menu", 600, 47, [this] { return static_cast<int>(desktop->menus.size()); }, 10},
        {"save as", 670, 85, [this] { return static_cast<int>(desktop->dialogs.size()); }, 10},
        {"load", 760, 85, [this] { return static_cast<int>(desktop->dialogs.size()); }, 10},
        {"folder", 840, 85, [this] { return static_cast<int>(desktop->openedFolders.size()); }, 10},
        {"trigger", 80, 756, [&] { return triggers; }, 10},
        {"tab", 520, 547, [&] { return tabClicks; }, 10},
        {"knob (double clicks reset)", 445, 237, nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPage(0);
        controller->loadPreset(0);
        desktop->menus.clear();
        desktop->dialogs.clear();
        desktop->openedFolders.clear();
        handler.calls.clear();
        steps = triggers = tabClicks = 0;
        // A new tracker for each case, so the last press of one case cannot pair with the first of
        // the next. Within a case presses 2, 4, 6, 8 and 10 are the double clicks: a pair is used
        // up, and the third press starts a new one. That makes five resets of the knob.
        ClickTracker clicks;
        std::uint32_t time = 1000;
        for (int press = 0; press < 10; ++press, time += 250) {
            const int before = controller->presetIndex();
            const double audition = controller->getParamNormalized(auditionTriggerIndex);
            // Plants a hovered row that a tab click clears. This is how tab clicks are counted,
            // since from the second one on the page is already shown and does not change.
            editor->setHover(5, 0);
            if (c.count == nullptr) controller->setParamNormalized(7, 0.0);
            if (clicks.press(time, device(c.x), device(c.y))) {
                editor->onDoubleClick(device(c.x), device(c.y));
            } else {
                editor->onMouseDown(device(c.x), device(c.y));
            }
            editor->onMouseUp();
            // Arrows and trigger are counted by their effect: a press that acts always changes the
            // preset index or flips the audition value.
            if (controller->presetIndex() != before) ++steps;
            if (controller->getParamNormalized(auditionTriggerIndex) != audition) ++triggers;
            if (editor->hoveredRow() == -1) ++tabClicks;
        }
        EXPECT_EQ(c.count ? c.count() : resets(), c.expected);
    }
}

TEST_F(InteractionTest, WheelNotchesStepByTheParameterOrTheFineAmount) {
    struct Case {
        double x, y;
        uint32 param;
        double start;
        int delta;
        bool shift;
        double value;
    };
    // A delta of 120 is one notch, worth 0.015 or, with Shift, 0.001; -240 is two notches down,
    // 0.5 to 0.47. The four waves lie 1/3 apart, so a notch moves one whole wave and Shift makes
    // it no finer. Results past either end are pinned: 0.995 goes to 1, and three notches down
    // from 1/3 go to 0.
    const Case cases[] = {
        {pitchX, pitchY, 2, 0.5, 120, false, 0.515},
        {pitchX, pitchY, 2, 0.5, 120, true, 0.501},
        {pitchX, pitchY, 2, 0.5, -240, false, 0.47},
        {pitchX, pitchY, 2, 0.995, 120, false, 1.0},
        {waveX, waveY, 14, 1 / 3.0, 120, false, 2 / 3.0},  // TRIANGLE to SQUARE
        {waveX, waveY, 14, 1 / 3.0, 120, true, 2 / 3.0},
        {waveX, waveY, 14, 1 / 3.0, -360, false, 0.0},
    };
    for (float scale : {1.0f, 1.5f}) {
        view->setContentScaleFactor(scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " param " << c.param
                                              << " delta " << c.delta << " shift " << c.shift);
            controller->setParamNormalized(c.param, c.start);
            handler.calls.clear();
            editor->onWheel(device(c.x), device(c.y), c.delta, c.shift);
            expectCalls({begin(c.param), perform(c.param, c.value), end(c.param)});
        }
    }
    handler.calls.clear();
    editor->onWheel(10, 10, 120, false);
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(InteractionTest, ChoiceMenuListsTheStepsAndAppliesTheChoice) {
    controller->setParamNormalized(14, 2 / 3.0);  // SQUARE
    // Command ids are 200 plus the index of the choice, so 202 is the third of four and is sent as
    // 2/3.
    desktop->chooseMenu = [](const Menu&) { return 202; };
    click(waveX, waveY);
    ASSERT_EQ(desktop->menus.size(), 1u);
    const ShownMenu& shown = desktop->menus[0];
    EXPECT_EQ(shown.x, 42);
    EXPECT_EQ(shown.y, 174);
    Menu expected;
    const char* names[] = {"SINE", "TRIANGLE", "SQUARE", "SAW"};
    for (int i = 0; i < 4; ++i) {
        expected.items.push_back(commandItem(names[i], 200 + i, i == 2));
    }
    EXPECT_EQ(shown.menu, expected);
    // The checked item chosen again is sent again.
    expectCalls({begin(14), perform(14, 2 / 3.0), end(14)});

    // Dismissed, or an id the menu does not hold: nothing changes.
    for (int command : {0, 199, 204}) {
        handler.calls.clear();
        desktop->chooseMenu = [command](const Menu&) { return command; };
        click(waveX, waveY);
        EXPECT_TRUE(handler.calls.empty()) << command;
    }
}

TEST_F(InteractionTest, EveryChoiceBoxOffersItsTextsBelowItsCorner) {
    struct Case {
        double x, y;
        std::vector<std::string> texts;
        int anchorX, anchorY;  // at scale 1.5
    };
    // Anchors are logical corners times 1.5 with the fraction cut off: 549 gives 823.5 and so 823,
    // and 174 gives 261.
    const Case cases[] = {
        {250, 160, {"NORMAL", "INVERTED"}, 315, 261},
        {400, 160, {"OFF", "ON"}, 577, 261},
        {600, 160, {"SINE", "TRIANGLE", "SQUARE", "SAW"}, 823, 261},  // Kick B "WAVE" at 549
        {200, 756, {"FIXED PITCH", "KEY TRACK"}, 231, 1152},
    };
    view->setContentScaleFactor(1.5f);
    for (const Case& c : cases) {
        desktop->menus.clear();
        click(c.x, c.y);
        ASSERT_EQ(desktop->menus.size(), 1u) << c.x;
        std::vector<std::string> texts;
        for (const MenuItem& item : desktop->menus[0].menu.items) texts.push_back(item.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(desktop->menus[0].x, c.anchorX);
        EXPECT_EQ(desktop->menus[0].y, c.anchorY);
    }
    // Opening a menu without choosing must not even begin a gesture.
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(InteractionTest, EveryDragEndsExactlyOnce) {
    // Capture lost: ended then, and a later release ends nothing.
    click(pitchX, pitchY);
    const double start = controller->getParamNormalized(2);
    editor->onMouseMove(device(pitchX), device(pitchY - 10), false);
    editor->onCaptureLost();
    editor->onMouseUp();
    editor->onCaptureLost();
    // The capture was already gone when the drag ended, so the editor must not release it again.
    // The late release and the second loss must find no drag to end.
    EXPECT_EQ(window->releases, 0);
    expectCalls({begin(2), perform(2, start + 0.04), end(2)});

    // A second press while a drag is open ends that drag first.
    handler.calls.clear();
    click(pitchX, pitchY);
    click(445, 237);
    editor->onMouseUp();
    expectCalls({begin(2), end(2), begin(7), end(7)});

    // The view removed mid-drag.
    handler.calls.clear();
    click(pitchX, pitchY);
    // Removing the view must close the open gesture itself, since no release will come any more;
    // otherwise the host would be left with a begin without its end.
    view->removed();
    expectCalls({begin(2), end(2)});
    // Attaches the view again, which also shows that a removal in the middle of a drag does not
    // prevent a later attach.
    ASSERT_EQ(view->attached(&parentWindow, scriptedType), Steinberg::kResultTrue);
}

TEST_F(InteractionTest, HoverFollowsTheMouseOutsideDragsAndRedrawsOnChange) {
    editor->onMouseMove(device(pitchX), device(pitchY), false);
    // Rows are not numbered like parameters: PITCH is row 3 but parameter 2. A hovered row of -1
    // and a preset element of 0 mean none.
    EXPECT_EQ(editor->hoveredRow(), 3);
    EXPECT_EQ(editor->hoveredPresetElement(), 0);
    const int afterFirst = window->invalidations;
    EXPECT_GT(afterFirst, 0);
    editor->onMouseMove(device(pitchX + 5), device(pitchY), false);
    EXPECT_EQ(window->invalidations, afterFirst);  // same row: no redraw
    EXPECT_EQ(window->leaveRequests, 2);           // but leave tracking on every move

    editor->onMouseMove(760, 85, false);  // over "LOAD..."
    EXPECT_EQ(editor->hoveredRow(), -1);
    EXPECT_EQ(editor->hoveredPresetElement(), 2);
    editor->onMouseMove(600, 40, false);  // the preset box
    EXPECT_EQ(editor->hoveredPresetElement(), 4);

    editor->onMouseLeave();
    EXPECT_EQ(editor->hoveredPresetElement(), 0);
    EXPECT_EQ(editor->hoveredRow(), -1);

    // During a drag neither moves nor leaving change the hover.
    editor->onMouseMove(device(pitchX), device(pitchY), false);
    // The drag starts on the row already hovered, which then stays marked although the mouse
    // passes over LOAD... and leaves the window.
    click(pitchX, pitchY);
    editor->onMouseMove(760, 85, false);
    editor->onMouseLeave();
    EXPECT_EQ(editor->hoveredRow(), 3);
    editor->onMouseUp();

    // A tab click clears the hovered row.
    showPage(1);
    EXPECT_EQ(editor->hoveredRow(), -1);
    EXPECT_EQ(editor->page(), 1);
}

// With both dialogs cancelled nothing shown has changed, so the count of redraws must stay exactly
// the same, unlike a press on the preset box or its arrows, which redraws each time.
TEST_F(InteractionTest, DialogButtonsLeaveRedrawingToTheBrowser) {
    const int before = window->invalidations;
    click(650, 85);  // "SAVE AS...", cancelled
    click(760, 85);  // "LOAD...", cancelled
    click(840, 85);  // "FOLDER"
    EXPECT_EQ(desktop->dialogs.size(), 2u);
    EXPECT_TRUE(desktop->dialogs[0].save);
    EXPECT_FALSE(desktop->dialogs[1].save);
    EXPECT_EQ(desktop->openedFolders.size(), 1u);
    EXPECT_EQ(window->invalidations, before);
    EXPECT_TRUE(handler.calls.empty());
}

}  // namespace
}  // namespace tarrabel::test
