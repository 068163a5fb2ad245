#include "Editor/Linux/PopupMenu.h"

#include <cairo.h>

#include <cstdlib>

#include "Editor/Layout.h"
#include "Editor/Linux/BufferedWindow.h"
#include "Editor/Linux/CairoPainter.h"

namespace tarrabel {

struct PopupMenu::Level {
    const std::vector<MenuItem>* items = nullptr;
    MenuPanel panel;
    int parentRow = -1;  // the row of the level above that opened this one
    xcb_window_t window = 0;
    std::unique_ptr<BufferedWindow> buffer;
};

namespace {

xcb_window_t eventWindow(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
        case XCB_EXPOSE:
            return reinterpret_cast<const xcb_expose_event_t&>(event).window;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            return reinterpret_cast<const xcb_button_press_event_t&>(event).event;
        case XCB_MOTION_NOTIFY:
            return reinterpret_cast<const xcb_motion_notify_event_t&>(event).event;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return reinterpret_cast<const xcb_key_press_event_t&>(event).event;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            return reinterpret_cast<const xcb_enter_notify_event_t&>(event).event;
        default:
            return XCB_WINDOW_NONE;
    }
}

// Text widths as the cairo back end draws them, from a scratch context the menu keeps.
TextMeasure cairoMeasure() {
    struct Scratch {
        Scratch()
            : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
              cr(cairo_create(surface)) {}
        ~Scratch() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        cairo_surface_t* surface;
        cairo_t* cr;
    };
    auto scratch = std::make_shared<Scratch>();
    return [scratch](const std::string& text, float size, bool bold) {
        return measureText(scratch->cr, text, size, bold);
    };
}

// Rows a wheel notch scrolls.
constexpr int wheelRows = 3;

}  // namespace

PopupMenu::PopupMenu(XConnection& x, const Menu& shown, int rootX, int rootY, float scale)
    : x(x),
      menu(shown),
      metrics(scale),
      measure(cairoMeasure()),
      area(x.workAreaAt(rootX, rootY)),
      pointerX(rootX),
      pointerY(rootY) {
    open(menu.items, rootX, rootY, false, nullptr, -1);
    grab();
}

PopupMenu::~PopupMenu() {
    if (!done) {
        xcb_ungrab_pointer(x.get(), XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
    }
    closeFrom(0);
    xcb_flush(x.get());
}

void PopupMenu::grab() {
    const xcb_window_t window = levels.front()->window;
    const std::uint16_t events =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_grab_pointer_cookie_t pointer =
        xcb_grab_pointer(x.get(), 0, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
    xcb_grab_keyboard_cookie_t keyboard = xcb_grab_keyboard(
        x.get(), 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Without the grabs (another client holds them) the menu still works by its own windows'
    // events; the editor's window dismisses it on a click of its own.
    std::free(xcb_grab_pointer_reply(x.get(), pointer, nullptr));
    std::free(xcb_grab_keyboard_reply(x.get(), keyboard, nullptr));
}

void PopupMenu::open(const std::vector<MenuItem>& items, int rootX, int rootY, bool submenu,
                     const MenuPanel* parent, int parentRow) {
    auto level = std::make_unique<Level>();
    level->items = &items;
    level->parentRow = parentRow;
    level->panel = layoutPanel(items, metrics, measure, area);
    if (submenu && parent != nullptr) {
        placeSubmenu(level->panel, *parent, parentRow, metrics, area);
    } else {
        placeMenu(level->panel, rootX, rootY, area);
    }

    const xcb_screen_t& screen = x.screen();
    level->window = xcb_generate_id(x.get());
    const std::uint32_t values[] = {
        panelColour & 0xFFFFFF,
        1,  // override-redirect: no window manager frame, placed where asked
        1,  // save-under
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(
        x.get(), screen.root_depth, level->window, screen.root,
        static_cast<std::int16_t>(level->panel.x), static_cast<std::int16_t>(level->panel.y),
        static_cast<std::uint16_t>(level->panel.width),
        static_cast<std::uint16_t>(level->panel.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen.root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_SAVE_UNDER | XCB_CW_EVENT_MASK,
        values);
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, level->window,
                        x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    x.setText(level->window, "_NET_WM_NAME", "Tarrabel menu");
    level->buffer =
        std::make_unique<BufferedWindow>(x, level->window, screen.root_visual, screen.root_depth);
    xcb_map_window(x.get(), level->window);
    levels.push_back(std::move(level));
    paint(*levels.back());
}

void PopupMenu::closeFrom(std::size_t first) {
    while (levels.size() > first) {
        Level& level = *levels.back();
        level.buffer.reset();
        xcb_destroy_window(x.get(), level.window);
        levels.pop_back();
    }
}

void PopupMenu::paint(Level& level) {
    if (done) return;
    const Frame frame = menuFrame(level.panel, *level.items, metrics, measure);
    level.buffer->present(frame, level.panel.width, level.panel.height, true);
}

std::pair<int, int> PopupMenu::at(int rootX, int rootY) const {
    for (std::size_t i = levels.size(); i-- > 0;) {
        const MenuPanel& panel = levels[i]->panel;
        const int localX = rootX - panel.x;
        const int localY = rootY - panel.y;
        if (localX >= 0 && localX < panel.width && localY >= 0 && localY < panel.height) {
            return {static_cast<int>(i), rowAt(panel, *levels[i]->items, localX, localY, metrics)};
        }
    }
    return {-1, -1};
}

void PopupMenu::hover(int levelIndex, int row) {
    if (levelIndex < 0) {
        Level& last = *levels.back();
        if (last.panel.hovered != -1) {
            last.panel.hovered = -1;
            paint(last);
        }
        return;
    }
    const auto index = static_cast<std::size_t>(levelIndex);
    // Deeper levels stay only while the pointer is on the row that opened them.
    const bool keepNext = index + 1 < levels.size() && levels[index + 1]->parentRow == row;
    closeFrom(keepNext ? index + 2 : index + 1);
    Level& level = *levels[index];
    if (level.panel.hovered != row) {
        level.panel.hovered = row;
        paint(level);
    }
    if (row >= 0 && index + 1 == levels.size()) {
        const MenuItem& item = (*level.items)[static_cast<std::size_t>(row)];
        if (selectable(item) && !item.submenu.empty()) {
            const MenuPanel parent = level.panel;
            open(item.submenu, 0, 0, true, &parent, row);
        }
    }
    xcb_flush(x.get());
}

void PopupMenu::finish(int command) {
    if (done) return;
    done = true;
    chosen = command;
    xcb_ungrab_pointer(x.get(), XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
    for (const auto& level : levels) xcb_unmap_window(x.get(), level->window);
    xcb_flush(x.get());
}

void PopupMenu::dismiss() { finish(0); }

void PopupMenu::scroll(int levelIndex, int rows, int rootX, int rootY) {
    const auto index = static_cast<std::size_t>(levelIndex);
    Level& level = *levels[index];
    if (!scrollRows(level.panel, rows, metrics)) return;
    // Deeper levels belonged to a row that has moved.
    closeFrom(index + 1);
    const MenuPanel& panel = level.panel;
    level.panel.hovered = rowAt(panel, *level.items, rootX - panel.x, rootY - panel.y, metrics);
    paint(level);
    xcb_flush(x.get());
}

void PopupMenu::tick() {
    if (done || autoScrollLevel < 0 || autoScrollLevel >= static_cast<int>(levels.size())) return;
    scroll(autoScrollLevel, autoScrollRows, pointerX, pointerY);
}

bool PopupMenu::openHoveredSubmenu(bool hoverFirst) {
    Level& level = *levels.back();
    const int row = level.panel.hovered;
    if (row < 0) return false;
    const MenuItem& item = (*level.items)[static_cast<std::size_t>(row)];
    if (!selectable(item) || item.submenu.empty()) return false;
    const MenuPanel parent = level.panel;
    open(item.submenu, 0, 0, true, &parent, row);
    if (hoverFirst) {
        Level& opened = *levels.back();
        if (moveHover(opened.panel, *opened.items, MenuKey::home, metrics)) paint(opened);
    }
    return true;
}

void PopupMenu::key(xcb_keycode_t code) {
    struct Move {
        std::uint32_t symbol;
        std::uint32_t keypad;
        MenuKey key;
    };
    static constexpr Move moves[] = {
        {keyUp, keyKeypadUp, MenuKey::up},
        {keyDown, keyKeypadDown, MenuKey::down},
        {keyPageUp, keyKeypadPageUp, MenuKey::pageUp},
        {keyPageDown, keyKeypadPageDown, MenuKey::pageDown},
        {keyHome, keyKeypadHome, MenuKey::home},
        {keyEnd, keyKeypadEnd, MenuKey::end},
    };
    const auto is = [&](std::uint32_t symbol, std::uint32_t keypad) {
        return x.keyIs(code, symbol) || x.keyIs(code, keypad);
    };
    if (x.keyIs(code, keyEscape)) {
        finish(0);
        return;
    }
    Level& level = *levels.back();
    for (const Move& move : moves) {
        if (!is(move.symbol, move.keypad)) continue;
        autoScrollLevel = -1;
        if (moveHover(level.panel, *level.items, move.key, metrics)) paint(level);
        xcb_flush(x.get());
        return;
    }
    if (is(keyRight, keyKeypadRight)) {
        openHoveredSubmenu(true);
    } else if (is(keyLeft, keyKeypadLeft)) {
        if (levels.size() > 1) closeFrom(levels.size() - 1);
    } else if (is(keyReturn, keyKeypadEnter)) {
        const int row = level.panel.hovered;
        if (row < 0 || openHoveredSubmenu(true)) return;
        const MenuItem& item = (*level.items)[static_cast<std::size_t>(row)];
        if (selectable(item)) finish(item.command);
    }
    xcb_flush(x.get());
}

std::vector<MenuPanel> PopupMenu::panels() const {
    std::vector<MenuPanel> open;
    for (const auto& level : levels) open.push_back(level->panel);
    return open;
}

bool PopupMenu::handle(const xcb_generic_event_t& event) {
    const xcb_window_t window = eventWindow(event);
    bool ours = false;
    for (const auto& level : levels) ours = ours || level->window == window;
    if (!ours) return false;
    if (done) return true;

    switch (event.response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            if (expose.count != 0) break;
            for (const auto& level : levels) {
                if (level->window == window) paint(*level);
            }
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            pointerX = motion.root_x;
            pointerY = motion.root_y;
            const auto [level, row] = at(motion.root_x, motion.root_y);
            autoScrollLevel = -1;
            if (level >= 0) {
                const MenuPanel& panel = levels[static_cast<std::size_t>(level)]->panel;
                autoScrollRows =
                    scrollArrowAt(panel, motion.root_x - panel.x, motion.root_y - panel.y, metrics);
                if (autoScrollRows != 0) autoScrollLevel = level;
            }
            hover(level, row);
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
            const auto [level, row] = at(press.root_x, press.root_y);
            if (level < 0) {
                if (press.detail <= 3) finish(0);
                break;
            }
            if (press.detail == 4 || press.detail == 5) {
                scroll(level, press.detail == 4 ? -wheelRows : wheelRows, press.root_x,
                       press.root_y);
                break;
            }
            if (press.detail > 3) break;  // sideways wheel
            const MenuPanel& panel = levels[static_cast<std::size_t>(level)]->panel;
            const int arrow =
                scrollArrowAt(panel, press.root_x - panel.x, press.root_y - panel.y, metrics);
            if (arrow != 0) {
                scroll(level, arrow, press.root_x, press.root_y);
                break;
            }
            hover(level, row);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (release.detail > 3) break;
            const auto [level, row] = at(release.root_x, release.root_y);
            if (level < 0 || row < 0) break;
            const MenuItem& item =
                (*levels[static_cast<std::size_t>(level)]->items)[static_cast<std::size_t>(row)];
            if (selectable(item) && item.submenu.empty()) finish(item.command);
            break;
        }
        case XCB_KEY_PRESS:
            key(reinterpret_cast<const xcb_key_press_event_t&>(event).detail);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace tarrabel
