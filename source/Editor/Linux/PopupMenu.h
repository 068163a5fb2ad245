// The editor's pop-up menus on X11: one override-redirect window per open level (the menu,
// then the submenu under the pointer), drawn with the frame back end in the editor's
// palette, with check marks, grayed items and submenus. A level taller than the work area
// scrolls (wheel, keys, the arrows at its ends); long texts end in an ellipsis with the full
// text in the level's help line. The menu takes the pointer and the keyboard while it is
// open; it ends with a command when an item is clicked or chosen with Enter, with 0 on a
// click outside it or Escape. It runs no loop of its own: the editor's desktop (X11Desktop)
// passes it the window's events and timer ticks and collects the result. User-interface
// thread.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "Editor/EditorDesktop.h"
#include "Editor/Linux/XConnection.h"
#include "Editor/MenuLayout.h"

namespace tarrabel {

class BufferedWindow;

class PopupMenu {
public:
    // Shows `menu` with its top left corner at a root point (moved to stay on screen).
    PopupMenu(XConnection& x, const Menu& menu, int rootX, int rootY, float scale);
    // Closes every level and gives the pointer and keyboard back.
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Handles `event` when it is the menu's (any of its windows); false otherwise.
    bool handle(const xcb_generic_event_t& event);
    // Ends the menu with 0, as a click outside it does.
    void dismiss();
    // On the window's timer: scrolls while the pointer rests on a scroll arrow.
    void tick();

    bool finished() const { return done; }
    int command() const { return chosen; }
    // The root-relative rectangles of the open levels, outermost first (for tests).
    std::vector<MenuPanel> panels() const;

private:
    struct Level;

    void open(const std::vector<MenuItem>& items, int rootX, int rootY, bool submenu,
              const MenuPanel* parent, int parentRow);
    // Opens the submenu of the hovered row of the deepest level, if it has one.
    bool openHoveredSubmenu(bool hoverFirst);
    void key(xcb_keycode_t code);
    // Scrolls level `level` by `rows` and hovers what is now under the pointer.
    void scroll(int level, int rows, int rootX, int rootY);
    void closeFrom(std::size_t level);
    void paint(Level& level);
    // The level and row under a root point; level -1 when outside every level.
    std::pair<int, int> at(int rootX, int rootY) const;
    void hover(int level, int row);
    void finish(int command);
    void grab();

    XConnection& x;
    Menu menu;
    MenuMetrics metrics;
    TextMeasure measure;
    ScreenArea area;           // where the levels may go: the work area around the anchor
    int autoScrollLevel = -1;  // the level whose scroll arrow the pointer rests on
    int autoScrollRows = 0;
    int pointerX = 0;  // root coordinates, the last known
    int pointerY = 0;
    std::vector<std::unique_ptr<Level>> levels;
    bool done = false;
    int chosen = 0;
};

}  // namespace tarrabel
