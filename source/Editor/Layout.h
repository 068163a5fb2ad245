// The editor's fixed layout on its 1040 x 780 logical canvas: the palette, the table of
// control rows, the boxes of the header, preset bar, layer panels, tabs and footer, and the
// hit tests over them. Constant data and pure functions; painting, hit testing and menus
// read them.
#pragma once

#include <array>
#include <cstdint>

#include "Editor/Frame.h"

namespace tarrabel {

inline constexpr int canvasWidth = 1040;
inline constexpr int canvasHeight = 780;

// One row of the control layout. Knob: (x, y) centre, size the radius, height 0.
// Choice box: (x, y) top left, size the width. Logical pixels.
struct Control {
    std::uint32_t param;
    float x;
    float y;
    float size;
    float height;
    const char* label;
    bool choice;
    std::int32_t page;  // -1: always shown; 0, 1, 2: only on that fine-control page
};

inline constexpr unsigned controlCount = 47;

// The 47 rows in drawing and hit-test order.
const std::array<Control, controlCount>& controlTable();

// The fixed boxes, logical pixels. The header: the title and the line under it.
inline constexpr Box titleBox{85, 20, 350, 42};
inline constexpr Box subtitleBox{87, 59, 350, 22};
// The preset bar: the preset box (name and arrows, one click area), the bank's name under
// it and the buttons "SAVE AS...", "LOAD..." and "FOLDER" (in `presetHoverAt` order).
inline constexpr Box presetBox{478, 26, 401, 43};
inline constexpr Box presetNameBox{494, 26, 306, 43};
inline constexpr Box previousPresetBox{814, 26, 28, 43};
inline constexpr Box nextPresetBox{846, 26, 28, 43};
inline constexpr Box presetBankBox{478, 74, 138, 20};
inline constexpr std::array<Box, 3> presetButtonBoxes{{
    {620, 74, 104, 21},
    {734, 74, 64, 21},
    {809, 74, 70, 21},
}};

// A layer's panel: its fill, the accent stripe down its left edge, its title and number,
// and the left edge of its envelope diagram.
struct LayerPanel {
    Box panel;
    Box stripe;
    Box title;
    Box number;
    float diagramLeft;
};
inline constexpr std::array<LayerPanel, 2> layerPanels{{
    {{22, 105, 489, 410}, {22, 105, 3, 410}, {38, 113, 432, 21}, {472, 113, 26, 21}, 44},
    {{529, 105, 489, 410}, {529, 105, 3, 410}, {545, 113, 432, 21}, {979, 113, 26, 21}, 551},
}};

// The three tabs over the fine-control panel, the selected one underlined.
inline constexpr unsigned tabCount = 3;
constexpr Box tabBox(unsigned tab) {
    return {22.0f + 337.0f * static_cast<float>(tab), 531, 322, 33};
}
constexpr Box tabUnderline(unsigned tab) { return {tabBox(tab).x, 561, tabBox(tab).width, 3}; }
inline constexpr Box finePanelBox{22, 577, 996, 154};
inline constexpr Box pageNoteBox{42, 707, 956, 18};

// The footer: the rule over it, TRIGGER, the help line and the version.
inline constexpr Box footerRule{22, 738, 996, 1};
inline constexpr Box triggerBox{22, 744, 117, 24};
inline constexpr Box helpBox{299, 744, 650, 24};
inline constexpr Box versionBox{955, 744, 63, 24};

// Whether a row is drawn and hit while `page` is shown.
constexpr bool visibleOn(const Control& row, std::int32_t page) {
    return row.page == -1 || row.page == page;
}

// Whether the logical point lies in the row's hit box (inclusive bounds).
bool inHitBox(const Control& row, float px, float py);

// Preset-bar element under a logical point: 0 none, 1 "SAVE AS...", 2 "LOAD...",
// 3 "FOLDER", 4 the preset box (arrows included).
int presetHoverAt(float px, float py);

// What a click at a logical point lands on, before the control rows are tried.
enum class ClickArea {
    none,
    previousPreset,
    nextPreset,
    presetMenu,
    save,
    load,
    folder,
    tab0,
    tab1,
    tab2,
    trigger,
};
ClickArea clickAreaAt(float px, float py);

// The palette.
inline constexpr Argb backgroundColour = 0xFF0F1418;  // window background
inline constexpr Argb panelColour = 0xFF181F24;       // panels, buttons, tabs
inline constexpr Argb textColour = 0xFFE7EDEF;        // bright text
inline constexpr Argb mutedColour = 0xFF97AAB0;  // secondary text; controls of a layer that is off
inline constexpr Argb accentA = 0xFF94EDAE;      // Kick A (mint)
inline constexpr Argb accentB = 0xFFFFA75C;      // Kick B (orange)
inline constexpr Argb lineColour = 0xFF303E43;   // knob tracks, divider, diagram base lines
inline constexpr Argb highlightColour = 0xFF2B3A3E;  // hovered preset button, selected tab
inline constexpr Argb choiceFillColour = 0xFF263136;
inline constexpr Argb knobDiscColour = 0xFF12181C;
inline constexpr Argb hoverRingColour = 0x78DCEBF0;

}  // namespace tarrabel
