// Geometry and frames of the pop-up menus, apart from X: row heights, widths from the
// texts' measured widths, placement on the screen, hit testing, and the frame of one open
// level in the editor's palette. Device pixels throughout. Pure functions; any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Editor/EditorWindow.h"
#include "Editor/Frame.h"

namespace tarrabel {

// The width of a text at a pixel size, as the back end would draw it.
using TextMeasure = std::function<float(const std::string& utf8, float size, bool bold)>;

// The menu's sizes at one content scale.
struct MenuMetrics {
    explicit MenuMetrics(float scale);
    float scale;
    int rowHeight;
    int separatorHeight;
    int padding;      // above the first and below the last row
    int checkColumn;  // left of the texts: the check mark
    int arrowColumn;  // right of the texts: the submenu arrow
    int minimumWidth;
    float textSize;
};

// One open level of a menu.
struct MenuPanel {
    int x = 0;  // top left, root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<int> rowTop;  // per item, relative to the panel
    std::vector<int> rowHeight;
    int hovered = -1;  // row under the pointer, -1 for none
};

// The panel of `items` at (0, 0).
MenuPanel layoutPanel(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const TextMeasure& measure);

// Top left corner at the anchor, shifted to stay within the screen (moved left, and above
// the anchor when there is no room below).
void placeMenu(MenuPanel& panel, int anchorX, int anchorY, int screenWidth, int screenHeight);
// A submenu beside row `row` of `parent`: right of it, or left when there is no room.
void placeSubmenu(MenuPanel& panel, const MenuPanel& parent, int row, const MenuMetrics& metrics,
                  int screenWidth, int screenHeight);

// The row under a point relative to the panel, or -1 (outside, padding, separator).
int rowAt(const MenuPanel& panel, const std::vector<MenuItem>& items, int x, int y);
// Whether a row reacts to the pointer: not a separator, not grayed.
bool selectable(const MenuItem& item);

// The frame of one level, in device pixels (scale 1).
Frame menuFrame(const MenuPanel& panel, const std::vector<MenuItem>& items,
                const MenuMetrics& metrics);

}  // namespace tarrabel
