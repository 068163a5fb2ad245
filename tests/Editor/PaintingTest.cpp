// The editor's frame: every step in its order with its boxes, colours and fonts, the
// controls of each page, the accents and the muted look of a layer that is off, the knob
// geometry, the hover ring, the help line and the mapping onto the drawable area.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "Core/FactoryPresets.h"
#include "EditorFixture.h"
#include "FrameQuery.h"

namespace tarrabel::test {
namespace {

// The palette as the frame must show it, written out independently of the layout header.
constexpr Argb background = 0xFF0F1418;
// Fill of the large panels, and of preset buttons and tabs that are not highlighted.
constexpr Argb panel = 0xFF181F24;
constexpr Argb bright = 0xFFE7EDEF;
// Secondary text, and also the colour that replaces a layer's accent when the layer is off.
constexpr Argb muted = 0xFF97AAB0;
// Accent of Kick A, the rumble and the general controls; orange marks Kick B, drive and crusher.
constexpr Argb mint = 0xFF94EDAE;
constexpr Argb orange = 0xFFFFA75C;
constexpr Argb line = 0xFF303E43;
// Shared by the hovered preset button and the selected tab.
constexpr Argb highlight = 0xFF2B3A3E;

// Shown while neither a control row nor a preset element is hovered.
constexpr const char* defaultHelp =
    "Drag / Shift: fine / Double-click: reset / Any MIDI note triggers both kicks";

// Keeps the expected lists below short. The last two flags are easy to swap: bold first, then
// centered.
TextBox label(std::string text, Box box, float size, Argb colour, bool bold, bool centered) {
    return TextBox{std::move(text), box, size, colour, bold, centered};
}

// Steps 1 to 13: logo, titles, preset bar and the two layer panels.
std::vector<DrawOp> header(const std::string& title, const char* bank, int presetHover) {
    // Elements 1, 2 and 3 are SAVE AS, LOAD and FOLDER. Values 0 (nothing hovered) and 4 (the
    // preset bar) match no button, so all three keep the panel colour.
    auto button = [presetHover](int element) { return presetHover == element ? highlight : panel; };
    // The list is compared by position, so its order is the drawing order: each box comes before
    // the text that lies on it. Adding or removing an operation here means changing headerOps as
    // well.
    return {
        StrokePolyline{{{25, 51}, {32, 25}, {47, 36}, {62, 25}, {69, 51}, {47, 67}, {25, 51}},
                       {mint, 2.5f}},
        label("TARRABEL", {85, 20, 350, 42}, 31, bright, true, false),
        label("DUAL LAYER KICK SYNTHESIZER", {87, 59, 350, 22}, 11, muted, false, false),
        FillBox{{478, 26, 401, 43}, panel},
        label(title, {494, 26, 306, 43}, 14, mint, true, false),
        label("<", {814, 26, 28, 43}, 19, bright, true, true),
        label(">", {846, 26, 28, 43}, 19, bright, true, true),
        label(bank, {478, 74, 138, 20}, 10, muted, false, false),
        FillBox{{620, 74, 104, 21}, button(1)},
        label("SAVE AS...", {620, 74, 104, 21}, 10, mint, true, true),
        FillBox{{734, 74, 64, 21}, button(2)},
        label("LOAD...", {734, 74, 64, 21}, 10, bright, true, true),
        FillBox{{809, 74, 70, 21}, button(3)},
        label("FOLDER", {809, 74, 70, 21}, 10, bright, true, true),
        FillBox{{22, 105, 489, 410}, panel},
        FillBox{{22, 105, 3, 410}, mint},
        label("KICK A / BODY", {38, 113, 432, 21}, 13, bright, true, false),
        label("01", {472, 113, 26, 21}, 11, mint, true, false),
        FillBox{{529, 105, 489, 410}, panel},
        FillBox{{529, 105, 3, 410}, orange},
        label("KICK B / IMPACT", {545, 113, 432, 21}, 13, bright, true, false),
        label("02", {979, 113, 26, 21}, 11, orange, true, false),
    };
}

// Steps 15 to 17: the tabs with `page` selected, the fine-control panel and the page note.
std::vector<DrawOp> tabsAndPanel(int page) {
    const char* labels[] = {"KICK A / FINE CONTROL", "KICK B / FINE CONTROL",
                            "MASTER / CRUSH / RUMBLE"};
    std::vector<DrawOp> ops;
    for (int j = 0; j < 3; ++j) {
        // The tabs start at 22, 359 and 696, each 322 wide with a gap of 15, so the last one ends
        // at 1018, the right edge of the panel below.
        const float x = 22.0f + 337.0f * static_cast<float>(j);
        ops.push_back(FillBox{{x, 531, 322, 33}, j == page ? highlight : panel});
        // Only the selected tab has this strip, along its bottom edge from y 561 to 564. One tab
        // is always selected, so the list has nine operations on each page: three boxes, three
        // labels, one strip, the panel and the note.
        if (j == page) ops.push_back(FillBox{{x, 561, 322, 3}, j == 1 ? orange : mint});
        ops.push_back(
            label(labels[j], {x, 531, 322, 33}, 11, j == page ? bright : muted, true, true));
    }
    ops.push_back(FillBox{{22, 577, 996, 154}, panel});
    ops.push_back(label(page == 2 ? "RUMBLE adds a filtered reverb tail. DUCKING leaves space for "
                                    "the initial impact."
                                  : "Envelope and tone settings are captured on the next hit. "
                                    "LEVEL and ON/OFF respond live.",
                        {42, 707, 956, 18}, 10, muted, false, true));
    return ops;
}

// Steps 19 to 22: divider, TRIGGER, help line and version.
std::vector<DrawOp> footer(const std::string& help) {
    // Five operations that end the frame. The help line is the last but one, which is how the help
    // test finds it.
    return {
        FillBox{{22, 738, 996, 1}, line},
        FillBox{{22, 744, 117, 24}, mint},
        label("TRIGGER", {22, 744, 117, 24}, 11, background, true, true),
        label(help, {299, 744, 650, 24}, 10, muted, false, false),
        label("v1.0.0", {955, 744, 63, 24}, 10, muted, false, true),
    };
}

// Compares a run of operations starting at index `at`. It accepts a frame that goes on after the
// run, so the exact length is left to the caller. A failed ASSERT returns from this helper only;
// the calling test carries on.
void expectOpsAt(const Frame& frame, std::size_t at, const std::vector<DrawOp>& expected,
                 const char* part) {
    ASSERT_LE(at + expected.size(), frame.ops.size()) << part << "\n" << dump(frame);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(frame.ops[at + k], expected[k]) << part << ", operation " << k;
    }
}

// Must equal the length of the list header() returns, since the index of everything drawn after it
// is counted from here.
constexpr std::size_t headerOps = 22;
constexpr std::size_t diagramOps = 6;  // base line, two curves, three texts

// Takes a parameter number, not a table row. The range covers all of Kick B from 18 on and runs
// through drive and crusher up to 39; 2 gives mint, 18 and 39 give orange, 40 gives mint again.
Argb accentOf(unsigned param) { return param >= 18 && param <= 39 ? orange : mint; }

// Takes the position in the control table, which differs from the parameter number: row 3 holds
// parameter 2.
const Control& row(unsigned index) { return controlTable()[index]; }

class PaintingTest : public EditorTest {};

// The test parameter is the page shown.
class PageTest : public PaintingTest, public ::testing::WithParamInterface<int> {};

// The whole frame of each page: steps in order, and exactly the page's control rows in table
// order, each drawn whole with its own accent.
TEST_P(PageTest, DrawsEveryStepInOrder) {
    const int page = GetParam();
    editor->showPage(page);
    const Frame frame = paint();

    expectOpsAt(frame, 0, header(controller->presetTitle(), "FACTORY PRESET", 0), "header");
    for (unsigned layer = 0; layer < 2; ++layer) {
        // Kick A's diagram starts at operation 22 and Kick B's at 28.
        const std::size_t at = headerOps + layer * diagramOps;
        const auto* base = std::get_if<StrokeLine>(&frame.ops[at]);
        ASSERT_NE(base, nullptr) << dump(frame);
        // Both base lines start 22 pixels inside their panel, at 22 + 22 and 529 + 22.
        EXPECT_EQ(base->from.x, layer == 0 ? 44.0f : 551.0f);
        // Only the kinds are checked for the curves and texts here, because their contents depend
        // on the sound.
        EXPECT_TRUE(std::holds_alternative<StrokePolyline>(frame.ops[at + 1]));
        EXPECT_TRUE(std::holds_alternative<StrokePolyline>(frame.ops[at + 2]));
        for (std::size_t k = 3; k < diagramOps; ++k) {
            EXPECT_TRUE(std::holds_alternative<TextBox>(frame.ops[at + k]));
        }
    }
    const std::vector<DrawOp> tabs = tabsAndPanel(page);
    // 22 + 12 + 9, so the controls begin at operation 43 on all three pages.
    const std::size_t controlsAt = headerOps + 2 * diagramOps + tabs.size();
    expectOpsAt(frame, headerOps + 2 * diagramOps, tabs, "tabs");

    std::size_t at = controlsAt;
    for (unsigned index = 0; index < controlCount; ++index) {
        const Control& r = row(index);
        // Page -1 marks a row that is drawn on every page. Skipped rows do not move `at`, so a
        // control drawn on the wrong page shifts all that follow and fails the test.
        if (r.page != -1 && r.page != page) continue;
        SCOPED_TRACE("row " + std::to_string(index));
        ASSERT_LT(at, frame.ops.size());
        // A choice is two operations, its box and then its text.
        if (r.choice) {
            EXPECT_EQ(frame.ops[at], DrawOp(FillBox{{r.x, r.y, r.size, r.height}, 0xFF263136}));
            const auto* text = std::get_if<TextBox>(&frame.ops[at + 1]);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text,
                      label(display(r.param, controller->getParamNormalized(r.param)) + "  v",
                            {r.x, r.y, r.size, r.height}, 11, accentOf(r.param), true, true));
            at += 2;
        } else {
            // A knob is six operations: the disc comes first, the value arc third and the caption
            // fifth. Nothing is hovered here, so there is no ring, which would be a further one.
            // The exact geometry is left to KnobGeometryAtBothEnds.
            EXPECT_EQ(frame.ops[at], DrawOp(FillEllipse{knobDisc(r), 0xFF12181C}));
            const auto* value = std::get_if<StrokeArc>(&frame.ops[at + 2]);
            const auto* caption = std::get_if<TextBox>(&frame.ops[at + 4]);
            ASSERT_TRUE(value && caption) << dump(frame);
            EXPECT_EQ(value->pen.colour, accentOf(r.param));
            EXPECT_EQ(caption->text, r.label);
            at += 6;
        }
    }
    // After the last control only the five footer operations may remain. This also rules out
    // anything drawn behind the footer, which expectOpsAt() would let pass.
    EXPECT_EQ(at + 5, frame.ops.size()) << dump(frame);
    expectOpsAt(frame, at, footer(defaultHelp), "footer");
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageTest, ::testing::Values(0, 1, 2));

TEST_F(PaintingTest, BankLabelAndTitleFollowTheRememberedUserPreset) {
    // Remembered with the values the controller already has, so the preset counts as unmodified
    // until the next change.
    UserPreset preset{"Night Run", controller->soundValues()};
    controller->rememberUserPreset(preset);
    set(2, 0.9);  // now modified: the title carries the " *"
    const Frame frame = paint();
    expectOpsAt(frame, 0, header("Night Run *", "USER PRESET", 0), "header");
}

TEST_F(PaintingTest, KnobGeometryAtBothEnds) {
    struct Case {
        double v;
        float sweep;
        int dx;  // sign of the pointer's direction from the centre
        int dy;
    };
    const Control& pitch = row(3);  // parameter 2, centre (89, 237), radius 27
    // The angle is 135 + 270 * v degrees, and y grows downwards: 0 gives 135, pointing down and
    // left; 0.5 gives 270, straight up; 1 gives 405, the same as 45, down and right. The sweep is
    // the 270 * v part alone.
    for (const Case& c : {Case{0.0, 0, -1, +1}, Case{0.5, 135, 0, -1}, Case{1.0, 270, +1, +1}}) {
        SCOPED_TRACE(c.v);
        set(2, c.v);
        const auto knob = knobOps(paint(), pitch);
        ASSERT_TRUE(knob);
        // Centre minus radius: 89 - 27 = 62 and 237 - 27 = 210, with a side of 2 * 27 = 54.
        EXPECT_EQ(knob->disc, (FillEllipse{{62, 210, 54, 54}, 0xFF12181C}));
        // The arcs run 4 pixels outside the disc, on a radius of 31. The track always has the full
        // 270 degrees; the value arc lies in the same box with its own sweep.
        EXPECT_EQ(knob->track, (StrokeArc{{58, 206, 62, 62}, 135, 270, {line, 3}}));
        EXPECT_EQ(knob->value, (StrokeArc{{58, 206, 62, 62}, 135, c.sweep, {mint, 3}}));
        EXPECT_EQ(knob->caption, label("PITCH", {20, 184, 138, 18}, 10, muted, true, true));
        EXPECT_EQ(knob->valueText,
                  label(display(2, c.v), {29, 273, 120, 20}, 11, mint, false, true));
        EXPECT_FALSE(knob->ring);

        EXPECT_EQ(knob->pointer.pen, (Pen{bright, 2.3f}));
        const double theta = (270 * c.v + 135) * std::numbers::pi / 180;
        const Point ends[2] = {knob->pointer.from, knob->pointer.to};
        // The pointer is a line within the disc, from 48 to 83 percent of the radius: 12.96 to
        // 22.41 pixels from the centre.
        const double lengths[2] = {0.48 * 27, 0.83 * 27};
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(ends[k].x, 89 + lengths[k] * std::cos(theta), 1e-4);
            EXPECT_NEAR(ends[k].y, 237 + lengths[k] * std::sin(theta), 1e-4);
        }
        const float dx = knob->pointer.to.x - 89;
        const float dy = knob->pointer.to.y - 237;
        // Straight up, the cosine comes out as a tiny number and not exactly zero, so anything
        // below a thousandth of a pixel counts as no direction. This check does not use the
        // formula above, so it would catch a mistake made in both places.
        EXPECT_EQ(std::abs(dx) < 1e-3f ? 0 : (dx > 0 ? 1 : -1), c.dx);
        EXPECT_EQ(std::abs(dy) < 1e-3f ? 0 : (dy > 0 ? 1 : -1), c.dy);
    }
}

// One layer to switch off, with what is needed to find its controls and those of the layer that
// must not change.
struct LayerCase {
    unsigned enabledParam;
    // The page that shows this layer's fine controls. Without it, some of the 18 rows would not be
    // in the frame.
    int page;
    unsigned firstRow;  // the layer's rows are firstRow .. firstRow + 17
    Argb accent;
    // It has to be drawn on either layer's page, because the test looks it up in both frames
    // without checking that it was found.
    unsigned otherKnob;  // an upper knob of the other layer
};

class DisabledLayerTest : public PaintingTest, public ::testing::WithParamInterface<LayerCase> {};

// A layer that is off mutes its value arcs, value texts, choice texts and amplitude curve;
// its pointers, captions and pitch curve, and the other layer, look as before.
TEST_P(DisabledLayerTest, MutesValuesButKeepsPointersAndCaptions) {
    const LayerCase c = GetParam();
    editor->showPage(c.page);
    // Taken while the layer is on, as the reference for the second frame; the switch is the only
    // change between the two.
    const Frame on = paint();
    set(c.enabledParam, 0.0);
    const Frame off = paint();

    for (unsigned index = c.firstRow; index < c.firstRow + 18; ++index) {
        SCOPED_TRACE("row " + std::to_string(index));
        const Control& r = row(index);
        // For a choice only the colour is compared, before and after.
        if (r.choice) {
            const auto before = choiceText(on, r);
            const auto after = choiceText(off, r);
            ASSERT_TRUE(before && after);
            EXPECT_EQ(before->colour, c.accent);
            EXPECT_EQ(after->colour, muted);
            continue;
        }
        const auto before = knobOps(on, r);
        const auto after = knobOps(off, r);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(before->value.pen.colour, c.accent);
        EXPECT_EQ(after->value.pen.colour, muted);
        // Switching off hides no setting: the arc keeps its length and the text its words, and
        // only their colour changes.
        EXPECT_EQ(after->value.sweepDegrees, before->value.sweepDegrees);
        EXPECT_EQ(before->valueText.colour, c.accent);
        EXPECT_EQ(after->valueText.colour, muted);
        EXPECT_EQ(after->valueText.text, before->valueText.text);
        EXPECT_EQ(after->disc, before->disc);
        EXPECT_EQ(after->track, before->track);
        EXPECT_EQ(after->pointer, before->pointer);
        EXPECT_EQ(after->caption, before->caption);
    }
    EXPECT_EQ(knobOps(off, row(c.otherKnob))->value, knobOps(on, row(c.otherKnob))->value);

    // The switches are parameters 0 and 18, so the division gives layer 0 or 1.
    const unsigned layer = c.enabledParam / 18;
    const auto curvesOn = opsOf<StrokePolyline>(on);  // logo, then amplitude and pitch per layer
    const auto curvesOff = opsOf<StrokePolyline>(off);
    // The logo and two curves for each of two layers. The logo is index 0, so a layer's amplitude
    // curve is at 1 + 2 * layer and its pitch curve right after: 1 and 2 for Kick A, 3 and 4 for
    // Kick B.
    ASSERT_EQ(curvesOff.size(), 5u);
    const StrokePolyline& amplitude = curvesOff[1 + 2 * layer];
    EXPECT_EQ(curvesOn[1 + 2 * layer].pen, (Pen{c.accent, 2}));
    EXPECT_EQ(amplitude.pen, (Pen{muted, 2}));
    // The curve keeps its shape and loses only its colour.
    EXPECT_EQ(amplitude.points, curvesOn[1 + 2 * layer].points);
    EXPECT_EQ(curvesOff[2 + 2 * layer], curvesOn[2 + 2 * layer]);
    // 1 - layer is the other layer, whose amplitude curve must stay the same, colour included.
    EXPECT_EQ(curvesOff[1 + 2 * (1 - layer)], curvesOn[1 + 2 * (1 - layer)]);
}

// Rows 3 and 21 are the pitch knobs of the two layers, 18 rows apart. Each case names the one that
// belongs to the other layer.
INSTANTIATE_TEST_SUITE_P(BothLayers, DisabledLayerTest,
                         ::testing::Values(LayerCase{0, 0, 0, mint, 21},
                                           LayerCase{18, 1, 18, orange, 3}));

// Drive and crusher take Kick B's orange, rumble and the rest the mint; no layer switch
// mutes them.
TEST_F(PaintingTest, MasterAccentsIgnoreTheLayerSwitches) {
    set(0, 0.0);
    set(18, 0.0);
    // The page with drive, crusher and rumble. Both layers are off by now, so any control tied to
    // a layer switch would turn up muted.
    editor->showPage(2);
    const Frame frame = paint();
    // Rows 36 to 45 are knobs, the first four of them orange; row 46 is a choice and is checked on
    // its own below.
    for (unsigned index = 36; index <= 45; ++index) {
        SCOPED_TRACE("row " + std::to_string(index));
        const auto knob = knobOps(frame, row(index));
        ASSERT_TRUE(knob);
        const Argb expected = index <= 39 ? orange : mint;
        EXPECT_EQ(knob->value.pen.colour, expected);
        EXPECT_EQ(knob->valueText.colour, expected);
    }
    EXPECT_EQ(choiceText(frame, row(46))->colour, mint);
}

TEST_F(PaintingTest, HoverRingOnlyAroundTheHoveredKnob) {
    struct Case {
        int page;
        int row;
        bool ring;
    };
    // A row of -1 means no control is hovered. Rows 0, 2 and 46 are choices, which get no ring
    // even when hovered. Row 45 is hovered on page 1 to show that it can be reached outside page
    // 2.
    for (const Case& c :
         {Case{0, -1, false}, Case{0, 3, true}, Case{0, 14, true}, Case{2, 36, true},
          Case{1, 45, true}, Case{0, 0, false}, Case{0, 2, false}, Case{2, 46, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        editor->showPage(c.page);
        editor->setHover(c.row, 0);
        const Frame frame = paint();
        const auto rings = opsOf<StrokeEllipse>(frame);
        // Counts the rings of the whole frame, so a second one around any other knob fails too.
        ASSERT_EQ(rings.size(), c.ring ? 1u : 0u);
        if (!c.ring) continue;
        const Control& r = row(static_cast<unsigned>(c.row));
        // The ring is 8 pixels outside the disc, clear of the arcs at 4. For row 3, with radius
        // 27, d is 35 and the box is {54, 202, 70, 70}.
        const float d = r.size + 8;
        EXPECT_EQ(rings[0], (StrokeEllipse{{r.x - d, r.y - d, 2 * d, 2 * d}, {0x78DCEBF0, 1}}));
        EXPECT_TRUE(knobOps(frame, r)->ring);  // drawn last of its knob
    }
}

TEST_F(PaintingTest, HelpLineNamesTheHoveredControlOrPresetElement) {
    struct Case {
        int row;
        int presetElement;
        const char* text;
    };
    // Rows 3 and 21 share one text, as the same control in both layers. Layer rows without a text
    // of their own, such as Attack, fall back to "Shape this layer"; master rows such as 36 and 45
    // fall back to "Drag up/down". With both a row and a preset element hovered, as in {3, 2}, the
    // preset element wins.
    const Case cases[] = {
        {-1, 0, defaultHelp},
        {21, 0, "Pitch - Final bass frequency in Hz."},
        {3, 0, "Pitch - Final bass frequency in Hz."},
        {7, 0, "Level - Relative volume of this layer; responds live."},
        {4, 0, "Pitch sweep - Pitch drop in semitones. 12 = one octave."},
        {23, 0, "Pitch decay - Time for the pitch sweep to settle."},
        {6, 0, "Decay - One-shot amplitude duration after attack and hold."},
        {13, 0, "Decay curve - Below 1: pluck. Above 1: fuller tail."},
        {34, 0, "Offset - Delays this layer by 0 to 30 ms."},
        {17, 0, "Phase - Oscillator starting phase. Combine with polarity and offset."},
        {19, 0, "Polarity - Invert this layer to adjust interference between kicks."},
        {2, 0, "Enabled - Shape this layer, then trigger a kick to hear the change."},
        {0, 0, "Waveform - Shape this layer, then trigger a kick to hear the change."},
        {29, 0, "Attack - Shape this layer, then trigger a kick to hear the change."},
        {46, 0, "MIDI tuning - FIXED: same pitch for every note. KEY TRACK: MIDI 36 is the base."},
        {43, 0, "Rumble ducking - Turns down the rumble at each hit, then lets it rise."},
        {36, 0, "Master drive - Drag up/down. Shift for fine adjustment."},
        {45, 0, "Output - Drag up/down. Shift for fine adjustment."},
        {3, 2, "LOAD: open a Tarrabel preset from any folder."},
        {-1, 1, "SAVE AS: name and save a .tarrabel preset. * means modified."},
        {-1, 3, "FOLDER: rename, back up or remove your saved presets."},
        {-1, 4, "FACTORY / USER PRESETS. Arrows browse both banks."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->setHover(c.row, c.presetElement);
        const Frame frame = paint();
        // The version is the last operation and the help line the one before it, whatever the page
        // or hover state.
        EXPECT_EQ(std::get<TextBox>(frame.ops[frame.ops.size() - 2]),
                  label(c.text, {299, 744, 650, 24}, 10, muted, false, false));
    }
}

TEST_F(PaintingTest, HoveredPresetButtonIsHighlighted) {
    // Includes 0 and 4, for which header() expects no highlighted button: hovering the preset bar
    // itself changes the help line but not the buttons.
    for (int element = 0; element <= 4; ++element) {
        SCOPED_TRACE(element);
        editor->setHover(-1, element);
        expectOpsAt(paint(), 0, header(controller->presetTitle(), "FACTORY PRESET", element),
                    "header");
    }
}

// The frame is drawn in canvas pixels whatever the drawable area; only the scale changes,
// per axis.
TEST_F(PaintingTest, DrawableAreaOnlyChangesTheScale) {
    struct Case {
        int width;
        int height;
        float scaleX;
        float scaleY;
    };
    // Painted at the default size, where both scales are 1. It is the reference for the operations
    // in each case below.
    const Frame canvas = paint();
    EXPECT_EQ(canvas.scaleX, 1.0f);
    EXPECT_EQ(canvas.scaleY, 1.0f);
    EXPECT_EQ(canvas.clear, background);
    // Each scale is the drawable size divided by the 1040 x 780 canvas: 1300 / 1040 and 975 / 780
    // both give 1.25. The first and last cases stretch one axis only, so a single scale shared by
    // both axes would fail.
    for (const Case& c : {Case{2080, 780, 2.0f, 1.0f}, Case{1300, 975, 1.25f, 1.25f},
                          Case{520, 390, 0.5f, 0.5f}, Case{1040, 1560, 1.0f, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Frame frame = paint(c.width, c.height);
        EXPECT_EQ(frame.scaleX, c.scaleX);
        EXPECT_EQ(frame.scaleY, c.scaleY);
        EXPECT_EQ(frame.clear, background);
        // The operations stay in canvas pixels, so a back end has to apply the scale itself.
        EXPECT_EQ(frame.ops, canvas.ops);
    }
}

TEST_F(PaintingTest, PaintingChangesNothing) {
    editor->showPage(1);
    // Sets a row and a preset element together, so that painting could disturb either one.
    editor->setHover(21, 4);
    const SoundValues before = controller->soundValues();
    const Frame first = paint();
    const Frame second = paint();
    EXPECT_EQ(second.ops, first.ops);
    EXPECT_EQ(controller->soundValues(), before);
    EXPECT_EQ(editor->page(), 1);
    EXPECT_EQ(editor->hoveredRow(), 21);
    EXPECT_EQ(editor->hoveredPresetElement(), 4);
    // Nothing clears the calls in this test, so it also shows that changing the page and the hover
    // reports nothing to the handler.
    EXPECT_TRUE(handler.calls.empty());
}

// Whatever the sound and state, every coordinate is a number and every text lies on the
// canvas, so no back end is asked to draw outside it.
TEST_F(PaintingTest, EveryOperationIsFiniteAndEveryTextOnTheCanvas) {
    auto finite = [](std::initializer_list<float> values) {
        for (float v : values) {
            if (!std::isfinite(v)) return false;
        }
        return true;
    };
    auto boxOk = [&](const Box& b) { return finite({b.x, b.y, b.width, b.height}); };
    // Every factory preset, then all values at 0 and all at 1, the two ends of the normalized
    // range, where a curve is most likely to divide by zero or overflow.
    std::vector<SoundValues> sounds;
    for (const FactoryPreset& preset : presets()) sounds.push_back(preset.values);
    SoundValues zeros{};
    SoundValues ones{};
    ones.fill(1.0);
    sounds.push_back(zeros);
    sounds.push_back(ones);
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        setSound(sounds[s]);
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE("sound " + std::to_string(s) + ", page " + std::to_string(page));
            editor->showPage(page);
            const Frame frame = paint();
            for (const DrawOp& op : frame.ops) {
                // Each kind of operation keeps its coordinates in different members, so the check
                // is chosen at compile time from the type the variant holds.
                std::visit(
                    [&](const auto& o) {
                        using Op = std::decay_t<decltype(o)>;
                        if constexpr (std::is_same_v<Op, StrokeLine>) {
                            EXPECT_TRUE(finite({o.from.x, o.from.y, o.to.x, o.to.y})) << o;
                        } else if constexpr (std::is_same_v<Op, StrokePolyline>) {
                            for (const Point& p : o.points) EXPECT_TRUE(finite({p.x, p.y})) << o;
                        } else if constexpr (std::is_same_v<Op, StrokeArc>) {
                            // Angles are checked as well as the box, since a bad parameter value
                            // would show up in the sweep.
                            EXPECT_TRUE(boxOk(o.box) && finite({o.startDegrees, o.sweepDegrees}))
                                << o;
                        } else if constexpr (std::is_same_v<Op, TextBox>) {
                            // Finite comes first. The limits below apply to the text's box, not to
                            // the drawn letters, and only texts are held to the canvas; the other
                            // kinds just have to be finite.
                            EXPECT_TRUE(boxOk(o.box)) << o;
                            EXPECT_GE(o.box.x, 0) << o;
                            EXPECT_GE(o.box.y, 0) << o;
                            // The right and bottom edges may touch the border: the version label
                            // ends at 955 + 63 = 1018 and 744 + 24 = 768, well inside.
                            EXPECT_LE(o.box.x + o.box.width, 1040) << o;
                            EXPECT_LE(o.box.y + o.box.height, 780) << o;
                            EXPECT_FALSE(o.text.empty()) << o;
                        } else {
                            // The filled boxes and the ellipses end up here. A new kind of
                            // operation without a `box` member would not compile until it gets a
                            // branch of its own.
                            EXPECT_TRUE(boxOk(o.box)) << o;
                        }
                    },
                    op);
            }
        }
    }
}

// Not a check: prints the default frame, one operation a line, for looking at it. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*PrintsTheDefaultFrame'.
TEST_F(PaintingTest, DISABLED_PrintsTheDefaultFrame) { std::cout << dump(paint()); }

}  // namespace
}  // namespace tarrabel::test
