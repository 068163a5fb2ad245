// Values as the host shows and types them, through the controller: display texts, typed text
// (step texts, numbers, kHz), and the plain mappings that pass unknown ids through.
#include <cmath>
#include <limits>
#include <string>

#include "ControllerFixture.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The step through unsigned char prevents sign extension: where char is signed, byte 0xE9 would
// otherwise become 0xFFE9 instead of 0x00E9.
std::u16string narrowToU16(const char* text) {
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

// Drops the high byte of each unit, which is harmless for the ASCII texts compared here.
std::string narrow(const char16* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

using ValueTextTest = ControllerTest;

TEST_F(ValueTextTest, ShowsTheDisplayTextOfAPlainValue) {
    struct Case {
        uint32 id;
        double plainValue;
        const char* text;
    };
    // The boundary rows matter most: 1000 is shown in kHz, but 999.9 is still below it and stays
    // in Hz, rounded to "1000 Hz". Parameters without a unit keep the space after the number, as
    // in "1.0 ".
    const Case cases[] = {
        {0, 1, "ON"},           {18, 0, "OFF"},      {11, 6500, "6.50 kHz"}, {11, 1000, "1.00 kHz"},
        {11, 999.9, "1000 Hz"}, {45, -4, "-4.0 dB"}, {8, 1, "1.0 "},         {50, 1, "1 "},
        {14, 2, "SQUARE"},      {35, 1, "INVERTED"}, {46, 0, "FIXED PITCH"}, {38, 11, "11 bit"},
        {41, 0.7, "0.7 s"},     {33, 0.6, "0.6 ms"}, {47, -2, "-2 st"},
    };
    for (const Case& c : cases) {
        String128 text{};
        const double value = controller->plainParamToNormalized(c.id, c.plainValue);
        ASSERT_EQ(controller->getParamStringByValue(c.id, value, text), kResultOk) << c.id;
        EXPECT_EQ(narrow(text), c.text) << c.id;
    }
}

TEST_F(ValueTextTest, RefusesTextsForUnknownIds) {
    for (uint32 id : {52u, 1000u, 0xFFFFFFFFu}) {
        // The 'x' is a marker: a refused call must leave the host's buffer as it was. 52 is the
        // first id past the last parameter.
        String128 text{'x', 0};
        EXPECT_EQ(controller->getParamStringByValue(id, 0.5, text), kResultFalse) << id;
        EXPECT_EQ(text[0], 'x');
    }
}

TEST_F(ValueTextTest, ReadsTypedText) {
    struct Case {
        uint32 id;
        const char* text;
        bool accepted;
        // Not looked at for refused rows, where the 0 is a filler.
        double plainValue;  // of the result, when accepted
    };
    // Out-of-range numbers are accepted and clamped, while "inf" and "1e999", which overflows a
    // double, are refused. The program change takes no typed text, not even a number.
    const Case cases[] = {
        {11, "6.50 kHz", true, 6500},  // Click tone
        {11, "6.5khz", true, 6500},
        {11, "6.5KHZ", true, 500},  // 6.5 Hz, clamped to the bottom of the range
        {11, "  700 Hz", true, 700},
        {0, "ON", true, 1},  // Enabled: step text
        {0, "OFF", true, 0},
        {0, "1", true, 1},         // Enabled: number
        {0, "on", false, 0},       // step texts are case sensitive; no number either
        {38, "12 bit", true, 12},  // Bit depth: step text
        {38, "12", true, 12},
        {1, "-100", true, -60},  // Level, clamped
        {1, "inf", false, 0},
        {1, "1e999", false, 0},
        {1, "loud", false, 0},
        {1, "", false, 0},
        {14, "SAW", true, 3},
        {46, "KEY TRACK", true, 1},
        {51, "1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        // A named, writable buffer, because getParamValueByString takes a non-const TChar pointer.
        std::u16string typed = narrowToU16(c.text);
        // Lies outside 0 to 1, so a refused call that wrote any normalized result would be
        // noticed.
        constexpr double untouched = -123.0;
        ParamValue value = untouched;
        const tresult result =
            controller->getParamValueByString(c.id, reinterpret_cast<TChar*>(typed.data()), value);
        if (!c.accepted) {
            EXPECT_EQ(result, kResultFalse);
            EXPECT_EQ(value, untouched);
            continue;
        }
        ASSERT_EQ(result, kResultOk);
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        // The result is normalized, so it is mapped back to plain units first. The tolerance
        // scales with the value, about 6.5e-6 for 6500.
        EXPECT_NEAR(controller->normalizedParamToPlain(c.id, value), c.plainValue,
                    1e-9 * (1 + std::fabs(c.plainValue)));
    }
}

TEST_F(ValueTextTest, TypedStepsGiveExactNormalizedValues) {
    std::u16string bits = u"12 bit";
    ParamValue value = -1;
    ASSERT_EQ(controller->getParamValueByString(38, reinterpret_cast<TChar*>(bits.data()), value),
              kResultOk);
    // Bit depth has 12 steps and 12 bit is the eighth above the bottom, so the value is 8 / 12,
    // compared to the last digit.
    EXPECT_EQ(value, 0.6666666666666666);
    std::u16string shouted = u"6.5KHZ";
    ASSERT_EQ(
        controller->getParamValueByString(11, reinterpret_cast<TChar*>(shouted.data()), value),
        kResultOk);
    // The clamped 6.5 Hz must land on exactly 0.0, the bottom of the range.
    EXPECT_EQ(value, 0.0);
}

// A null text pointer must be refused before it is read, with the caller's value left alone.
TEST_F(ValueTextTest, MissingTypedTextIsRefused) {
    ParamValue value = 0.25;
    EXPECT_EQ(controller->getParamValueByString(1, nullptr, value), kResultFalse);
    EXPECT_EQ(value, 0.25);
}

TEST_F(ValueTextTest, MappingsPassUnknownIdsThrough) {
    EXPECT_EQ(controller->normalizedParamToPlain(52, 0.3), 0.3);
    // 7.5 lies outside 0 to 1 and still comes back unchanged: an unknown id has no range to clamp
    // to.
    EXPECT_EQ(controller->plainParamToNormalized(52, 7.5), 7.5);
    // The program change maps to the nearest program, 0..19.
    EXPECT_EQ(controller->normalizedParamToPlain(51, 0.3), 6);
    // NaN fails every ordinary comparison, so a plain clamp could let it through; here it must
    // become program 0.
    EXPECT_EQ(controller->normalizedParamToPlain(51, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(controller->plainParamToNormalized(51, 7.4), 7 / 19.0);
    // 40 is beyond the last program, so it is held at 19, and 19 / 19 is 1.
    EXPECT_EQ(controller->plainParamToNormalized(51, 40), 1);
    EXPECT_EQ(controller->normalizedParamToPlain(0xFFFFFFFFu, -4), -4);
    // Known ids clamp, round steps, and map non-finite input like the engine does.
    EXPECT_EQ(controller->normalizedParamToPlain(14, 0.5), 2);
    EXPECT_EQ(controller->normalizedParamToPlain(1, -0.3), -60);
    EXPECT_EQ(controller->normalizedParamToPlain(1, std::numeric_limits<double>::quiet_NaN()), -60);
    EXPECT_EQ(controller->plainParamToNormalized(1, 1e9), 1.0);
    // Pins the exact double for the default pitch of kick A. A reordered calculation that changes
    // just the last bit fails here.
    EXPECT_EQ(controller->plainParamToNormalized(2, 52), 0.37099181039647017);
}

}  // namespace
}  // namespace tarrabel::test
