// Finding things in a painted frame: operations of one kind, a text by its box, and the
// operations that draw one control row.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Editor/Frame.h"
#include "Editor/Layout.h"
#include "FrameDump.h"

namespace tarrabel::test {

template <class Op>
std::vector<Op> opsOf(const Frame& frame) {
    std::vector<Op> found;
    for (const DrawOp& op : frame.ops) {
        if (const Op* match = std::get_if<Op>(&op)) found.push_back(*match);
    }
    return found;
}

inline std::optional<TextBox> textIn(const Frame& frame, Box box) {
    for (const TextBox& text : opsOf<TextBox>(frame)) {
        if (text.box == box) return text;
    }
    return std::nullopt;
}

inline Box knobDisc(const Control& row) {
    const float r = row.size;
    return {row.x - r, row.y - r, 2 * r, 2 * r};
}

// Index of the first operation of a control row (a knob's disc, a choice box's fill), or -1.
inline int rowStart(const Frame& frame, const Control& row) {
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (row.choice) {
            const auto* fill = std::get_if<FillBox>(&frame.ops[i]);
            if (fill && fill->colour == choiceFillColour &&
                fill->box == Box{row.x, row.y, row.size, row.height}) {
                return static_cast<int>(i);
            }
        } else {
            const auto* disc = std::get_if<FillEllipse>(&frame.ops[i]);
            if (disc && disc->colour == knobDiscColour && disc->box == knobDisc(row)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// The operations of one knob, in drawing order.
struct KnobOps {
    FillEllipse disc;
    StrokeArc track;
    StrokeArc value;
    StrokeLine pointer;
    TextBox caption;
    TextBox valueText;
    std::optional<StrokeEllipse> ring;
};

template <class Op>
bool takeOp(const Frame& frame, std::size_t index, Op& into) {
    if (index >= frame.ops.size()) return false;
    const Op* op = std::get_if<Op>(&frame.ops[index]);
    if (op) into = *op;
    return op != nullptr;
}

inline std::optional<KnobOps> knobOps(const Frame& frame, const Control& row) {
    const int start = rowStart(frame, row);
    if (start < 0 || row.choice) return std::nullopt;
    const auto i = static_cast<std::size_t>(start);
    KnobOps knob;
    const bool whole = takeOp(frame, i, knob.disc) && takeOp(frame, i + 1, knob.track) &&
                       takeOp(frame, i + 2, knob.value) && takeOp(frame, i + 3, knob.pointer) &&
                       takeOp(frame, i + 4, knob.caption) && takeOp(frame, i + 5, knob.valueText);
    if (!whole) {
        ADD_FAILURE() << "knob of parameter " << row.param << " is not drawn whole:\n"
                      << dump(frame);
        return std::nullopt;
    }
    StrokeEllipse ring;
    if (takeOp(frame, i + 6, ring)) knob.ring = ring;
    return knob;
}

// The text of a choice box, drawn right after its fill.
inline std::optional<TextBox> choiceText(const Frame& frame, const Control& row) {
    const int start = rowStart(frame, row);
    TextBox text;
    if (start < 0 || !row.choice || !takeOp(frame, static_cast<std::size_t>(start) + 1, text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace tarrabel::test
