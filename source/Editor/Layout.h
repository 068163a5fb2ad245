// The editor's fixed layout on its 1040 x 780 logical canvas: the palette, the table of
// control rows, the fixed click areas of the preset bar, tabs and TRIGGER, and the hit
// boxes. Constant data and pure functions; painting, hit testing and menus read them.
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
