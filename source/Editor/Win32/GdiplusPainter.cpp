#include "Editor/Win32/GdiplusPainter.h"

#include <gdiplus.h>

#include <climits>
#include <memory>
#include <string>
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

// One drawing operation of the frame onto the graphics object.
class Player {
public:
    explicit Player(Gdiplus::GpGraphics* graphics) : graphics(graphics) {}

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
        FamilyPtr family = makeFamily();
        if (!family) return;
        Gdiplus::GpFont* rawFont = nullptr;
        const INT style = op.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
        if (gp::GdipCreateFont(family.get(), op.size, style, Gdiplus::UnitPixel, &rawFont) !=
            Gdiplus::Ok) {
            return;
        }
        FontPtr font(rawFont);
        BrushPtr brush = makeBrush(op.colour);
        FormatPtr format = makeFormat(op.centered);
        if (!brush || !format) return;
        const Gdiplus::RectF box(op.box.x, op.box.y, op.box.width, op.box.height);
        gp::GdipDrawString(graphics, text.c_str(), static_cast<INT>(text.size()), font.get(), &box,
                           format.get(), brush.get());
    }

private:
    Gdiplus::GpGraphics* graphics;
};

}  // namespace

void playFrame(HDC dc, const Frame& frame) {
    Gdiplus::GpGraphics* raw = nullptr;
    if (gp::GdipCreateFromHDC(dc, &raw) != Gdiplus::Ok) return;
    GraphicsPtr graphics(raw);
    gp::GdipSetSmoothingMode(raw, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(raw, Gdiplus::TextRenderingHintAntiAliasGridFit);
    gp::GdipScaleWorldTransform(raw, frame.scaleX, frame.scaleY, Gdiplus::MatrixOrderPrepend);
    gp::GdipGraphicsClear(raw, frame.clear);
    const Player player(raw);
    for (const DrawOp& op : frame.ops) std::visit(player, op);
}

}  // namespace tarrabel
