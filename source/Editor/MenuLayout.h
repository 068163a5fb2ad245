// Geometry, scrolling and frames of the editor's own pop-up menus (the Linux back end draws
// them; Windows has native ones): row heights, widths from the texts' measured widths capped
// to a readable width, placement within the work area of the monitor the menu opens on,
// scrolling when a level is taller than that area, keyboard and wheel navigation, hit
// testing, and the frame of one open level in the editor's palette. Device pixels
// throughout. Pure functions on plain values; any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Editor/EditorDesktop.h"
#include "Editor/Frame.h"

namespace tarrabel {

// The width of a text at a pixel size, as the back end would draw it.
using TextMeasure = std::function<float(const std::string& utf8, float size, bool bold)>;

// X11 sizes and positions windows with 16-bit fields.
inline constexpr int largestWindowSide = 32767;

// A rectangle of the screen in root coordinates: where menus may go.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// The area a menu opening at a root point may use: the monitor that holds the point (the
// nearest one when none does; the whole screen without monitors) cut down to the desktop's
// work area when it overlaps.
ScreenArea menuArea(const std::vector<ScreenArea>& monitors, const ScreenArea* workArea,
                    const ScreenArea& screen, int x, int y);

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
    int maximumWidth;  // longer texts end in an ellipsis, the full text in the help line
    int scrollArrowHeight;
    int helpLineHeight;  // one line of the help line under a level with cut texts
    int helpLinesAtMost;
    float textSize;
};

// One open level of a menu.
struct MenuPanel {
    int x = 0;  // top left, root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<int> rowTop;  // per item, in the level's unscrolled content
    std::vector<int> rowHeight;
    std::vector<bool> cut;  // per item: its text is wider than the level and ends in "..."
    int contentHeight = 0;  // all rows with the padding
    int helpLines = 0;      // lines under the rows for the full text of a cut item; 0: none
    bool scrolls = false;   // the rows do not all fit: scroll arrows at both ends
    int first = 0;          // the first row shown when scrolling
    int hovered = -1;       // row under the pointer or chosen by key, -1 for none
};

// The panel of `items` at (0, 0), at most as wide and as tall as `area` (and never beyond
// X11's limits); a level that does not fit scrolls, and opens with its checked row in view.
MenuPanel layoutPanel(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const TextMeasure& measure, const ScreenArea& area);

// Top left corner at the anchor, shifted to stay within the area (moved left, and above
// the anchor when there is no room below).
void placeMenu(MenuPanel& panel, int anchorX, int anchorY, const ScreenArea& area);
// A submenu beside row `row` of `parent` (as shown now, scrolled or not): right of it, or
// left when there is no room, on the side with more room when neither has enough; top
// level with the row, moved up to stay within the area.
void placeSubmenu(MenuPanel& panel, const MenuPanel& parent, int row, const MenuMetrics& metrics,
                  const ScreenArea& area);

// Where the rows are shown: the band between the scroll arrows, relative to the panel.
int viewTop(const MenuPanel& panel, const MenuMetrics& metrics);
int viewBottom(const MenuPanel& panel, const MenuMetrics& metrics);
// The top of row `row` relative to the panel as shown now.
int shownRowTop(const MenuPanel& panel, int row, const MenuMetrics& metrics);
// Whether row `row` is wholly in view.
bool rowShown(const MenuPanel& panel, int row, const MenuMetrics& metrics);
// The last row a scrolled level can start with.
int lastFirstRow(const MenuPanel& panel, const MenuMetrics& metrics);

// Scrolls by `rows` rows (negative: up), within the rows; false when it cannot move.
bool scrollRows(MenuPanel& panel, int rows, const MenuMetrics& metrics);
// Scrolls as little as needed to show row `row` whole.
void scrollToRow(MenuPanel& panel, int row, const MenuMetrics& metrics);

// The row under a point relative to the panel, or -1 (outside, padding, separator, arrows).
int rowAt(const MenuPanel& panel, const std::vector<MenuItem>& items, int x, int y,
          const MenuMetrics& metrics);
// The scroll arrow under a point relative to the panel: -1 up, +1 down, 0 none.
int scrollArrowAt(const MenuPanel& panel, int x, int y, const MenuMetrics& metrics);
// Whether a row reacts to the pointer: not a separator, not grayed.
bool selectable(const MenuItem& item);

// Keys a level reacts to.
enum class MenuKey { up, down, pageUp, pageDown, home, end };
// Moves the hovered row as the key says, to a selectable row, and scrolls to show it: up
// and down step (wrapping round at the ends), the page keys move by the rows in view,
// home and end go to the first and the last. False when no row is selectable.
bool moveHover(MenuPanel& panel, const std::vector<MenuItem>& items, MenuKey key,
               const MenuMetrics& metrics);

// The full text of a cut item cut into lines that fit the level's help line (at most
// `metrics.helpLinesAtMost`, the last then ending in "...").
std::vector<std::string> helpLineTexts(const std::string& text, const MenuPanel& panel,
                                       const MenuMetrics& metrics, const TextMeasure& measure);

// The frame of one level as shown now, in device pixels (scale 1): only the rows in view.
Frame menuFrame(const MenuPanel& panel, const std::vector<MenuItem>& items,
                const MenuMetrics& metrics, const TextMeasure& measure);

}  // namespace tarrabel
