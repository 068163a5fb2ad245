/*
 * Lays out, places, scrolls and draws one open level of a pop-up menu. layoutPanel must run first:
 * it measures the items and fills the MenuPanel whose row positions the other functions read.
 * placeMenu or placeSubmenu then gives that panel its corner, and the parent has to be placed
 * before its submenu. The drawing, hit testing and scrolling code shares viewTop, viewBottom and
 * shownRowTop, so a row is drawn and hit at the same pixels. The state that changes while the menu
 * is open is the first shown row and the hovered row, moved by scrollRows, scrollToRow and
 * moveHover.
 */
#include "Editor/MenuLayout.h"

#include <algorithm>
#include <cmath>

#include "Editor/Layout.h"

namespace tarrabel {
namespace {

// Rounds to whole pixels, halves away from zero: scaled(9, 1.5) is 13.5 and gives 14. The floor of
// 1 keeps rows, columns and bands from vanishing at a tiny scale.
int scaled(float logical, float scale) {
    return std::max(1, static_cast<int>(std::lround(logical * scale)));
}

// Counts the rows the panel was laid out with. Functions that also take the items use the smaller
// of the two counts, so neither list is read past its end.
int itemCount(const MenuPanel& panel) { return static_cast<int>(panel.rowTop.size()); }

// The width the row texts are drawn in, and the help line's.
int textWidth(const MenuPanel& panel, const MenuMetrics& metrics) {
    // The texts may run 8 logical pixels into the arrow column. At scale 1 a 200 pixel panel
    // leaves 200 - 28 - 28 + 8 = 152 for them, ending 20 pixels from the right edge, just short of
    // the submenu arrow.
    return panel.width - metrics.checkColumn - metrics.arrowColumn + scaled(8, metrics.scale);
}
// Left free on both sides of the help line. layoutPanel, helpLineTexts and menuFrame all subtract
// it twice, so the lines are counted, cut and drawn at one width.
int helpMargin(const MenuMetrics& metrics) { return scaled(8, metrics.scale); }
float helpTextSize(const MenuMetrics& metrics) { return 11 * metrics.scale; }

// The byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequenceLength(unsigned char lead) {
    // Tested from the highest lead down, because a four-byte lead passes the lower tests too.
    // Continuation bytes, 0x80 to 0xBF, fall through to 1.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The start of every character of `text`, and its end.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        // The clamp stops a sequence cut short by the end of the text from stepping past it. The
        // text "aé" has three bytes and gives the starts 0, 1 and 3.
        i = std::min(text.size(), i + sequenceLength(static_cast<unsigned char>(text[i])));
    }
    // With the end as an extra entry, character k spans starts[k] to starts[k + 1], and the size
    // less one is the character count, 0 for an empty text.
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// Each size is rounded on its own, so row positions add up in whole pixels: at scale 1.5 a row is
// 36 and a separator 14. The text size stays fractional, and the help line limit is a count, so it
// does not scale.
MenuMetrics::MenuMetrics(float s)
    : scale(s),
      rowHeight(scaled(24, s)),
      separatorHeight(scaled(9, s)),
      padding(scaled(4, s)),
      checkColumn(scaled(28, s)),
      arrowColumn(scaled(28, s)),
      minimumWidth(scaled(150, s)),
      maximumWidth(scaled(420, s)),
      scrollArrowHeight(scaled(18, s)),
      helpLineHeight(scaled(17, s)),
      helpLinesAtMost(4),
      textSize(12 * s) {}

// The highlight and the keyboard moves go by this test. rowAt rejects separators only, so a grayed
// row can still be hovered and show its full text in the help line.
bool selectable(const MenuItem& item) { return !item.separator && !item.grayed; }

ScreenArea menuArea(const std::vector<ScreenArea>& monitors, const ScreenArea* workArea,
                    const ScreenArea& screen, int x, int y) {
    ScreenArea area = screen;
    // Negative means no monitor has been measured yet, so the first usable one is taken at any
    // distance.
    long nearest = -1;
    for (const ScreenArea& monitor : monitors) {
        // An empty rectangle holds no pixel; it could otherwise win as the nearest and leave the
        // menu no room.
        if (monitor.width <= 0 || monitor.height <= 0) continue;
        // Distance to the monitor's nearest pixel column, 0 when the point is within its width.
        // For a monitor at 0 that is 1920 wide, x = 2000 gives 2000 - 1919 = 81.
        const long dx = std::max({monitor.x - x, 0, x - (monitor.x + monitor.width - 1)});
        const long dy = std::max({monitor.y - y, 0, y - (monitor.y + monitor.height - 1)});
        const long distance = dx * dx + dy * dy;
        // The strict comparison keeps the earlier monitor on a tie, for example when two monitors
        // cover the same area.
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            area = monitor;
        }
    }
    if (workArea != nullptr) {
        const int left = std::max(area.x, workArea->x);
        const int top = std::max(area.y, workArea->y);
        const int right = std::min(area.x + area.width, workArea->x + workArea->width);
        const int bottom = std::min(area.y + area.height, workArea->y + workArea->height);
        // Without an overlap the monitor's whole rectangle stays: a work area ending at 1920 and a
        // monitor starting there give left = right = 1920, which would be an empty area.
        if (right > left && bottom > top) area = {left, top, right - left, bottom - top};
    }
    return area;
}

// The steps depend on each other: the widest text sets the width, the width decides which texts
// are cut, the cut texts set the help lines, and these count towards the height that decides on
// scrolling.
MenuPanel layoutPanel(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const TextMeasure& measure, const ScreenArea& area) {
    MenuPanel panel;
    std::vector<float> widths(items.size(), 0.0f);
    float widest = 0;
    // Row tops include the upper padding. Two rows around a separator at scale 1 start at 4, 28
    // and 37, with a content height of 65.
    int y = metrics.padding;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        const int height = item.separator ? metrics.separatorHeight : metrics.rowHeight;
        panel.rowTop.push_back(y);
        panel.rowHeight.push_back(height);
        y += height;
        // Separators keep width 0, so they neither widen the panel nor count as cut.
        if (!item.separator) widths[i] = measure(item.text, metrics.textSize, false);
        widest = std::max(widest, widths[i]);
    }
    panel.contentHeight = y + metrics.padding;
    // The outer max keeps the limit from falling below the minimum width, since std::clamp needs
    // its bounds in order. In an area narrower than the minimum, the minimum width wins.
    const int widthLimit = std::max(
        metrics.minimumWidth, std::min({metrics.maximumWidth, area.width, largestWindowSide}));
    panel.width =
        std::clamp(metrics.checkColumn + metrics.arrowColumn + static_cast<int>(std::ceil(widest)),
                   metrics.minimumWidth, widthLimit);

    // Texts are cut only when the width limit bites. At scale 1 the widest panel, 420, leaves 372:
    // a text of 370 still fits and one of 380 is marked.
    const auto available = static_cast<float>(textWidth(panel, metrics));
    float widestCut = 0;
    panel.cut.assign(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (widths[i] > available) {
            panel.cut[i] = true;
            widestCut = std::max(widestCut, measure(items[i].text, helpTextSize(metrics), false));
        }
    }
    // One band serves all cut texts and is sized for the widest, so the level keeps its height as
    // the pointer moves. In a 420 pixel panel at scale 1 the help width is 404, and a text 900
    // wide there needs 3 lines.
    if (widestCut > 0) {
        const auto helpWidth = static_cast<float>(panel.width - 2 * helpMargin(metrics));
        panel.helpLines = std::clamp(static_cast<int>(std::ceil(widestCut / helpWidth)), 1,
                                     metrics.helpLinesAtMost);
    }

    const int heightLimit = std::min(area.height, largestWindowSide);
    panel.height = panel.contentHeight + panel.helpLines * metrics.helpLineHeight;
    if (panel.height > heightLimit) {
        // Set, like the height below, before scrollToRow runs: that function returns at once on a
        // panel that does not scroll, and it finds the view's lower end from the height.
        panel.scrolls = true;
        // At least one row between the arrows, whatever the area.
        panel.height = std::max(heightLimit, 2 * metrics.scrollArrowHeight + metrics.rowHeight +
                                                 panel.helpLines * metrics.helpLineHeight);
        // It opens with the checked row in view.
        const auto checked =
            std::find_if(items.begin(), items.end(), [](const MenuItem& i) { return i.checked; });
        // The first checked item counts when there are several; with none the level opens at row
        // 0.
        if (checked != items.end()) {
            scrollToRow(panel, static_cast<int>(checked - items.begin()), metrics);
        }
    }
    return panel;
}

void placeMenu(MenuPanel& panel, int anchorX, int anchorY, const ScreenArea& area) {
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    // The max comes last, so a panel wider than the area keeps its left edge inside. With the
    // area's right edge at 1920, a 300 pixel panel anchored at 1800 moves to 1620.
    panel.x = std::max(area.x, std::min(anchorX, right - panel.width));
    panel.y = anchorY;
    if (anchorY + panel.height > bottom) {
        // Above the anchor when it fits there, else as low as the area lets it be.
        panel.y = anchorY - panel.height >= area.y ? anchorY - panel.height
                                                   : std::max(area.y, bottom - panel.height);
    }
}

// The submenu must already be laid out, because its width, height and scrolling state are read
// here. Its first row lies below the padding, or below the scroll arrow when it scrolls, so that
// distance is taken off the parent row's top to level the two rows.
void placeSubmenu(MenuPanel& panel, const MenuPanel& parent, int row, const MenuMetrics& metrics,
                  const ScreenArea& area) {
    const int overlap = metrics.padding / 2;
    const int right = area.x + area.width;
    const int roomRight = right - (parent.x + parent.width - overlap);
    const int roomLeft = parent.x + overlap - area.x;
    // With the area from 0 to 1920, a parent at 1500 that is 300 wide and an overlap of 2, the
    // right has 122 pixels and the left 1502. A 200 pixel submenu then goes left, to 1500 - 200 +
    // 2 = 1302.
    if (panel.width <= roomRight || (panel.width > roomLeft && roomRight >= roomLeft)) {
        // When the right side is merely the roomier one, the min pulls the submenu back over its
        // parent, so its right edge stays in the area.
        panel.x = std::min(parent.x + parent.width - overlap, right - panel.width);
    } else {
        panel.x = std::max(area.x, parent.x - panel.width + overlap);
    }
    // Its first row level with the parent's row.
    const int top = parent.y + shownRowTop(parent, row, metrics) -
                    (panel.scrolls ? metrics.scrollArrowHeight : metrics.padding);
    const int bottom = area.y + area.height;
    // The max is outermost, so for a panel taller than the area the top edge is kept and the
    // bottom overhangs.
    panel.y = std::max(area.y, std::min(top, bottom - panel.height));
}

// Without scrolling the view starts at the panel's top edge, because the row tops already include
// the padding.
int viewTop(const MenuPanel& panel, const MenuMetrics& metrics) {
    return panel.scrolls ? metrics.scrollArrowHeight : 0;
}

// At scale 1 a scrolling panel 400 high with two help lines ends its rows at 400 - 34 - 18 = 348.
int viewBottom(const MenuPanel& panel, const MenuMetrics& metrics) {
    return panel.height - panel.helpLines * metrics.helpLineHeight -
           (panel.scrolls ? metrics.scrollArrowHeight : 0);
}

// The row must be a valid index; rowShown checks that before calling. When scrolling, the padding
// cancels out and the first row sits right under the arrow: with tops 52 for row 2 and 100 for row
// 4, and row 2 first, row 4 shows at 18 + 48 = 66. Rows before the first come out above viewTop.
int shownRowTop(const MenuPanel& panel, int row, const MenuMetrics& metrics) {
    const auto r = static_cast<std::size_t>(row);
    if (!panel.scrolls) return panel.rowTop[r];
    return viewTop(panel, metrics) + panel.rowTop[r] -
           panel.rowTop[static_cast<std::size_t>(panel.first)];
}

bool rowShown(const MenuPanel& panel, int row, const MenuMetrics& metrics) {
    if (row < 0 || row >= itemCount(panel)) return false;
    const int top = shownRowTop(panel, row, metrics);
    return top >= viewTop(panel, metrics) &&
           top + panel.rowHeight[static_cast<std::size_t>(row)] <= viewBottom(panel, metrics);
}

// Walks back from the last row while the rows up to the end still fit. Ten rows of 24 in a room of
// 100 stop at row 6, as four rows take 96 and five would take 120. The last row is returned even
// if it alone is too tall.
int lastFirstRow(const MenuPanel& panel, const MenuMetrics& metrics) {
    const int count = itemCount(panel);
    if (!panel.scrolls || count == 0) return 0;
    const int room = viewBottom(panel, metrics) - viewTop(panel, metrics);
    const int end = panel.rowTop.back() + panel.rowHeight.back();
    int first = count - 1;
    while (first > 0 && end - panel.rowTop[static_cast<std::size_t>(first - 1)] <= room) --first;
    return first;
}

bool scrollRows(MenuPanel& panel, int rows, const MenuMetrics& metrics) {
    // Near an end the step is shortened: from first row 5 with 6 as the last possible, a step of 3
    // moves to 6 and still reports true.
    const int moved = std::clamp(panel.first + rows, 0, lastFirstRow(panel, metrics));
    if (moved == panel.first) return false;
    panel.first = moved;
    return true;
}

void scrollToRow(MenuPanel& panel, int row, const MenuMetrics& metrics) {
    if (!panel.scrolls || row < 0 || row >= itemCount(panel)) return;
    if (row < panel.first) {
        panel.first = row;
        return;
    }
    // For a row below the view the first row advances one at a time, as separators make heights
    // uneven. This bound also ends the loop if the row cannot be shown whole.
    const int last = lastFirstRow(panel, metrics);
    while (!rowShown(panel, row, metrics) && panel.first < last) ++panel.first;
}

int rowAt(const MenuPanel& panel, const std::vector<MenuItem>& items, int x, int y,
          const MenuMetrics& metrics) {
    if (x < 0 || x >= panel.width || y < viewTop(panel, metrics) ||
        y >= viewBottom(panel, metrics)) {
        return -1;
    }
    const int count = std::min(itemCount(panel), static_cast<int>(items.size()));
    for (int i = panel.scrolls ? panel.first : 0; i < count; ++i) {
        const int top = shownRowTop(panel, i, metrics);
        if (top >= viewBottom(panel, metrics)) break;
        // The lower edge is exclusive, so the pixel where two rows meet belongs to the lower one.
        if (y >= top && y < top + panel.rowHeight[static_cast<std::size_t>(i)]) {
            // A row only partly in view gives -1, matching menuFrame, which does not draw it.
            return items[static_cast<std::size_t>(i)].separator || !rowShown(panel, i, metrics) ? -1
                                                                                                : i;
        }
    }
    return -1;
}

int scrollArrowAt(const MenuPanel& panel, int x, int y, const MenuMetrics& metrics) {
    if (!panel.scrolls || x < 0 || x >= panel.width) return 0;
    if (y >= 0 && y < viewTop(panel, metrics)) return -1;
    const int bottom = viewBottom(panel, metrics);
    // The lower arrow's band starts where the rows end; the help lines beneath it give 0.
    if (y >= bottom && y < bottom + metrics.scrollArrowHeight) return 1;
    return 0;
}

bool moveHover(MenuPanel& panel, const std::vector<MenuItem>& items, MenuKey key,
               const MenuMetrics& metrics) {
    const int count = std::min(itemCount(panel), static_cast<int>(items.size()));
    const auto usable = [&](int i) {
        return i >= 0 && i < count && selectable(items[static_cast<std::size_t>(i)]);
    };
    // The nearest selectable row from `from` in direction `step`, -1 when none.
    const auto seek = [&](int from, int step) {
        // A start outside the rows gives -1 at once, which is how a step past either end tells its
        // caller to wrap.
        for (int i = from; i >= 0 && i < count; i += step) {
            if (usable(i)) return i;
        }
        return -1;
    };
    int shownRows = 0;
    for (int i = panel.scrolls ? panel.first : 0; i < count && rowShown(panel, i, metrics); ++i) {
        ++shownRows;
    }
    // One less than the rows in view, so with 8 shown a page down from the top one lands on the
    // last one shown. The floor of 1 keeps the page keys moving in a view of a single row.
    const int page = std::max(1, shownRows - 1);
    const int at = panel.hovered;
    int target = -1;
    switch (key) {
        case MenuKey::down:
            // Without a hovered row this starts at 0, since -1 + 1 is 0.
            target = seek(at + 1, 1);
            if (target < 0) target = seek(0, 1);
            break;
        case MenuKey::up:
            target = seek(at < 0 ? count - 1 : at - 1, -1);
            if (target < 0) target = seek(count - 1, -1);
            break;
        case MenuKey::pageDown: {
            // Without a hovered row the page counts from the first row shown. From row 3 with a
            // page of 7 and 9 items the goal is row 8; if nothing from there on is selectable, the
            // search turns back.
            const int to = std::min(count - 1, (at < 0 ? panel.first : at) + page);
            target = seek(to, 1);
            if (target < 0) target = seek(to, -1);
            break;
        }
        case MenuKey::pageUp: {
            const int to = std::max(0, (at < 0 ? panel.first : at) - page);
            target = seek(to, -1);
            if (target < 0) target = seek(to, 1);
            break;
        }
        case MenuKey::home:
            target = seek(0, 1);
            break;
        case MenuKey::end:
            target = seek(count - 1, -1);
            break;
    }
    // The hovered row and the scroll position stay as they were. A level with one selectable row
    // still gives true, even if that row was hovered already.
    if (target < 0) return false;
    panel.hovered = target;
    scrollToRow(panel, target, metrics);
    return true;
}

std::vector<std::string> helpLineTexts(const std::string& text, const MenuPanel& panel,
                                       const MenuMetrics& metrics, const TextMeasure& measure) {
    std::vector<std::string> lines;
    if (panel.helpLines <= 0) return lines;
    const auto width = static_cast<float>(panel.width - 2 * helpMargin(metrics));
    const float size = helpTextSize(metrics);
    const std::vector<std::size_t> starts = characterStarts(text);
    std::size_t from = 0;  // index into starts
    const std::size_t characters = starts.size() - 1;
    while (from < characters) {
        // The last allowed line takes the whole remainder unmeasured, so the text can be wider
        // than the line.
        if (static_cast<int>(lines.size()) + 1 == panel.helpLines) {
            lines.push_back(text.substr(starts[from]));  // the back end ends it in "..."
            break;
        }
        // The most characters from `from` that fit, at least one.
        std::size_t low = from + 1;
        std::size_t high = characters;
        // Binary search over character counts, relying on a text not getting narrower as it grows.
        // The lower bound is never measured, so a single character wider than the line is still
        // taken and the outer loop always advances.
        while (low < high) {
            // Rounded up so that each pass shrinks the range: with low 3 and high 4 the middle is
            // 4, while rounding down would give 3 and repeat forever once it fits.
            const std::size_t middle = (low + high + 1) / 2;
            const std::string part = text.substr(starts[from], starts[middle] - starts[from]);
            if (measure(part, size, false) <= width) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        lines.push_back(text.substr(starts[from], starts[low] - starts[from]));
        from = low;
    }
    return lines;
}

Frame menuFrame(const MenuPanel& panel, const std::vector<MenuItem>& items,
                const MenuMetrics& metrics, const TextMeasure& measure) {
    Frame frame;
    frame.clear = panelColour;
    const float s = metrics.scale;
    const auto w = static_cast<float>(panel.width);
    const auto h = static_cast<float>(panel.height);
    // A whole number of pixels, at least one, for the rules and the border: 2 at scale 1.5.
    const float edge = std::max(1.0f, std::round(s));
    const int count = std::min(itemCount(panel), static_cast<int>(items.size()));
    for (int i = panel.scrolls ? panel.first : 0; i < count; ++i) {
        // Rows are stacked in order, so the first one not wholly in view ends the list.
        if (!rowShown(panel, i, metrics)) break;
        const MenuItem& item = items[static_cast<std::size_t>(i)];
        const auto top = static_cast<float>(shownRowTop(panel, i, metrics));
        const auto height = static_cast<float>(panel.rowHeight[static_cast<std::size_t>(i)]);
        if (item.separator) {
            // Inset by 8 logical pixels at each side and centred on a whole pixel: a separator at
            // 28 with height 9 has its middle at 32.5, drawn at 33.
            frame.ops.emplace_back(
                FillBox{{8 * s, std::round(top + height / 2), w - 16 * s, edge}, lineColour});
            continue;
        }
        const bool hot = panel.hovered == i && selectable(item);
        if (hot)
            frame.ops.emplace_back(FillBox{{edge, top, w - 2 * edge, height}, highlightColour});
        if (item.checked) {
            const Pen pen{accentA, 2 * s, false};
            frame.ops.emplace_back(StrokePolyline{
                {{9 * s, top + 12.5f * s}, {12.5f * s, top + 16 * s}, {19 * s, top + 8.5f * s}},
                pen});
        }
        const Argb text = item.grayed ? mutedColour : textColour;
        // The box has the width layoutPanel tested against, so the texts it marked as cut are the
        // ones that do not fit here.
        frame.ops.emplace_back(TextBox{item.text,
                                       {static_cast<float>(metrics.checkColumn), top,
                                        static_cast<float>(textWidth(panel, metrics)), height},
                                       metrics.textSize,
                                       text,
                                       false,
                                       false});
        if (!item.submenu.empty()) {
            // The arrow spans 17.5 to 13 logical pixels from the right edge, clear of the text
            // box, which ends 20 from it.
            const float cx = w - 15 * s;
            const float cy = top + height / 2;
            frame.ops.emplace_back(StrokePolyline{
                {{cx - 2.5f * s, cy - 4.5f * s}, {cx + 2 * s, cy}, {cx - 2.5f * s, cy + 4.5f * s}},
                Pen{item.grayed ? mutedColour : textColour, 1.6f * s, false}});
        }
    }
    if (panel.scrolls) {
        // A chevron in each arrow band, muted when that end is reached.
        const auto arrowHeight = static_cast<float>(metrics.scrollArrowHeight);
        const auto bottomBand = static_cast<float>(viewBottom(panel, metrics));
        const float cx = w / 2;
        const bool upMoves = panel.first > 0;
        const bool downMoves = panel.first < lastFirstRow(panel, metrics);
        const float upY = arrowHeight / 2;
        const float downY = bottomBand + arrowHeight / 2;
        frame.ops.emplace_back(StrokePolyline{
            {{cx - 5 * s, upY + 2.5f * s}, {cx, upY - 2.5f * s}, {cx + 5 * s, upY + 2.5f * s}},
            Pen{upMoves ? textColour : mutedColour, 1.6f * s, false}});
        frame.ops.emplace_back(
            StrokePolyline{{{cx - 5 * s, downY - 2.5f * s},
                            {cx, downY + 2.5f * s},
                            {cx + 5 * s, downY - 2.5f * s}},
                           Pen{downMoves ? textColour : mutedColour, 1.6f * s, false}});
        // Both rules lie inside the arrow bands, the upper on its last pixels and the lower on its
        // first, so they cover no row.
        frame.ops.emplace_back(FillBox{{0, arrowHeight - edge, w, edge}, lineColour});
        frame.ops.emplace_back(FillBox{{0, bottomBand, w, edge}, lineColour});
    }
    if (panel.helpLines > 0) {
        // The help line: the full text of the cut item under the pointer.
        const float top = h - static_cast<float>(panel.helpLines * metrics.helpLineHeight);
        // Drawn even when no cut item is hovered, because the band is part of the panel's fixed
        // height.
        frame.ops.emplace_back(FillBox{{0, top, w, edge}, lineColour});
        const int hovered = panel.hovered;
        if (hovered >= 0 && hovered < count && panel.cut[static_cast<std::size_t>(hovered)]) {
            const std::vector<std::string> lines = helpLineTexts(
                items[static_cast<std::size_t>(hovered)].text, panel, metrics, measure);
            const auto margin = static_cast<float>(helpMargin(metrics));
            const auto lineHeight = static_cast<float>(metrics.helpLineHeight);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                frame.ops.emplace_back(TextBox{
                    lines[k],
                    {margin, top + static_cast<float>(k) * lineHeight, w - 2 * margin, lineHeight},
                    helpTextSize(metrics),
                    mutedColour,
                    false,
                    false});
            }
        }
    }
    // A one-pixel frame in the line colour around the level.
    frame.ops.emplace_back(FillBox{{0, 0, w, edge}, lineColour});
    frame.ops.emplace_back(FillBox{{0, h - edge, w, edge}, lineColour});
    frame.ops.emplace_back(FillBox{{0, 0, edge, h}, lineColour});
    frame.ops.emplace_back(FillBox{{w - edge, 0, edge, h}, lineColour});
    return frame;
}

}  // namespace tarrabel
