/*
 * Checks the parameter table and the conversions built on it, from the row invariants up to the
 * displayed text. The table tests come first because the mapping tests lean on them: a logarithmic
 * row needs a positive minimum, and a stepped row needs whole ends. normalized() takes a plain
 * value to the 0 to 1 range, plain() goes back and rounds stepped parameters, and display() turns
 * a normalized value into text. Most mapping checks walk the whole table, so a new row is covered
 * without being added here, while exact numbers are pinned for a few indices.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Core/Constants.h"
#include "Core/Parameters.h"
#include "Dsp/FlushToZero.h"

namespace tarrabel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ParameterTable, RowsKeepTheirInvariants) {
    for (unsigned i = 0; i < paramCount; ++i) {
        SCOPED_TRACE(i);
        const ParamSpec& s = specs[i];
        EXPECT_LT(s.min, s.max);
        EXPECT_GE(s.defaultValue, s.min);
        EXPECT_LE(s.defaultValue, s.max);
        // A logarithmic range works with ratios to its minimum, so a minimum of 0 or below would
        // leave the mapping undefined.
        if (s.logarithmic) {
            EXPECT_GT(s.min, 0.0);
        }
        // stepCount counts the intervals, not the positions. A range from 4 to 16 has 12 steps and
        // 13 values. Whole ends keep the rounded plain values inside the range.
        if (s.stepCount != 0) {
            EXPECT_FALSE(s.logarithmic);
            EXPECT_EQ(s.min, std::round(s.min));
            EXPECT_EQ(s.max, std::round(s.max));
            EXPECT_EQ(s.max - s.min, s.stepCount);
        }
    }
}

// The two layers are parallel blocks of rows, and offset k names the same parameter in both. Code
// that adds an offset to a layer base depends on this, so inserting a row in one block alone
// breaks it from that offset on.
TEST(ParameterTable, LayersShareEverythingButDefaultsAndUnit) {
    for (unsigned k = 0; k < layerParamCount; ++k) {
        SCOPED_TRACE(k);
        const ParamSpec& a = specs[layerBaseA + k];
        const ParamSpec& b = specs[layerBaseB + k];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_STREQ(a.unit, b.unit);
        EXPECT_EQ(a.min, b.min);
        EXPECT_EQ(a.max, b.max);
        EXPECT_EQ(a.logarithmic, b.logarithmic);
        EXPECT_EQ(a.stepCount, b.stepCount);
        EXPECT_EQ(a.unitId, kickAUnit);
        EXPECT_EQ(b.unitId, kickBUnit);
    }
    // The defaults that differ between the layers.
    EXPECT_EQ(specs[1].defaultValue, -6);
    // Index 19 is the counterpart of index 1 in the other layer, 18 rows on: the same parameter
    // with a default of -14 instead of -6.
    EXPECT_EQ(specs[19].defaultValue, -14);
    EXPECT_EQ(specs[20].defaultValue, 84);
    EXPECT_EQ(specs[25].defaultValue, 110);
    EXPECT_EQ(specs[27].defaultValue, 42);
    EXPECT_EQ(specs[30].defaultValue, 10);
}

TEST(ParameterTable, OnlyAuditionTriggerIsAnUnsteppedSwitch) {
    for (unsigned i = 0; i < paramCount; ++i) {
        const ParamSpec& s = specs[i];
        // A 0 to 1 range with no steps looks like a switch but is mapped continuously. Only the
        // audition trigger may have that shape, so another on/off row must set stepCount to 1.
        if (s.min == 0 && s.max == 1 && s.stepCount == 0) {
            EXPECT_EQ(i, auditionTriggerIndex);
        }
    }
    EXPECT_STREQ(waveNames[0], "SINE");
    EXPECT_STREQ(waveNames[3], "SAW");
}

TEST(Mapping, KnownValues) {
    // A logarithmic case: the number is ln(52/25) / ln(180/25).
    EXPECT_EQ(normalized(2, 52), 0.37099181039647017);
    // A linear case: the number is 46/63, the place of -14 in a range from -60 to 3.
    EXPECT_EQ(normalized(19, -14), 0.7301587301587301);
    EXPECT_EQ(plain(14, 0.5), 2);
    // With three steps 0.49 gives 1.47, which rounds to 1, and 0.5 gives 1.5, which rounds to 2.
    EXPECT_EQ(plain(14, 0.49), 1);
    EXPECT_EQ(plain(38, 0.55), 11);
}

TEST(Mapping, NonFiniteAndOutOfRangeInputsAreTamed) {
    for (unsigned i = 0; i < paramCount; ++i) {
        SCOPED_TRACE(i);
        const ParamSpec& s = specs[i];
        // The two directions treat NaN differently: normalized() falls back to the default, while
        // plain() below treats it as 0 and gives the minimum.
        EXPECT_EQ(normalized(i, nan), normalized(i, s.defaultValue));
        EXPECT_EQ(normalized(i, s.min - 1000), 0.0);
        EXPECT_EQ(normalized(i, s.max + 1000), 1.0);
        // Negative infinity counts as not finite rather than as very low, so it yields the default
        // and not the 0.0 that a finite value below the minimum gives.
        EXPECT_EQ(normalized(i, -inf), normalized(i, s.defaultValue));
        EXPECT_EQ(plain(i, -0.3), plain(i, 0.0));
        EXPECT_EQ(plain(i, nan), plain(i, 0.0));
        EXPECT_EQ(plain(i, 1.7), plain(i, 1.0));
        EXPECT_EQ(plain(i, 0.0), s.min);
        // The top end gets a margin because a logarithmic row may reach its maximum with a
        // rounding error. The bottom end above must be exact.
        EXPECT_NEAR(plain(i, 1.0), s.max, 1e-9 * std::abs(s.max));
    }
}

// The audio thread clamps the host's values with subnormal inputs read as 0; the same value
// read back from a saved state on another thread must clamp the same way.
TEST(Mapping, ClampingToTheUnitIsTheSameInDenormalsAreZeroMode) {
    // Above zero but below the smallest normal double, so the flushing mode reads it as 0. The
    // clamp must therefore give 0 in the ordinary mode too, while the smallest normal value passes
    // unchanged.
    const double subnormal = std::numeric_limits<double>::denorm_min() * 4099;
    const struct {
        double in, out;
    } cases[] = {{-subnormal, 0.0},
                 {subnormal, 0.0},
                 {-0.0, 0.0},
                 {nan, 0.0},
                 {inf, 0.0},
                 {-inf, 0.0},
                 {-0.25, 0.0},
                 {0.25, 0.25},
                 {1.5, 1.0},
                 {std::numeric_limits<double>::min(), std::numeric_limits<double>::min()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        volatile double in = c.in;  // read at run time, under the mode in force
        const double plain = clampUnit(in);
        double flushed = 0.0;
        {
            // Lives only in this inner block, so the mode is in force for the second clamp and
            // ends before the checks.
            ScopedFlushToZero audioThreadMode;
            flushed = clampUnit(in);
        }
        // Comparing bits tells -0.0 from 0.0, which == would call equal, and so proves that
        // negative zero becomes positive zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(c.out));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(flushed), std::bit_cast<std::uint64_t>(c.out));
    }
}

TEST(Mapping, RoundTripsThroughPlainValues) {
    for (unsigned i = 0; i < paramCount; ++i) {
        // Stepped rows cannot return an arbitrary v: with three steps 0.1 gives 0.3, rounds to 0
        // and comes back as 0.0.
        if (specs[i].stepCount != 0) continue;
        for (double v : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0})
            EXPECT_NEAR(normalized(i, plain(i, v)), v, 1e-12) << i << " " << v;
    }
}

TEST(Mapping, SteppedPlainValuesRoundHalfAwayFromZero) {
    // Bit depth: 4 + 12 v; v = 0.125 gives 5.5, which rounds up.
    EXPECT_EQ(plain(bitDepthIndex, 0.125), 6);
    // 4 + 12 * 0.124 is 5.488, just short of the half, so it rounds down.
    EXPECT_EQ(plain(bitDepthIndex, 0.124), 5);
    EXPECT_EQ(plain(midiTuningIndex, 0.5), 1);
    EXPECT_EQ(plain(midiTuningIndex, 0.4999), 0);
}

struct DisplayCase {
    unsigned index;
    double plainValue;
    const char* text;
};

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, ShowsTheDesignedText) {
    const DisplayCase& c = GetParam();
    // The plain value passes through normalized() first, so the text must survive the round trip.
    // The kHz switch looks at the value before rounding: 1000 shows as "1.00 kHz" but 999.9 as
    // "1000 Hz".
    EXPECT_EQ(display(c.index, normalized(c.index, c.plainValue)), c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryRule, Display, testing::Values(
    DisplayCase{0, 1, "ON"}, DisplayCase{18, 0, "OFF"},
    DisplayCase{1, -6, "-6.0 dB"}, DisplayCase{45, -4, "-4.0 dB"}, DisplayCase{36, 2, "2.0 dB"},
    DisplayCase{2, 52, "52 Hz"}, DisplayCase{11, 1000, "1.00 kHz"}, DisplayCase{11, 999.9, "1000 Hz"},
    DisplayCase{13, 6000, "6.00 kHz"}, DisplayCase{37, 13000, "13.00 kHz"}, DisplayCase{42, 240, "240 Hz"},
    DisplayCase{3, 36, "36 st"}, DisplayCase{47, 0, "0 st"}, DisplayCase{47, 2, "2 st"},
    DisplayCase{4, 45, "45 ms"}, DisplayCase{7, 430, "430 ms"}, DisplayCase{6, 0, "0 ms"},
    DisplayCase{5, 0.5, "0.5 ms"}, DisplayCase{10, 5, "5.0 ms"}, DisplayCase{33, 0.6, "0.6 ms"},
    DisplayCase{8, 1, "1.0 "}, DisplayCase{26, 0.85, "0.8 "},
    DisplayCase{9, 20, "20 %"}, DisplayCase{43, 85, "85 %"},
    DisplayCase{14, 0, "SINE"}, DisplayCase{14, 1, "TRIANGLE"}, DisplayCase{32, 2, "SQUARE"},
    DisplayCase{32, 3, "SAW"}, DisplayCase{16, 90, "90 deg"},
    DisplayCase{17, 1, "INVERTED"}, DisplayCase{35, 0, "NORMAL"},
    DisplayCase{38, 12, "12 bit"}, DisplayCase{41, 0.7, "0.7 s"},
    DisplayCase{46, 1, "KEY TRACK"}, DisplayCase{46, 0, "FIXED PITCH"},
    DisplayCase{48, 0, "0 "}, DisplayCase{49, 1, "1 "}, DisplayCase{50, 1, "1 "}));
// clang-format on

TEST(DisplayValues, SteppedTextsComeFromRoundedPlainValues) {
    // Feeds normalized values that fall between steps, which the table of cases above does not do.
    // The text must name the step that plain() rounds to, here 1.5 to 2.
    EXPECT_EQ(display(14, 0.5), "SQUARE");
    EXPECT_EQ(display(14, 0.49), "TRIANGLE");
    EXPECT_EQ(display(38, 0.55), "11 bit");
}

}  // namespace
}  // namespace tarrabel
