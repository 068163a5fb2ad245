/*
 * Checks how patterns such as {number} {name} become file names, and what is said about patterns
 * that cannot be used. The tests run tables of cases through two calls: namePatternProblem gives
 * an empty string for a good pattern and a message for a bad one, and expandNamePattern fills the
 * fields in from a NameFields value. Good patterns go through both, so each must be accepted as
 * well as expanded. Messages are matched by a fragment, not by their full wording.
 */
#include <gtest/gtest.h>

#include "kit/NamePattern.h"

namespace tarrabel {
namespace {

TEST(NamePattern, FieldsFillInAndEmptyOnesLeaveNoDoubleSpace) {
    NameFields kit;
    kit.name = "Deep Sub";
    kit.preset = "Deep Sub";
    kit.number = 7;
    kit.velocity = 0.75;
    kit.note = 36;
    // Index 9 of 120 is expected as 009, while the bare fields, whose index and count keep their
    // defaults, give a plain 1.
    kit.index = 9;
    kit.count = 120;
    NameFields bare;  // a user's sound: no number, velocity or note
    bare.name = "kick";
    bare.preset = "  Grüne Tür ";
    struct Case {
        const char* pattern;
        // A reference, so kit and bare must live as long as the table.
        const NameFields& fields;
        const char* expected;
    };
    const Case cases[] = {
        {"{name}", kit, "Deep Sub"},
        {"{number} {preset} n{note} v{velocity}", kit, "07 Deep Sub n36 v075"},
        {"{index}_{name}", kit, "009_Deep Sub"},
        {"{number} {preset}", bare, "Grüne Tür"},
        {"{preset} {number} end", bare, "Grüne Tür end"},
        {"{name} {number} {note}", bare, "kick"},
        {"{number}-{name}", bare, "-kick"},
        {"{name}  {preset}", bare, "kick  Grüne Tür"},  // spaces as written stay
        {"{{{name}}}", bare, "{kick}"},
        {"{index} of all", bare, "1 of all"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namePatternProblem(c.pattern), "") << c.pattern;
        EXPECT_EQ(expandNamePattern(c.pattern, c.fields), c.expected) << c.pattern;
    }
}

TEST(NamePattern, ValuesNoFileNameMayHoldAreReplaced) {
    NameFields f;
    f.name = "A/B: C?";
    EXPECT_EQ(expandNamePattern("{name}", f), "A-B- C-");
}

TEST(NamePattern, DefaultsKeepTodaysNames) {
    NameFields f;
    f.name = "Punch";
    f.velocity = 0.5;
    f.note = 48;
    // The first flag adds the note and the second the velocity, so (true, true) gives "Punch n48
    // v050".
    EXPECT_EQ(expandNamePattern(defaultNamePattern(false, false), f), "Punch");
    EXPECT_EQ(expandNamePattern(defaultNamePattern(false, true), f), "Punch v050");
    EXPECT_EQ(expandNamePattern(defaultNamePattern(true, true), f), "Punch n48 v050");
}

TEST(NamePattern, BadPatternsSayWhatIsWrong) {
    struct Case {
        const char* pattern;
        const char* words;
    };
    const Case cases[] = {
        {"{name} {vel}", "{vel} is not a field; the fields are {name}"},
        {"{name", "a '{' without its '}'"},
        {"name}", "a '}' without its '{'"},
        {"kit/{name}", "no / or \\"},
        {"  ", "the pattern gives no name"},
        {"", "the pattern gives no name"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(namePatternProblem(c.pattern).find(c.words), std::string::npos)
            << c.pattern << ": " << namePatternProblem(c.pattern);
    }
}

TEST(NamePattern, VelocitiesReadAsAUserWritesThem) {
    // A velocity is written as a percentage with three digits before the point, and decimals only
    // where needed: 0.125 is 12.5 percent, so 012.5. In a double 0.07 * 100 is not exactly 7, yet
    // 007 is expected without stray decimals.
    const std::pair<double, const char*> cases[] = {
        {1.0, "100"},       {0.75, "075"}, {0.25, "025"}, {0.125, "012.5"},
        {1e-05, "000.001"}, {0.3, "030"},  {0.07, "007"},
    };
    for (const auto& [velocity, text] : cases) EXPECT_EQ(velocityText(velocity), text) << velocity;
}

}  // namespace
}  // namespace tarrabel
