#include <gtest/gtest.h>

#include <string>

#include "Core/ParamText.h"
#include "Core/Parameters.h"

namespace tarrabel {
namespace {

constexpr double untouched = -123.0;

struct TextCase {
    unsigned index;
    std::u16string text;
    bool accepted;
    double expected;  // normalized, when accepted
};

class TextEntry : public testing::TestWithParam<TextCase> {};

TEST_P(TextEntry, FollowsTheEntryRules) {
    const TextCase& c = GetParam();
    double out = untouched;
    EXPECT_EQ(parseParamText(c.index, c.text.c_str(), out), c.accepted);
    EXPECT_EQ(out, c.accepted ? c.expected : untouched);
}

const double clickTone6500 = normalized(11, 6500);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, TextEntry, testing::Values(
    // kHz suffixes, in either of the two accepted spellings only.
    TextCase{11, u"6.50 kHz", true, clickTone6500},
    TextCase{11, u"6.5khz", true, clickTone6500},
    TextCase{11, u"6.5KHZ", true, 0.0},
    TextCase{11, u"6500", true, clickTone6500},
    TextCase{1, u"5 kHz", true, normalized(1, 5)},
    // Step texts are matched exactly, case included; numbers work for steps too.
    TextCase{0, u"ON", true, 1.0},
    TextCase{0, u"OFF", true, 0.0},
    TextCase{0, u"1", true, 1.0},
    TextCase{0, u"on", false, 0},
    TextCase{38, u"12 bit", true, 0.6666666666666666},
    TextCase{38, u"12", true, 0.6666666666666666},
    TextCase{38, u"8", true, 1.0 / 3.0},
    TextCase{14, u"SQUARE", true, 2.0 / 3.0},
    TextCase{14, u"2", true, 2.0 / 3.0},
    TextCase{46, u"KEY TRACK", true, 1.0},
    // Numbers by the strtod grammar: blanks, signs, exponents, hexadecimal.
    TextCase{1, u"-100", true, 0.0},
    TextCase{1, u"  +0.5 dB", true, normalized(1, 0.5)},
    TextCase{1, u"-1.5e1", true, normalized(1, -15)},
    TextCase{1, u"0x1p1", true, normalized(1, 2)},
    TextCase{1, u"-0x1.8p1 dB", true, normalized(1, -3)},
    TextCase{1, u"0xzz", true, normalized(1, 0)},
    TextCase{1, u".5", true, normalized(1, 0.5)},
    TextCase{1, u"1e-999", true, normalized(1, 0)},
    // Not a number, or not a finite one.
    TextCase{1, u"inf", false, 0},
    TextCase{1, u"-Infinity", false, 0},
    TextCase{1, u"nan", false, 0},
    TextCase{1, u"1e999", false, 0},
    TextCase{1, u"0x1p99999", false, 0},
    TextCase{1, u"loud", false, 0},
    TextCase{1, u"", false, 0},
    TextCase{1, u"- 5", false, 0},
    TextCase{1, u".", false, 0},
    TextCase{51, u"1", false, 0}));
// clang-format on

TEST(TextEntryInput, MissingTextIsRefused) {
    double out = untouched;
    EXPECT_FALSE(parseParamText(1, nullptr, out));
    EXPECT_EQ(out, untouched);
}

TEST(TextEntryInput, KeepsTheLowByteOfEachCodeUnitAndAtMost127) {
    double out = untouched;
    const char16_t wide[] = {u'-', static_cast<char16_t>(0x0100 | '6'), 0};
    ASSERT_TRUE(parseParamText(1, wide, out));
    EXPECT_EQ(out, normalized(1, -6));

    // A code unit whose low byte is 0 ends the 8-bit text.
    const char16_t onThenMore[] = {u'O', u'N', 0x0100, u'x', 0};
    ASSERT_TRUE(parseParamText(0, onThenMore, out));
    EXPECT_EQ(out, 1.0);
    const char16_t hertzThenKilo[] = {u'6', u'.', u'5', 0x0100, u'k', u'H', u'z', 0};
    ASSERT_TRUE(parseParamText(11, hertzThenKilo, out));
    EXPECT_EQ(out, 0.0);

    // The 128th character is cut off, so only blanks remain.
    std::u16string cut(127, u' ');
    cut += u"5";
    EXPECT_FALSE(parseParamText(1, cut.c_str(), out));
    std::u16string kept(126, u' ');
    kept += u"5";
    ASSERT_TRUE(parseParamText(1, kept.c_str(), out));
    EXPECT_EQ(out, normalized(1, 5));
}

}  // namespace
}  // namespace tarrabel
