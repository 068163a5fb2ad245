#include "Editor/MenuLayout.h"

#include <algorithm>
#include <cmath>

#include "Editor/Layout.h"

namespace tarrabel {
namespace {

int scaled(float logical, float scale) {
    return std::max(1, static_cast<int>(std::lround(logical * scale)));
}

}  // namespace

MenuMetrics::MenuMetrics(float s)
    : scale(s),
      rowHeight(scaled(24, s)),
      separatorHeight(scaled(9, s)),
      padding(scaled(4, s)),
      checkColumn(scaled(28, s)),
      arrowColumn(scaled(28, s)),
      minimumWidth(scaled(150, s)),
      textSize(12 * s) {}

bool selectable(const MenuItem& item) { return !item.separator && !item.grayed; }

MenuPanel layoutPanel(const std::vector<MenuItem>& items, const MenuMetrics& metrics,
                      const TextMeasure& measure) {
    MenuPanel panel;
    float widest = 0;
    int y = metrics.padding;
    for (const MenuItem& item : items) {
        const int height = item.separator ? metrics.separatorHeight : metrics.rowHeight;
        panel.rowTop.push_back(y);
        panel.rowHeight.push_back(height);
        y += height;
        if (!item.separator) widest = std::max(widest, measure(item.text, metrics.textSize, false));
    }
    panel.height = y + metrics.padding;
    panel.width = std::max(metrics.minimumWidth, metrics.checkColumn + metrics.arrowColumn +
                                                     static_cast<int>(std::ceil(widest)));
    return panel;
}

void placeMenu(MenuPanel& panel, int anchorX, int anchorY, int screenWidth, int screenHeight) {
    panel.x = std::max(0, std::min(anchorX, screenWidth - panel.width));
    panel.y = anchorY;
    if (anchorY + panel.height > screenHeight) {
        panel.y = std::max(0, anchorY - panel.height);
    }
}

void placeSubmenu(MenuPanel& panel, const MenuPanel& parent, int row, const MenuMetrics& metrics,
                  int screenWidth, int screenHeight) {
    const int overlap = metrics.padding / 2;
    panel.x = parent.x + parent.width - overlap;
    if (panel.x + panel.width > screenWidth) {
        panel.x = std::max(0, parent.x - panel.width + overlap);
    }
    const int rowTop = parent.rowTop.at(static_cast<std::size_t>(row));
    panel.y = parent.y + rowTop - metrics.padding;
    if (panel.y + panel.height > screenHeight) panel.y = std::max(0, screenHeight - panel.height);
}

int rowAt(const MenuPanel& panel, const std::vector<MenuItem>& items, int x, int y) {
    if (x < 0 || x >= panel.width || y < 0 || y >= panel.height) return -1;
    for (std::size_t i = 0; i < items.size() && i < panel.rowTop.size(); ++i) {
        if (y >= panel.rowTop[i] && y < panel.rowTop[i] + panel.rowHeight[i]) {
            return items[i].separator ? -1 : static_cast<int>(i);
        }
    }
    return -1;
}

Frame menuFrame(const MenuPanel& panel, const std::vector<MenuItem>& items,
                const MenuMetrics& metrics) {
    Frame frame;
    frame.clear = panelColour;
    const float s = metrics.scale;
    const auto w = static_cast<float>(panel.width);
    const auto h = static_cast<float>(panel.height);
    const float edge = std::max(1.0f, std::round(s));
    for (std::size_t i = 0; i < items.size() && i < panel.rowTop.size(); ++i) {
        const MenuItem& item = items[i];
        const auto top = static_cast<float>(panel.rowTop[i]);
        const auto height = static_cast<float>(panel.rowHeight[i]);
        if (item.separator) {
            frame.ops.emplace_back(
                FillBox{{8 * s, std::round(top + height / 2), w - 16 * s, edge}, lineColour});
            continue;
        }
        const bool hot = panel.hovered == static_cast<int>(i) && selectable(item);
        if (hot)
            frame.ops.emplace_back(FillBox{{edge, top, w - 2 * edge, height}, highlightColour});
        if (item.checked) {
            const Pen pen{accentA, 2 * s, false};
            frame.ops.emplace_back(StrokePolyline{
                {{9 * s, top + 12.5f * s}, {12.5f * s, top + 16 * s}, {19 * s, top + 8.5f * s}},
                pen});
        }
        const Argb text = item.grayed ? mutedColour : textColour;
        frame.ops.emplace_back(TextBox{
            item.text,
            {static_cast<float>(metrics.checkColumn), top,
             w - static_cast<float>(metrics.checkColumn + metrics.arrowColumn) + 8 * s, height},
            metrics.textSize,
            text,
            false,
            false});
        if (!item.submenu.empty()) {
            const float cx = w - 15 * s;
            const float cy = top + height / 2;
            frame.ops.emplace_back(StrokePolyline{
                {{cx - 2.5f * s, cy - 4.5f * s}, {cx + 2 * s, cy}, {cx - 2.5f * s, cy + 4.5f * s}},
                Pen{item.grayed ? mutedColour : textColour, 1.6f * s, false}});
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
