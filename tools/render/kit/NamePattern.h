// File names of a kit from a pattern such as "{number} {preset} v{velocity}": the
// fields a sample-pack maker sorts by, filled in per file. An empty field takes one
// space next to it along, so a missing value never leaves a double space (spaces
// written side by side in the pattern stay). The tool's main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarrabel {

// What one file's name may show. Optional fields are empty where a file has none.
struct NameFields {
    std::string name;                // {name}: the preset's name, or the stem of -o
    std::string preset;              // {preset}: the sound's preset name ("" for none)
    std::optional<int> number;       // {number}: factory preset number 1..20, as "07"
    std::optional<double> velocity;  // {velocity}: 0..1, shown in percent as "075"
    std::optional<int> note;         // {note}: MIDI note 0..127
    std::string key;                 // {key}: the key heard, "G#1" (see KickKey)
    int index = 1;                   // {index}: 1-based position in the run
    int count = 1;                   // files in the run: {index} is padded to its width
};

// The pattern the tool uses when none is given: the name, then " n{note}" when the
// notes vary and " v{velocity}" when the velocities do.
std::string defaultNamePattern(bool notes, bool velocities);

// Empty when `pattern` can be used; otherwise what is wrong with it (an unknown
// field, a lone brace, a folder separator, a control character, text that is not UTF-8).
std::string namePatternProblem(std::string_view pattern);

// The file name (without extension) for `fields`; characters that no file name may hold
// are replaced by '-', and blanks at either end are dropped. `pattern` must be usable.
std::string expandNamePattern(std::string_view pattern, const NameFields& fields);

// A velocity as a file name shows it: in percent, three digits before any decimals
// (1 -> "100", 0.75 -> "075", 0.125 -> "012.5", 1e-05 -> "000.001").
std::string velocityText(double velocity);

}  // namespace tarrabel
