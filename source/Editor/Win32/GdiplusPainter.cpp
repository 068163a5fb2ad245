#include "Editor/Win32/GdiplusPainter.h"

#include <gdiplus.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Editor/Win32/Utf16.h"

namespace tarrabel {
namespace {

namespace gp = Gdiplus::DllExports;
template <auto destroy>
struct Release {
    template <typename T>
    void operator()(T* object) const {
        destroy(object);
    }
};
template <typename T, auto destroy>
using Owned = std::unique_ptr<T, Release<destroy>>;

using GraphicsPtr = Owned<Gdiplus::GpGraphics, gp::GdipDeleteGraphics>;
using PenPtr = Owned<Gdiplus::GpPen, gp::GdipDeletePen>;
using BrushPtr = Owned<Gdiplus::GpSolidFill, gp::GdipDeleteBrush>;
using FamilyPtr = Owned<Gdiplus::GpFontFamily, gp::GdipDeleteFontFamily>;
using FontPtr = Owned<Gdiplus::GpFont, gp::GdipDeleteFont>;
using FormatPtr = Owned<Gdiplus::GpStringFormat, gp::GdipDeleteStringFormat>;

PenPtr makePen(const Pen& pen) {
    Gdiplus::GpPen* raw = nullptr;
    if (gp::GdipCreatePen1(pen.colour, pen.width, Gdiplus::UnitWorld, &raw) != Gdiplus::Ok) {
        return nullptr;
    }
    PenPtr owned(raw);
    if (pen.dashed) gp::GdipSetPenDashStyle(raw, Gdiplus::DashStyleDash);
    return owned;
}

BrushPtr makeBrush(Argb colour) {
    Gdiplus::GpSolidFill* raw = nullptr;
    if (gp::GdipCreateSolidFill(colour, &raw) != Gdiplus::Ok) return nullptr;
    return BrushPtr(raw);
}

// The frame's typeface, or the generic sans-serif family where it is not installed.
FamilyPtr makeFamily() {
    Gdiplus::GpFontFamily* raw = nullptr;
    const std::wstring name = utf16(frameFontFamily);
    if (gp::GdipCreateFontFamilyFromName(name.c_str(), nullptr, &raw) == Gdiplus::Ok && raw) {
        return FamilyPtr(raw);
    }
    raw = nullptr;
    if (gp::GdipGetGenericFontFamilySansSerif(&raw) == Gdiplus::Ok && raw) return FamilyPtr(raw);
    return nullptr;
}

FontPtr makeFont(Gdiplus::GpFontFamily* family, float size, bool bold) {
    Gdiplus::GpFont* raw = nullptr;
    const INT style = bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    if (gp::GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &raw) != Gdiplus::Ok) {
        return nullptr;
    }
    return FontPtr(raw);
}

FormatPtr makeFormat(bool centered) {
    Gdiplus::GpStringFormat* raw = nullptr;
    if (gp::GdipCreateStringFormat(0, LANG_NEUTRAL, &raw) != Gdiplus::Ok) return nullptr;
    FormatPtr owned(raw);
    gp::GdipSetStringFormatAlign(
        raw, centered ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear);
    gp::GdipSetStringFormatLineAlign(raw, Gdiplus::StringAlignmentCenter);
    gp::GdipSetStringFormatFlags(raw, Gdiplus::StringFormatFlagsNoWrap);
    gp::GdipSetStringFormatTrimming(raw, Gdiplus::StringTrimmingEllipsisCharacter);
    return owned;
}

// One drawing operation of the frame onto the graphics object; the text objects come from
// `texts`, or are made for the one text and released after it without.
class Player {
public:
    Player(Gdiplus::GpGraphics* graphics, GdiplusTexts* texts) : graphics(graphics), texts(texts) {}

    void operator()(const FillBox& op) const {
        if (BrushPtr brush = makeBrush(op.colour)) {
            gp::GdipFillRectangle(graphics, brush.get(), op.box.x, op.box.y, op.box.width,
                                  op.box.height);
        }
    }
    void operator()(const FillEllipse& op) const {
        if (BrushPtr brush = makeBrush(op.colour)) {
            gp::GdipFillEllipse(graphics, brush.get(), op.box.x, op.box.y, op.box.width,
                                op.box.height);
        }
    }
    void operator()(const StrokeEllipse& op) const {
        if (PenPtr pen = makePen(op.pen)) {
            gp::GdipDrawEllipse(graphics, pen.get(), op.box.x, op.box.y, op.box.width,
                                op.box.height);
        }
    }
    void operator()(const StrokeArc& op) const {
        if (PenPtr pen = makePen(op.pen)) {
            gp::GdipDrawArc(graphics, pen.get(), op.box.x, op.box.y, op.box.width, op.box.height,
                            op.startDegrees, op.sweepDegrees);
        }
    }
    void operator()(const StrokeLine& op) const {
        if (PenPtr pen = makePen(op.pen)) {
            gp::GdipDrawLine(graphics, pen.get(), op.from.x, op.from.y, op.to.x, op.to.y);
        }
    }
    void operator()(const StrokePolyline& op) const {
        if (op.points.size() < 2 || op.points.size() > INT_MAX) return;
        std::vector<Gdiplus::PointF> points;
        points.reserve(op.points.size());
        for (const Point& p : op.points) points.emplace_back(p.x, p.y);
        if (PenPtr pen = makePen(op.pen)) {
            gp::GdipDrawLines(graphics, pen.get(), points.data(), static_cast<INT>(points.size()));
        }
    }
    void operator()(const TextBox& op) const {
        const std::wstring text = utf16(op.text);
        if (text.empty() || text.size() > INT_MAX) return;
        if (texts != nullptr) {
            Gdiplus::GpFont* font = texts->font(op.size, op.bold);
            Gdiplus::GpStringFormat* format = texts->format(op.centered);
            BrushPtr brush = makeBrush(op.colour);
            if (font == nullptr || format == nullptr || !brush) return;
            drawString(text, op.box, font, format, brush.get());
            return;
        }
        FamilyPtr family = makeFamily();
        if (!family) return;
        FontPtr font = makeFont(family.get(), op.size, op.bold);
        BrushPtr brush = makeBrush(op.colour);
        FormatPtr format = makeFormat(op.centered);
        if (!font || !brush || !format) return;
        drawString(text, op.box, font.get(), format.get(), brush.get());
    }

private:
    void drawString(const std::wstring& text, const Box& box, Gdiplus::GpFont* font,
                    Gdiplus::GpStringFormat* format, Gdiplus::GpSolidFill* brush) const {
        const Gdiplus::RectF layout(box.x, box.y, box.width, box.height);
        gp::GdipDrawString(graphics, text.c_str(), static_cast<INT>(text.size()), font, &layout,
                           format, brush);
    }

    Gdiplus::GpGraphics* graphics;
    GdiplusTexts* texts;
};

// A graphics object for `dc` set up as every frame is drawn, drawing within `clip` (device
// pixels) only when given.
GraphicsPtr frameGraphics(HDC dc, const Frame& frame, const PixelBox* clip) {
    Gdiplus::GpGraphics* raw = nullptr;
    if (gp::GdipCreateFromHDC(dc, &raw) != Gdiplus::Ok) return nullptr;
    GraphicsPtr graphics(raw);
    gp::GdipSetSmoothingMode(raw, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(raw, Gdiplus::TextRenderingHintAntiAliasGridFit);
    if (clip != nullptr) {
        gp::GdipSetClipRectI(raw, clip->left, clip->top, clip->right - clip->left,
                             clip->bottom - clip->top, Gdiplus::CombineModeReplace);
    }
    gp::GdipScaleWorldTransform(raw, frame.scaleX, frame.scaleY, Gdiplus::MatrixOrderPrepend);
    return graphics;
}

}  // namespace

void playFrame(HDC dc, const Frame& frame) {
    GraphicsPtr graphics = frameGraphics(dc, frame, nullptr);
    if (!graphics) return;
    gp::GdipGraphicsClear(graphics.get(), frame.clear);
    const Player player(graphics.get(), nullptr);
    for (const DrawOp& op : frame.ops) std::visit(player, op);
}

void clearPixels(HDC dc, const Frame& frame, const PixelBox& box) {
    if (box.empty()) return;
    // An opaque clear sets every pixel to its colour: GDI does that without GDI+'s blending.
    if ((frame.clear >> 24) == 0xFF) {
        const HBRUSH brush = CreateSolidBrush(
            RGB((frame.clear >> 16) & 0xFF, (frame.clear >> 8) & 0xFF, frame.clear & 0xFF));
        if (brush != nullptr) {
            const RECT rect{box.left, box.top, box.right, box.bottom};
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
            return;
        }
    }
    GraphicsPtr graphics = frameGraphics(dc, frame, &box);
    if (graphics) gp::GdipGraphicsClear(graphics.get(), frame.clear);
}

void playOperations(HDC dc, const Frame& frame, const std::vector<std::size_t>& indices,
                    GdiplusTexts& texts, const PixelBox* clip) {
    if (indices.empty()) return;
    GraphicsPtr graphics = frameGraphics(dc, frame, clip);
    if (!graphics) return;
    const Player player(graphics.get(), &texts);
    for (const std::size_t i : indices)
        if (i < frame.ops.size()) std::visit(player, frame.ops[i]);
}

struct GdiplusTexts::Objects {
    FamilyPtr family;
    bool familyTried = false;
    std::map<std::pair<float, bool>, FontPtr> fonts;  // by size and boldness
    FormatPtr formats[2];                             // left, centred
};

GdiplusTexts::GdiplusTexts() : objects(std::make_unique<Objects>()) {}
GdiplusTexts::~GdiplusTexts() = default;

Gdiplus::GpFont* GdiplusTexts::font(float size, bool bold) {
    if (!objects->familyTried) {
        objects->familyTried = true;
        objects->family = makeFamily();
    }
    if (!objects->family) return nullptr;
    FontPtr& font = objects->fonts[{size, bold}];
    if (!font) font = makeFont(objects->family.get(), size, bold);
    return font.get();
}

Gdiplus::GpStringFormat* GdiplusTexts::format(bool centered) {
    FormatPtr& format = objects->formats[centered ? 1 : 0];
    if (!format) format = makeFormat(centered);
    return format.get();
}

}  // namespace tarrabel
