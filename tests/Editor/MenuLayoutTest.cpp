// The editor's own pop-up menus as data: rows and widths, long texts capped with the full
// text in the help line, levels that fit the work area and scroll at any item count within
// X11's window limits, the keys and the wheel while scrolled, placement of menus and
// submenus near the area's edges and on the monitor they open on; and the double click
// that the Linux window recognises itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Editor/ClickTracker.h"
#include "Editor/Layout.h"
#include "Editor/MenuLayout.h"

namespace tarrabel::test {
namespace {

// 7 pixels a byte at 12 px, in proportion to the size.
float fakeMeasure(const std::string& text, float size, bool) {
    return static_cast<float>(text.size()) * 7.0f * size / 12.0f;
}

const ScreenArea hdScreen{0, 0, 1920, 1080};

MenuItem item(std::string text, int command, bool checked = false, bool grayed = false) {
    MenuItem made;
    made.text = std::move(text);
    made.command = command;
    made.checked = checked;
    made.grayed = grayed;
    return made;
}

MenuItem submenu(const char* text, std::vector<MenuItem> items) {
    MenuItem made;
    made.text = text;
    made.submenu = std::move(items);
    return made;
}

MenuItem separator() {
    MenuItem made;
    made.separator = true;
    return made;
}

Menu presetLikeMenu() {
    return Menu{{submenu("FACTORY PRESETS",
                         {item("01  Warehouse 909", 100, true), item("02  Sub Pressure", 101)}),
                 submenu("USER PRESETS", {item("No presets yet - use SAVE AS...", 0, false, true)}),
                 separator(), item("Save as...", 1), item("Load file...", 2),
                 item("Open user preset folder", 3)}};
}

std::vector<MenuItem> userPresets(int count) {
    std::vector<MenuItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items.push_back(item("Kick " + std::to_string(i), 1000 + i));
    return items;
}

std::vector<const TextBox*> textsOf(const Frame& frame) {
    std::vector<const TextBox*> texts;
    for (const DrawOp& op : frame.ops) {
        if (const auto* text = std::get_if<TextBox>(&op)) texts.push_back(text);
    }
    return texts;
}

TEST(MenuLayout, RowsSeparatorsAndWidthFollowTheItemsAndTheScale) {
    const Menu menu = presetLikeMenu();
    const MenuMetrics one(1.0f);
    const MenuPanel panel = layoutPanel(menu.items, one, fakeMeasure, hdScreen);
    ASSERT_EQ(panel.rowTop.size(), 6u);
    EXPECT_EQ(panel.rowTop[0], one.padding);
    EXPECT_EQ(panel.rowHeight[2], one.separatorHeight);
    EXPECT_EQ(panel.height, 2 * one.padding + 5 * one.rowHeight + one.separatorHeight);
    EXPECT_FALSE(panel.scrolls);
    EXPECT_EQ(panel.helpLines, 0);
    // "Open user preset folder": 23 bytes of 7 pixels, plus both columns.
    EXPECT_EQ(panel.width, one.checkColumn + one.arrowColumn + 23 * 7);

    const MenuPanel doubled = layoutPanel(menu.items, MenuMetrics(2.0f), fakeMeasure, hdScreen);
    EXPECT_EQ(doubled.height, 2 * panel.height);
    EXPECT_EQ(doubled.width, 2 * panel.width);

    // Rows under points: separators and the padding are no row.
    EXPECT_EQ(rowAt(panel, menu.items, 20, one.padding + 1, one), 0);
    EXPECT_EQ(rowAt(panel, menu.items, 20, panel.rowTop[2] + 2, one), -1);
    EXPECT_EQ(rowAt(panel, menu.items, 20, panel.rowTop[5] + 3, one), 5);
    EXPECT_EQ(rowAt(panel, menu.items, 20, 1, one), -1);
    EXPECT_EQ(rowAt(panel, menu.items, panel.width, panel.rowTop[0] + 3, one), -1);
    EXPECT_FALSE(selectable(menu.items[1].submenu[0]));  // the grayed placeholder
    EXPECT_TRUE(selectable(menu.items[3]));
}

// A level fits the area it opens in and never exceeds what X11 can size a window to; the
// rest scrolls.
TEST(MenuLayout, TallLevelsFitTheAreaAndScroll) {
    const MenuMetrics metrics(1.0f);
    struct Case {
        int items;
        ScreenArea area;
        bool scrolls;
        int height;  // 0: all the rows
    };
    const Case cases[] = {
        {10, hdScreen, false, 0},
        {44, hdScreen, false, 0},  // 44 rows and the padding: 1064 pixels
        {45, hdScreen, true, 1080},
        {100, hdScreen, true, 1080},
        {2000, hdScreen, true, 1080},
        {2000, {0, 0, 1920, 40000}, false, 0},  // 48,008 pixels would be drawn into nothing
        {3000, {0, 0, 1920, 100000}, true, largestWindowSide},
        {2000, {0, 0, 1920, 20}, true, 2 * 18 + 24},  // at least one row between the arrows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.items << " items, area " << c.area.height);
        const std::vector<MenuItem> items = userPresets(c.items);
        const MenuPanel panel = layoutPanel(items, metrics, fakeMeasure, c.area);
        const int all = 2 * metrics.padding + c.items * metrics.rowHeight;
        EXPECT_EQ(panel.contentHeight, all);
        // 40,000 pixels of area still cannot hold a 48,008-pixel window.
        const bool scrolls = c.scrolls || all > largestWindowSide;
        EXPECT_EQ(panel.scrolls, scrolls);
        EXPECT_LE(panel.height, largestWindowSide);
        if (!scrolls) {
            EXPECT_EQ(panel.height, all);
        } else if (c.height != 0) {
            EXPECT_EQ(panel.height, c.scrolls ? c.height : largestWindowSide);
        }
        if (scrolls) {
            // The last row can be scrolled to and shown whole.
            MenuPanel scrolled = panel;
            scrollToRow(scrolled, c.items - 1, metrics);
            EXPECT_TRUE(rowShown(scrolled, c.items - 1, metrics));
            EXPECT_EQ(scrolled.first, lastFirstRow(scrolled, metrics));
            EXPECT_FALSE(scrollRows(scrolled, 1, metrics));
        }
    }
}

TEST(MenuLayout, KeysAndTheWheelMoveThroughAScrolledLevel) {
    const MenuMetrics metrics(1.0f);
    std::vector<MenuItem> items = userPresets(2000);
    items[1999].grayed = true;  // the key skips what cannot be chosen
    MenuPanel panel = layoutPanel(items, metrics, fakeMeasure, hdScreen);
    ASSERT_TRUE(panel.scrolls);
    const int inView = (viewBottom(panel, metrics) - viewTop(panel, metrics)) / metrics.rowHeight;
    EXPECT_EQ(inView, (1080 - 2 * metrics.scrollArrowHeight) / metrics.rowHeight);

    struct Step {
        MenuKey key;
        int hovered;
        int first;  // the least scrolling that shows it
    };
    const int page = inView - 1;
    const Step steps[] = {
        {MenuKey::down, 0, 0},
        {MenuKey::pageDown, page, 0},
        {MenuKey::pageDown, 2 * page, page},
        {MenuKey::end, 1998, 1998 - page},
        {MenuKey::down, 0, 0},  // round to the top
        {MenuKey::up, 1998, 1998 - page},
        {MenuKey::pageUp, 1998 - page, 1998 - page},
        {MenuKey::pageUp, 1998 - 2 * page, 1998 - 2 * page},
        {MenuKey::home, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(step.key));
        ASSERT_TRUE(moveHover(panel, items, step.key, metrics));
        EXPECT_EQ(panel.hovered, step.hovered);
        EXPECT_EQ(panel.first, step.first);
        EXPECT_TRUE(rowShown(panel, panel.hovered, metrics));
    }

    // The wheel: three rows a notch, within the rows. The row under a point follows.
    EXPECT_TRUE(scrollRows(panel, 3, metrics));
    EXPECT_EQ(panel.first, 3);
    const int firstRowY = viewTop(panel, metrics) + 2;
    EXPECT_EQ(rowAt(panel, items, 20, firstRowY, metrics), 3);
    EXPECT_EQ(rowAt(panel, items, 20, firstRowY + 10 * metrics.rowHeight, metrics), 13);
    EXPECT_TRUE(scrollRows(panel, -30, metrics));
    EXPECT_EQ(panel.first, 0);
    EXPECT_FALSE(scrollRows(panel, -3, metrics));
    // The arrows: no row, but a direction.
    EXPECT_EQ(rowAt(panel, items, 20, 2, metrics), -1);
    EXPECT_EQ(scrollArrowAt(panel, 20, 2, metrics), -1);
    EXPECT_EQ(scrollArrowAt(panel, 20, panel.height - 2, metrics), 1);
    EXPECT_EQ(scrollArrowAt(panel, 20, panel.height / 2, metrics), 0);

    // A level with nothing to choose takes no key.
    std::vector<MenuItem> none = {item("No presets yet - use SAVE AS...", 0, false, true)};
    MenuPanel empty = layoutPanel(none, metrics, fakeMeasure, hdScreen);
    EXPECT_FALSE(moveHover(empty, none, MenuKey::down, metrics));
    EXPECT_EQ(empty.hovered, -1);
}

TEST(MenuLayout, AScrolledFrameDrawsTheRowsInViewAndBothArrows) {
    const MenuMetrics metrics(1.0f);
    std::vector<MenuItem> items = userPresets(2000);
    items[1500].checked = true;
    MenuPanel panel = layoutPanel(items, metrics, fakeMeasure, hdScreen);
    EXPECT_TRUE(rowShown(panel, 1500, metrics));  // it opens with the check mark in view
    panel.hovered = 1500;
    const Frame frame = menuFrame(panel, items, metrics, fakeMeasure);
    const std::vector<const TextBox*> texts = textsOf(frame);
    const int inView = (viewBottom(panel, metrics) - viewTop(panel, metrics)) / metrics.rowHeight;
    ASSERT_EQ(static_cast<int>(texts.size()), inView);
    EXPECT_EQ(texts.front()->text, "Kick " + std::to_string(panel.first));
    EXPECT_EQ(texts.back()->text, "Kick 1500");
    int checks = 0;
    int arrows = 0;
    bool hovered = false;
    for (const DrawOp& op : frame.ops) {
        if (const auto* line = std::get_if<StrokePolyline>(&op)) {
            checks += line->pen.colour == accentA;
            arrows += line->pen.colour == textColour;  // both ends can still move
        } else if (const auto* fill = std::get_if<FillBox>(&op)) {
            hovered =
                hovered || (fill->colour == highlightColour &&
                            fill->box.y == static_cast<float>(shownRowTop(panel, 1500, metrics)));
        }
        // Nothing is drawn outside the window.
        if (const auto* text = std::get_if<TextBox>(&op)) {
            EXPECT_GE(text->box.y, static_cast<float>(viewTop(panel, metrics)));
            EXPECT_LE(text->box.y + text->box.height,
                      static_cast<float>(viewBottom(panel, metrics)));
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(arrows, 2);
    EXPECT_TRUE(hovered);
}

TEST(MenuLayout, LongTextsAreCappedWithTheFullTextInTheHelpLine) {
    const MenuMetrics metrics(1.0f);
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "Long name " + std::to_string(i % 10);  // 220 bytes
    std::vector<MenuItem> items = {item("Short", 1000), item(longName, 1001)};
    MenuPanel panel = layoutPanel(items, metrics, fakeMeasure, hdScreen);
    EXPECT_EQ(panel.width, metrics.maximumWidth);
    EXPECT_EQ(panel.cut, (std::vector<bool>{false, true}));
    // 220 bytes at 11 px are 1412 pixels, in lines of 404: four lines.
    EXPECT_EQ(panel.helpLines, 4);
    EXPECT_EQ(panel.height, panel.contentHeight + 4 * metrics.helpLineHeight);

    const std::vector<std::string> lines = helpLineTexts(longName, panel, metrics, fakeMeasure);
    ASSERT_EQ(lines.size(), 4u);
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, longName);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(fakeMeasure(lines[i], 11, false), static_cast<float>(panel.width - 16));
    }
    // Multi-byte characters are never split.
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
    for (const std::string& line : helpLineTexts(accented, panel, metrics, fakeMeasure)) {
        EXPECT_EQ(line.size() % 2, 0u);
    }

    // The help line shows the hovered cut item only.
    panel.hovered = 0;
    const Frame plain = menuFrame(panel, items, metrics, fakeMeasure);
    EXPECT_EQ(textsOf(plain).size(), 2u);
    panel.hovered = 1;
    const Frame helped = menuFrame(panel, items, metrics, fakeMeasure);
    const std::vector<const TextBox*> texts = textsOf(helped);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[2]->text, lines[0]);
    EXPECT_EQ(texts[2]->colour, mutedColour);
}

TEST(MenuLayout, MenusAndSubmenusStayInTheArea) {
    MenuPanel panel;
    panel.width = 200;
    panel.height = 300;
    const ScreenArea screen{0, 0, 1000, 800};
    placeMenu(panel, 100, 50, screen);
    EXPECT_EQ(panel.x, 100);
    EXPECT_EQ(panel.y, 50);
    placeMenu(panel, 900, 600, screen);  // no room right or below: left, and above
    EXPECT_EQ(panel.x, 800);
    EXPECT_EQ(panel.y, 300);
    panel.height = 700;
    placeMenu(panel, 900, 400, screen);  // neither above nor below: as low as it fits
    EXPECT_EQ(panel.y, 100);

    const MenuMetrics metrics(1.0f);
    struct Case {
        const char* what;
        int parentX;
        int subWidth;
        int row;
        ScreenArea area;
        int x;  // expected
        int y;
    };
    const int overlap = metrics.padding / 2;
    const Case cases[] = {
        {"right of the parent", 100, 150, 1, screen, 300 - overlap, 50 + 28 - metrics.padding},
        {"no room right: left", 800, 150, 0, screen, 800 - 150 + overlap, 50},
        {"room on neither side: the wider one, inside", 300, 600, 0, screen, 400, 50},
        {"room on neither side, more left", 500, 600, 0, screen, 0, 50},
        {"second monitor",
         2100,
         150,
         1,
         {1920, 0, 1280, 1024},
         2300 - overlap,
         50 + 28 - metrics.padding},
        {"second monitor, at its right edge",
         3000,
         150,
         1,
         {1920, 0, 1280, 1024},
         3000 - 150 + overlap,
         50 + 28 - metrics.padding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuPanel parent;
        parent.x = c.parentX;
        parent.y = 50;
        parent.width = 200;
        parent.height = 100;
        parent.rowTop = {4, 28};
        parent.rowHeight = {24, 24};
        MenuPanel sub;
        sub.width = c.subWidth;
        sub.height = 80;
        placeSubmenu(sub, parent, c.row, metrics, c.area);
        EXPECT_EQ(sub.x, c.x);
        EXPECT_EQ(sub.y, c.y);
        EXPECT_GE(sub.x, c.area.x);
        EXPECT_LE(sub.x + sub.width, c.area.x + c.area.width);
    }

    // A submenu of a scrolled parent opens at its row as shown; near the bottom it moves up.
    std::vector<MenuItem> items = userPresets(2000);
    MenuPanel parent = layoutPanel(items, metrics, fakeMeasure, hdScreen);
    placeMenu(parent, 0, 0, hdScreen);
    parent.first = 970;
    MenuPanel sub;
    sub.width = 150;
    sub.height = 80;
    placeSubmenu(sub, parent, 1000, metrics, hdScreen);
    EXPECT_EQ(sub.y, metrics.scrollArrowHeight + 30 * metrics.rowHeight - metrics.padding);
    sub.height = 1000;
    placeSubmenu(sub, parent, 1000, metrics, hdScreen);
    EXPECT_EQ(sub.y, 80);
}

TEST(MenuLayout, MenusUseTheWorkAreaOfTheMonitorTheyOpenOn) {
    const ScreenArea screen{0, 0, 3200, 1080};
    const std::vector<ScreenArea> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const ScreenArea panels{0, 32, 3200, 1016};  // a panel along the top, one at the bottom
    struct Case {
        int x, y;
        bool withMonitors;
        bool withWorkArea;
        ScreenArea area;
    };
    const Case cases[] = {
        {100, 100, true, false, monitors[0]},
        {2000, 100, true, false, monitors[1]},
        {2000, 100, true, true, {1920, 32, 1280, 992}},
        {3300, 2000, true, false, monitors[1]},  // off every monitor: the nearest
        {100, 100, false, true, panels},
        {100, 100, false, false, screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        const std::vector<ScreenArea> none;
        EXPECT_EQ(menuArea(c.withMonitors ? monitors : none, c.withWorkArea ? &panels : nullptr,
                           screen, c.x, c.y),
                  c.area);
    }
}

TEST(MenuLayout, FrameShowsChecksGrayedItemsSubmenusAndTheHoveredRow) {
    const Menu menu = presetLikeMenu();
    const MenuMetrics metrics(1.0f);
    MenuPanel factory = layoutPanel(menu.items[0].submenu, metrics, fakeMeasure, hdScreen);
    factory.hovered = 1;
    const Frame frame = menuFrame(factory, menu.items[0].submenu, metrics, fakeMeasure);
    EXPECT_EQ(frame.clear, panelColour);
    int checks = 0;
    int texts = 0;
    bool hoverFill = false;
    for (const DrawOp& op : frame.ops) {
        if (const auto* line = std::get_if<StrokePolyline>(&op)) {
            if (line->pen.colour == accentA) ++checks;
        } else if (const auto* text = std::get_if<TextBox>(&op)) {
            ++texts;
            EXPECT_EQ(text->colour, textColour);
        } else if (const auto* fill = std::get_if<FillBox>(&op)) {
            hoverFill = hoverFill || (fill->colour == highlightColour &&
                                      fill->box.y == static_cast<float>(factory.rowTop[1]));
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(texts, 2);
    EXPECT_TRUE(hoverFill);

    // The grayed placeholder is drawn muted and is never highlighted; "&" stays as it is.
    std::vector<MenuItem> user = {item("No presets yet - use SAVE AS...", 0, false, true),
                                  item("Rock & Roll", 1000)};
    MenuPanel panel = layoutPanel(user, metrics, fakeMeasure, hdScreen);
    panel.hovered = 0;
    const Frame userFrame = menuFrame(panel, user, metrics, fakeMeasure);
    for (const DrawOp& op : userFrame.ops) {
        if (const auto* fill = std::get_if<FillBox>(&op)) {
            EXPECT_NE(fill->colour, highlightColour);
        }
    }
    const std::vector<const TextBox*> shown = textsOf(userFrame);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->colour, mutedColour);
    EXPECT_EQ(shown[1]->text, "Rock & Roll");

    // Submenu rows carry an arrow.
    const MenuPanel main = layoutPanel(menu.items, metrics, fakeMeasure, hdScreen);
    int arrows = 0;
    for (const DrawOp& op : menuFrame(main, menu.items, metrics, fakeMeasure).ops) {
        if (const auto* line = std::get_if<StrokePolyline>(&op))
            arrows += line->pen.colour == textColour;
    }
    EXPECT_EQ(arrows, 2);
}

TEST(ClickTracker, SecondPressOnTheSameSpotWithinTheTimeIsADoubleClick) {
    struct Press {
        std::uint32_t time;
        int x;
        int y;
        bool isDouble;
    };
    const std::vector<std::vector<Press>> sequences = {
        {{1000, 50, 50, false}, {1300, 51, 49, true}},
        {{1000, 50, 50, false}, {1400, 50, 50, true}},
        {{1000, 50, 50, false}, {1401, 50, 50, false}},
        {{1000, 50, 50, false}, {1100, 53, 50, false}},
        {{1000, 50, 50, false}, {1100, 50, 50, true}, {1200, 50, 50, false}},  // a third
        {{0xFFFFFF00u, 5, 5, false}, {0x40, 5, 5, true}},  // the server clock wraps
    };
    for (const auto& sequence : sequences) {
        ClickTracker clicks;
        for (const Press& p : sequence) EXPECT_EQ(clicks.press(p.time, p.x, p.y), p.isDouble);
    }
}

}  // namespace
}  // namespace tarrabel::test
