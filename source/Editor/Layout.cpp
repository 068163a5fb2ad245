#include "Editor/Layout.h"

namespace tarrabel {
namespace {

// The main knob columns are single-precision sums, as the layout was drawn.
constexpr float column(int k) { return 89.0f + 118.7f * static_cast<float>(k); }
constexpr float kickBShift = 507.0f;

constexpr std::array<Control, 18> kickARows{{
    {14, 42, 146, 146, 28, "WAVE", true, -1},
    {17, 210, 146, 140, 28, "POLARITY", true, -1},
    {0, 385, 146, 104, 28, "ENABLE", true, -1},
    {2, column(0), 237, 27, 0, "PITCH", false, -1},
    {3, column(1), 237, 27, 0, "SWEEP", false, -1},
    {4, column(2), 237, 27, 0, "PITCH DECAY", false, -1},
    {7, column(3), 237, 27, 0, "AMP DECAY", false, -1},
    {1, column(0), 365, 27, 0, "LEVEL", false, -1},
    {12, column(1), 365, 27, 0, "DRIVE", false, -1},
    {9, column(2), 365, 27, 0, "CLICK", false, -1},
    {13, column(3), 365, 27, 0, "TONE", false, -1},
    {5, 100, 647, 24, 0, "ATTACK", false, 0},
    {6, 240, 647, 24, 0, "HOLD", false, 0},
    {8, 380, 647, 24, 0, "DECAY CURVE", false, 0},
    {10, 520, 647, 24, 0, "CLICK LENGTH", false, 0},
    {11, 660, 647, 24, 0, "CLICK TONE", false, 0},
    {15, 800, 647, 24, 0, "OFFSET", false, 0},
    {16, 940, 647, 24, 0, "PHASE", false, 0},
}};

constexpr std::array<Control, 11> masterRows{{
    {36, 82, 647, 23, 0, "BUS DRIVE", false, 2},
    {37, 191.5f, 647, 23, 0, "BUS TONE", false, 2},
    {38, 301, 647, 23, 0, "BITS", false, 2},
    {39, 410.5f, 647, 23, 0, "CRUSH MIX", false, 2},
    {40, 520, 647, 23, 0, "RUMBLE", false, 2},
    {41, 629.5f, 647, 23, 0, "RUMBLE DECAY", false, 2},
    {42, 739, 647, 23, 0, "RUMBLE TONE", false, 2},
    {43, 848.5f, 647, 23, 0, "DUCKING", false, 2},
    {44, 958, 647, 23, 0, "VELOCITY", false, 2},
    {45, 971, 49, 21, 0, "OUTPUT", false, -1},
    {46, 154, 744, 129, 24, "MIDI TUNING", true, -1},
}};

// Kick B repeats Kick A 18 parameters on: the upper rows 507 pixels to the right, the fine
// rows in the same place on page 1.
constexpr Control kickBRow(const Control& a) {
    Control b = a;
    b.param = a.param + 18;
    if (a.page == -1) {
        b.x = a.x + kickBShift;
    } else {
        b.page = 1;
    }
    return b;
}

constexpr std::array<Control, controlCount> buildTable() {
    std::array<Control, controlCount> rows{};
    unsigned n = 0;
    for (const Control& a : kickARows) rows[n++] = a;
    for (const Control& a : kickARows) rows[n++] = kickBRow(a);
    for (const Control& m : masterRows) rows[n++] = m;
    return rows;
}

constexpr std::array<Control, controlCount> table = buildTable();

constexpr bool within(float v, float low, float high) { return v >= low && v <= high; }
// Inclusive of all four edges.
constexpr bool inside(const Box& box, float px, float py) {
    return within(px, box.x, box.x + box.width) && within(py, box.y, box.y + box.height);
}

}  // namespace

const std::array<Control, controlCount>& controlTable() { return table; }

bool inHitBox(const Control& row, float px, float py) {
    if (row.choice) {
        return within(px, row.x, row.x + row.size) && within(py, row.y, row.y + row.height);
    }
    const float r = row.size;
    return within(px, row.x - r - 14, row.x + r + 14) && within(py, row.y - r - 12, row.y + r + 26);
}

int presetHoverAt(float px, float py) {
    for (unsigned b = 0; b < presetButtonBoxes.size(); ++b) {
        if (inside(presetButtonBoxes[b], px, py)) return static_cast<int>(b) + 1;
    }
    if (inside(presetBox, px, py)) return 4;
    return 0;
}

ClickArea clickAreaAt(float px, float py) {
    if (inside(presetBox, px, py)) {
        if (px < previousPresetBox.x) return ClickArea::presetMenu;
        return px < nextPresetBox.x ? ClickArea::previousPreset : ClickArea::nextPreset;
    }
    switch (presetHoverAt(px, py)) {
        case 1:
            return ClickArea::save;
        case 2:
            return ClickArea::load;
        case 3:
            return ClickArea::folder;
        default:
            break;
    }
    constexpr std::array<ClickArea, tabCount> tabs{ClickArea::tab0, ClickArea::tab1,
                                                   ClickArea::tab2};
    for (unsigned tab = 0; tab < tabCount; ++tab) {
        if (inside(tabBox(tab), px, py)) return tabs[tab];
    }
    if (inside(triggerBox, px, py)) return ClickArea::trigger;
    return ClickArea::none;
}

}  // namespace tarrabel
