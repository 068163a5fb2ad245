// Readable text for frames and their operations, so a failing comparison shows what was
// drawn; `dump` prints a whole frame one operation a line.
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

#include "Editor/Frame.h"

namespace tarrabel {

// Gives eight upper-case digits with leading zeros, so the top byte always shows: 0x00303E43 keeps
// its zeros. That makes ten characters and a terminator, which fit the 16-byte buffer.
inline std::string hexColour(Argb colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(colour));
    return text;
}

// Numbers use the stream's own precision, six significant digits by default, so 1040.0004 prints
// as 1040 and two unequal points can read the same.
inline std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << "]";
}
// A solid pen adds no word; only a dashed one is marked.
inline std::ostream& operator<<(std::ostream& out, const Pen& pen) {
    return out << "pen " << hexColour(pen.colour) << " w" << pen.width
               << (pen.dashed ? " dashed" : "");
}
inline std::ostream& operator<<(std::ostream& out, const FillBox& op) {
    return out << "FillBox " << op.box << " " << hexColour(op.colour);
}
inline std::ostream& operator<<(std::ostream& out, const FillEllipse& op) {
    return out << "FillEllipse " << op.box << " " << hexColour(op.colour);
}
inline std::ostream& operator<<(std::ostream& out, const StrokeEllipse& op) {
    return out << "StrokeEllipse " << op.box << " " << op.pen;
}
inline std::ostream& operator<<(std::ostream& out, const StrokeArc& op) {
    return out << "StrokeArc " << op.box << " from " << op.startDegrees << " sweep "
               << op.sweepDegrees << " " << op.pen;
}
inline std::ostream& operator<<(std::ostream& out, const StrokeLine& op) {
    return out << "StrokeLine " << op.from << " - " << op.to << " " << op.pen;
}
// Prints the count and the two end points only, so polylines that differ in between can give the
// same text.
inline std::ostream& operator<<(std::ostream& out, const StrokePolyline& op) {
    out << "StrokePolyline " << op.points.size() << " points";
    // front() and back() are undefined on an empty vector, hence the check.
    if (!op.points.empty()) out << " " << op.points.front() << " .. " << op.points.back();
    return out << " " << op.pen;
}
inline std::ostream& operator<<(std::ostream& out, const TextBox& op) {
    return out << "TextBox \"" << op.text << "\" " << op.box << " " << op.size << "px "
               << (op.bold ? "bold " : "regular ") << (op.centered ? "centred " : "left ")
               << hexColour(op.colour);
}
// The generic lambda picks the overload for the type held. A new alternative needs its own
// operator<< declared above, or it can convert back to DrawOp and recurse here.
inline std::ostream& operator<<(std::ostream& out, const DrawOp& op) {
    std::visit([&out](const auto& alternative) { out << alternative; }, op);
    return out;
}

inline std::string dump(const Frame& frame) {
    std::ostringstream out;
    out << "scale " << frame.scaleX << " x " << frame.scaleY << ", clear " << hexColour(frame.clear)
        << "\n";
    // The number printed is the operation's index in frame.ops, counted from 0.
    for (std::size_t i = 0; i < frame.ops.size(); ++i) out << i << ": " << frame.ops[i] << "\n";
    return out.str();
}

}  // namespace tarrabel
