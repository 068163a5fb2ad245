/*
 * Joins a table of layer parameters, used once for each layer, and a table of master parameters
 * into specs at compile time. All the conversions then read specs by index: normalized() and
 * plain() are inverses of each other within the range, apart from the rounding of stepped values.
 * display() builds its text from plain(), and defaultSound() runs the table's defaults through
 * normalized(). Nothing is modified after initialization, so calls need no order or locking.
 */
#include "Core/Parameters.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tarrabel {
namespace {

// One row of the layer table; both layers share everything but two defaults.
struct LayerRow {
    const char* name;
    const char* unit;
    // Must be above 0 in a logarithmic row, because the mapping divides by it and takes the
    // logarithm of the ratio. It must also differ from max.
    double min;
    double max;
    double defaultA;
    double defaultB;
    bool logarithmic;
    // For a stepped row this equals max - min, with whole-number limits, so that rounding in
    // plain() lands on each step.
    int32_t stepCount;
    // Written out rather than computed from the position, so the id stays with its row if the
    // table is ever rearranged.
    uint32_t clapIdA;
    uint32_t clapIdB;
};

// The `logarithmic` column of the tables.
constexpr bool linearScale = false;
constexpr bool logScale = true;

// The position of a row is its LayerOffset: row 14 is Waveform because waveformOffset is 14. A row
// moved without its enumerator would give that offset the wrong range and name.
constexpr std::array<LayerRow, layerParamCount> layerRows{{
    {"Enabled", "", 0, 1, 1, 1, linearScale, 1, 0, 18},
    {"Level", "dB", -60, 3, -6, -14, linearScale, 0, 1, 19},
    {"Pitch", "Hz", 25, 180, 52, 84, logScale, 0, 2, 20},
    {"Pitch sweep", "st", 0, 60, 36, 24, linearScale, 0, 3, 21},
    {"Pitch decay", "ms", 2, 500, 45, 18, logScale, 0, 4, 22},
    {"Attack", "ms", 0.1, 20, 0.5, 0.5, logScale, 0, 5, 23},
    {"Hold", "ms", 0, 80, 0, 0, linearScale, 0, 6, 24},
    {"Decay", "ms", 35, 3000, 430, 110, logScale, 0, 7, 25},
    {"Decay curve", "", 0.4, 3, 1, 1, linearScale, 0, 8, 26},
    {"Click amount", "%", 0, 100, 20, 42, linearScale, 0, 9, 27},
    {"Click length", "ms", 0.3, 25, 5, 5, logScale, 0, 10, 28},
    {"Click tone", "Hz", 500, 14000, 6500, 6500, logScale, 0, 11, 29},
    {"Drive", "dB", 0, 30, 7, 10, linearScale, 0, 12, 30},
    {"Tone", "Hz", 150, 18000, 6000, 6000, logScale, 0, 13, 31},
    {"Waveform", "", 0, 3, 0, 0, linearScale, 3, 14, 32},
    {"Offset", "ms", 0, 30, 0, 0, linearScale, 0, 15, 33},
    {"Phase", "deg", 0, 360, 0, 0, linearScale, 0, 16, 34},
    {"Polarity", "", 0, 1, 0, 0, linearScale, 1, 17, 35},
}};

// Row i becomes parameter 36 + i and must agree with ParamIndex: row 2, Bit depth, is
// bitDepthIndex, 38.
constexpr std::array<ParamSpec, paramCount - 2 * layerParamCount> masterRows{{
    {"Master drive", "dB", 0, 18, 2, linearScale, 0, driveUnit, 36},
    {"Master tone", "Hz", 500, 20000, 13000, logScale, 0, driveUnit, 37},
    {"Bit depth", "bit", 4, 16, 12, linearScale, 12, driveUnit, 38},
    {"Crusher mix", "%", 0, 100, 0, linearScale, 0, driveUnit, 39},
    {"Rumble mix", "%", 0, 100, 0, linearScale, 0, rumbleUnit, 40},
    {"Rumble decay", "s", 0.15, 2.5, 0.7, logScale, 0, rumbleUnit, 41},
    {"Rumble tone", "Hz", 80, 1200, 240, logScale, 0, rumbleUnit, 42},
    {"Rumble ducking", "%", 0, 100, 85, linearScale, 0, rumbleUnit, 43},
    {"Velocity sensitivity", "%", 0, 100, 60, linearScale, 0, rootUnit, 44},
    {"Output", "dB", -36, 0, -4, linearScale, 0, rootUnit, 45},
    {"MIDI tuning", "", 0, 1, 0, linearScale, 1, rootUnit, 46},
    {"Pitch bend", "st", -2, 2, 0, linearScale, 0, rootUnit, noClapId},
    {"Audition trigger", "", 0, 1, 0, linearScale, 0, rootUnit, noClapId},
    {"All sounds off", "", 0, 1, 0, linearScale, 1, rootUnit, noClapId},
    {"Bypass", "", 0, 1, 0, linearScale, 1, rootUnit, 50},
}};

// Being constexpr lets specs be filled at compile time. Each layer row is written twice, differing
// only in default, unit group and CLAP id.
constexpr std::array<ParamSpec, paramCount> buildSpecs() {
    std::array<ParamSpec, paramCount> table{};
    for (unsigned k = 0; k < layerParamCount; ++k) {
        const LayerRow& row = layerRows[k];
        table[layerBaseA + k] = {row.name,      row.unit,     row.min,
                                 row.max,       row.defaultA, row.logarithmic,
                                 row.stepCount, kickAUnit,    row.clapIdA};
        table[layerBaseB + k] = {row.name,      row.unit,     row.min,
                                 row.max,       row.defaultB, row.logarithmic,
                                 row.stepCount, kickBUnit,    row.clapIdB};
    }
    for (unsigned i = 0; i < masterRows.size(); ++i) table[2 * layerParamCount + i] = masterRows[i];
    return table;
}

// Fixed-point text with "." as the decimal point whatever the host's locale
// (printf's "%.Nf", correctly rounded), then a blank and the unit.
std::string fixedWithUnit(double value, int decimals, const char* unit) {
    // Ample for the ranges in specs, whose largest magnitudes have five digits before the point.
    char number[64];
    const auto result =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    std::string text(number, result.ptr);
    text += ' ';
    // An empty unit still leaves the blank before it: a decay curve of 1 reads "1.0 " with a
    // trailing space. parseParamText() compares step texts exactly, blank included.
    text += unit;
    return text.substr(0, 63);
}

}  // namespace

// constinit guarantees that the table exists before any dynamic initializer runs, in whichever
// file.
constinit const std::array<ParamSpec, paramCount> specs = buildSpecs();
constinit const std::array<const char*, 4> waveNames{"SINE", "TRIANGLE", "SQUARE", "SAW"};

// Clamps to the range, then maps to 0..1. On a linear range, a level of -6 dB between -60 and 3
// gives 54 / 63, about 0.857. On a logarithmic range equal distances stand for equal ratios.
double normalized(unsigned index, double plainValue) noexcept {
    const ParamSpec& spec = specs[index];
    // Tested before the clamp, since NaN fails both comparisons there and would pass through.
    // Infinities also become the default, not the nearest limit.
    double p = std::isfinite(plainValue) ? plainValue : spec.defaultValue;
    p = p < spec.min ? spec.min : (p > spec.max ? spec.max : p);
    const double v = spec.logarithmic ? std::log(p / spec.min) / std::log(spec.max / spec.min)
                                      : (p - spec.min) / (spec.max - spec.min);
    return clampUnit(v);
}

// On the logarithmic Tone range of 150 to 18000 Hz, 0.5 gives 150 * sqrt(120), about 1643 Hz.
double plain(unsigned index, double normalizedValue) noexcept {
    const ParamSpec& spec = specs[index];
    const double v = clampUnit(normalizedValue);
    const double p = spec.logarithmic ? spec.min * std::pow(spec.max / spec.min, v)
                                      : spec.min + (spec.max - spec.min) * v;
    // Bit depth at 0.6 is 4 + 12 * 0.6 = 11.2 and becomes 11. Whole results let callers compare
    // with 0 and use the value as an array index.
    return spec.stepCount != 0 ? std::round(p) : p;
}

std::string display(unsigned index, double normalizedValue) {
    const ParamSpec& spec = specs[index];
    const double p = plain(index, normalizedValue);
    if (index < 2 * layerParamCount) {
        switch (index % layerParamCount) {
            case waveformOffset:
                // The cast truncates, which is harmless only because plain() has already rounded
                // to 0, 1, 2 or 3.
                return waveNames[static_cast<unsigned>(p)];
            case enabledOffset:
                return p != 0.0 ? "ON" : "OFF";
            case polarityOffset:
                return p != 0.0 ? "INVERTED" : "NORMAL";
            default:
                break;
        }
    } else if (index == midiTuningIndex) {
        return p != 0.0 ? "KEY TRACK" : "FIXED PITCH";
    }

    // 6500 Hz reads "6.50 kHz", while 240 Hz reads "240 Hz".
    if (std::string_view(spec.unit) == "Hz" && p >= 1000.0) {
        return fixedWithUnit(p / 1000.0, 2, "kHz");
    }
    return fixedWithUnit(p, displayDecimals(index), spec.unit);
}

// Units decide first, for layers and master alike. Master parameters must then leave before the
// offset test: velocity sensitivity, 44, would otherwise count as offset 44 % 18 = 8, the decay
// curve, and gain a decimal.
int displayDecimals(unsigned index) noexcept {
    const std::string_view unit = specs[index].unit;
    if (unit == "dB" || unit == "s") return 1;
    if (index >= masterDriveIndex) return 0;
    const unsigned offset = index % layerParamCount;
    const bool oneDecimal = offset == attackOffset || offset == decayCurveOffset ||
                            offset == clickLengthOffset || offset == startDelayOffset;
    return oneDecimal ? 1 : 0;
}

std::string paramTitle(unsigned index) {
    const char* prefix = index < layerBaseB ? "A " : index < 2 * layerParamCount ? "B " : "";
    return std::string(prefix) + specs[index].name;
}

SoundValues defaultSound() noexcept {
    SoundValues values{};
    for (unsigned i = 0; i < paramCount; ++i) values[i] = normalized(i, specs[i].defaultValue);
    return values;
}

}  // namespace tarrabel
