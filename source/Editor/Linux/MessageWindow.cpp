#include "Editor/Linux/MessageWindow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Editor/Layout.h"
#include "Editor/Linux/BufferedWindow.h"
#include "Editor/Linux/CairoPainter.h"

namespace tarrabel {
namespace {

constexpr float logicalWidth = 440;
constexpr float padding = 20;
constexpr float iconColumn = 46;
constexpr float buttonWidth = 88;
constexpr float buttonHeight = 28;

// Words of one paragraph joined into lines no wider than `width`; a word wider than a line
// stands alone (the text box cuts it with an ellipsis).
void wrapParagraph(const std::string& paragraph, float width, float size,
                   const TextMeasure& measure, std::vector<std::string>& lines) {
    std::istringstream words(paragraph);
    std::string word;
    std::string line;
    while (words >> word) {
        std::string candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (!line.empty() && measure(candidate, size, false) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    lines.push_back(line);
}

}  // namespace

MessageLayout layoutMessage(const std::string& utf8, float scale, const TextMeasure& measure) {
    MessageLayout layout;
    layout.scale = scale;
    layout.textSize = 13 * scale;
    layout.lineHeight = std::round(19 * scale);
    const float textWidth = (logicalWidth - iconColumn - 2 * padding) * scale;
    std::istringstream paragraphs(utf8);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        wrapParagraph(paragraph, textWidth, layout.textSize, measure, layout.lines);
    }
    if (layout.lines.empty()) layout.lines.emplace_back();
    layout.width = static_cast<int>(std::lround(logicalWidth * scale));
    const float textHeight = static_cast<float>(layout.lines.size()) * layout.lineHeight;
    const float iconHeight = 32 * scale;
    const float buttonTop = padding * scale + std::max(textHeight, iconHeight) + 18 * scale;
    layout.button = {(logicalWidth - padding - buttonWidth) * scale, buttonTop, buttonWidth * scale,
                     buttonHeight * scale};
    layout.height = static_cast<int>(std::lround(buttonTop + (buttonHeight + padding) * scale));
    return layout;
}

Frame messageFrame(const MessageLayout& layout, bool buttonHovered) {
    Frame frame;
    frame.clear = panelColour;
    const float s = layout.scale;
    // A warning sign: a triangle in the Kick B accent with an exclamation mark.
    const float left = padding * s;
    const float top = padding * s;
    frame.ops.emplace_back(StrokePolyline{{{left + 14 * s, top + 2 * s},
                                           {left + 28 * s, top + 28 * s},
                                           {left, top + 28 * s},
                                           {left + 14 * s, top + 2 * s}},
                                          Pen{accentB, 2.5f * s, false}});
    frame.ops.emplace_back(
        TextBox{"!", {left, top + 9 * s, 28 * s, 19 * s}, 15 * s, accentB, true, true});
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        frame.ops.emplace_back(
            TextBox{layout.lines[i],
                    {(padding + iconColumn) * s, top + static_cast<float>(i) * layout.lineHeight,
                     (logicalWidth - iconColumn - 2 * padding) * s, layout.lineHeight},
                    layout.textSize,
                    textColour,
                    false,
                    false});
    }
    frame.ops.emplace_back(
        FillBox{layout.button, buttonHovered ? highlightColour : choiceFillColour});
    frame.ops.emplace_back(TextBox{"OK", layout.button, 12 * s, accentA, true, true});
    // A frame in the line colour: without a window manager there is no other edge.
    const auto w = static_cast<float>(layout.width);
    const auto h = static_cast<float>(layout.height);
    const float edge = std::max(1.0f, std::round(s));
    frame.ops.emplace_back(FillBox{{0, 0, w, edge}, lineColour});
    frame.ops.emplace_back(FillBox{{0, h - edge, w, edge}, lineColour});
    frame.ops.emplace_back(FillBox{{0, 0, edge, h}, lineColour});
    frame.ops.emplace_back(FillBox{{w - edge, 0, edge, h}, lineColour});
    return frame;
}

MessageWindow::MessageWindow(XConnection& x, const std::string& utf8, xcb_window_t owner,
                             xcb_window_t over, float scale)
    : x(x), message(utf8) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    layout = layoutMessage(message, scale, [cr](const std::string& text, float size, bool bold) {
        return measureText(cr, text, size, bold);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    const xcb_screen_t& screen = x.screen();
    int left = (screen.width_in_pixels - layout.width) / 2;
    int top = (screen.height_in_pixels - layout.height) / 2;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), over), nullptr);
    if (geometry != nullptr) {
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            x.get(), xcb_translate_coordinates(x.get(), over, screen.root, 0, 0), nullptr);
        if (origin != nullptr) {
            left = origin->dst_x + (geometry->width - layout.width) / 2;
            top = origin->dst_y + (geometry->height - layout.height) / 2;
            std::free(origin);
        }
        std::free(geometry);
    }
    left = std::clamp(left, 0, std::max(0, screen.width_in_pixels - layout.width));
    top = std::clamp(top, 0, std::max(0, screen.height_in_pixels - layout.height));

    window = xcb_generate_id(x.get());
    const std::uint32_t values[] = {
        panelColour & 0xFFFFFF, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                    XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(x.get(), screen.root_depth, window, screen.root,
                      static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                      static_cast<std::uint16_t>(layout.width),
                      static_cast<std::uint16_t>(layout.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    x.setText(window, "WM_NAME", messageCaption, false);
    x.setText(window, "_NET_WM_NAME", messageCaption);
    const char wmClass[] = "tarrabel\0Tarrabel";
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof(wmClass), wmClass);
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    const xcb_atom_t protocols = x.atom("WM_DELETE_WINDOW");
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, x.atom("WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &protocols);
    if (owner != XCB_WINDOW_NONE) {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    // WM_NORMAL_HINTS: program position, fixed size.
    std::uint32_t hints[18] = {};
    hints[0] = 4 | 16 | 32;  // PPosition, PMinSize, PMaxSize
    hints[1] = static_cast<std::uint32_t>(left);
    hints[2] = static_cast<std::uint32_t>(top);
    hints[5] = hints[7] = static_cast<std::uint32_t>(layout.width);
    hints[6] = hints[8] = static_cast<std::uint32_t>(layout.height);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);

    buffer = std::make_unique<BufferedWindow>(x, window, screen.root_visual, screen.root_depth);
    xcb_map_window(x.get(), window);
    xcb_flush(x.get());
}

MessageWindow::~MessageWindow() {
    buffer.reset();
    xcb_destroy_window(x.get(), window);
    xcb_flush(x.get());
}

void MessageWindow::paint() {
    if (isClosed) return;
    buffer->present(messageFrame(layout, hovered), layout.width, layout.height, true);
}

void MessageWindow::close() {
    if (isClosed) return;
    isClosed = true;
    xcb_unmap_window(x.get(), window);
    xcb_flush(x.get());
}

bool MessageWindow::handle(const xcb_generic_event_t& event) {
    const auto inButton = [this](int px, int py) {
        return px >= layout.button.x && px < layout.button.x + layout.button.width &&
               py >= layout.button.y && py < layout.button.y + layout.button.height;
    };
    switch (event.response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            if (expose.window != window) return false;
            if (expose.count == 0) paint();
            return true;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            if (motion.event != window) return false;
            const bool over = inButton(motion.event_x, motion.event_y);
            if (over != hovered) {
                hovered = over;
                paint();
            }
            return true;
        }
        case XCB_LEAVE_NOTIFY: {
            const auto& leave = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
            if (leave.event != window) return false;
            if (hovered) {
                hovered = false;
                paint();
            }
            return true;
        }
        case XCB_BUTTON_PRESS: {
            const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (press.event != window) return false;
            pressed = press.detail == 1 && inButton(press.event_x, press.event_y);
            return true;
        }
        case XCB_BUTTON_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
            if (release.event != window) return false;
            if (pressed && release.detail == 1 && inButton(release.event_x, release.event_y)) {
                close();
            }
            pressed = false;
            return true;
        }
        case XCB_KEY_PRESS: {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            if (key.event != window) return false;
            if (x.keyIs(key.detail, keyEscape) || x.keyIs(key.detail, keyReturn) ||
                x.keyIs(key.detail, keyKeypadEnter)) {
                close();
            }
            return true;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.window != window) return false;
            if (message.type == x.atom("WM_PROTOCOLS") &&
                message.data.data32[0] == x.atom("WM_DELETE_WINDOW")) {
                close();
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tarrabel
