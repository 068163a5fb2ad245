/*
 * Checks how the render tool's argument list becomes a job, without rendering anything. Each test
 * hands a list to parse and looks first at the outcome: for run the job holds the settings, for
 * help the message is the help text, and for failed it is one line naming the problem. The
 * accepted cases cover defaults, order, bounds and the jobs that need no output file. The refused
 * ones stand in one table, run by a parameterised test. Help and manual are compared with the
 * option table itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "options/ManPage.h"
#include "options/RenderArgs.h"
#include "options/RenderOptions.h"

namespace tarrabel {
namespace {

// Lets a test write its arguments as a braced list. The list starts at the first option, with no
// program name before it.
ParseResult parse(const std::vector<std::string>& args) { return parseRenderArgs(args); }

TEST(RenderArgs, DefaultsRenderOneHitOfNote36) {
    const ParseResult r = parse({"-o", "kick.wav"});
    // Fatal, and with the parser's message, because the fields of the job mean little when the
    // parse was refused.
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    const RenderJob& job = r.job;
    EXPECT_EQ(job.output, "kick.wav");
    EXPECT_EQ(job.rate, 48000);
    // The length is optional. Comparing it with a plain number also fails when it is empty, so no
    // separate check is needed.
    EXPECT_EQ(job.length, 2.0);
    EXPECT_EQ(job.format, SampleFormat::f32);
    EXPECT_EQ(job.channels, 2);
    EXPECT_FALSE(job.dither);
    EXPECT_FALSE(job.normalizeDb.has_value());
    EXPECT_TRUE(job.velocities.empty());
    EXPECT_EQ(job.listing, Listing::none);
    EXPECT_EQ(job.block, 512);
    EXPECT_TRUE(job.module.empty());
    EXPECT_FALSE(job.preset.has_value());
    // Must be fatal, as hits[0] is read next.
    ASSERT_EQ(job.hits.size(), 1u);
    EXPECT_EQ(job.hits[0].time, 0.0);
    EXPECT_EQ(job.hits[0].note, 36);
    EXPECT_EQ(job.hits[0].velocity, 1.0f);
    EXPECT_TRUE(job.settings.empty());
    EXPECT_TRUE(job.points.empty());
}

// Mixes the three repeatable options, to show that each kind keeps the order given even when
// others stand between. Nothing is sorted by time: the hit at 0.5 s stays before the one at 0 s,
// and the point at 1.5 s before the one at 0.1 s. The default hit on note 36 is gone once a --hit
// is given, so there are two hits and not three.
TEST(RenderArgs, RepeatedOptionsKeepTheirOrderAndHitsReplaceTheDefault) {
    const ParseResult r =
        parse({"--set", "3=0.25", "--hit", "0.5:48:0.7", "--set", "50=0.25", "--hit", "0:24:1",
               "--param", "1.5:47:0", "-o", "k.wav", "--param", "0.1:1:1"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    const RenderJob& job = r.job;
    ASSERT_EQ(job.settings.size(), 2u);
    EXPECT_EQ(job.settings[0].index, 3u);
    EXPECT_EQ(job.settings[0].value, 0.25);
    EXPECT_EQ(job.settings[1].index, 50u);
    EXPECT_EQ(job.settings[1].value, 0.25);
    ASSERT_EQ(job.hits.size(), 2u);
    EXPECT_EQ(job.hits[0].time, 0.5);
    EXPECT_EQ(job.hits[0].note, 48);
    EXPECT_EQ(job.hits[1].note, 24);
    ASSERT_EQ(job.points.size(), 2u);
    EXPECT_EQ(job.points[0].time, 1.5);
    EXPECT_EQ(job.points[0].index, 47u);
    EXPECT_EQ(job.points[1].index, 1u);
}

TEST(RenderArgs, VelocityIsRoundedToAFloat) {
    const ParseResult r = parse({"--hit", "0:36:0.1", "-o", "k.wav"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    EXPECT_EQ(r.job.hits[0].velocity, static_cast<float>(0.1));
    // 0.1 has no exact binary form, and the nearest float, about 0.1000000015, differs from the
    // nearest double. This would fail if the velocity were kept in double precision.
    EXPECT_NE(static_cast<double>(r.job.hits[0].velocity), 0.1);
}

// An empty length means the render runs until the sound has died away. --all-presets has that by
// default, while a single render needs --length auto to replace its 2 s.
TEST(RenderArgs, TheKitRunsToItsTailsUnlessALengthIsGiven) {
    const ParseResult kit = parse({"--all-presets", "kit"});
    ASSERT_EQ(kit.outcome, ParseOutcome::run) << kit.message;
    EXPECT_FALSE(kit.job.length.has_value());
    const ParseResult fixed = parse({"--all-presets", "kit", "--length", "0.5"});
    EXPECT_EQ(fixed.job.length, 0.5);
    const ParseResult single = parse({"--length", "auto", "-o", "k.wav"});
    EXPECT_FALSE(single.job.length.has_value());
    // Without a fixed length, any time is inside the render.
    const ParseResult late = parse({"--length", "auto", "--hit", "300:36:1", "-o", "k.wav"});
    EXPECT_EQ(late.outcome, ParseOutcome::run) << late.message;
}

TEST(RenderArgs, FileOptionsAreRead) {
    const ParseResult r = parse({"--all-presets", "kit", "--format", "s16", "--dither", "--mono",
                                 "--normalize", "-0.3", "--velocities", "0.25,0.5,1"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    EXPECT_TRUE(r.job.dither);
    EXPECT_EQ(r.job.channels, 1);
    EXPECT_EQ(r.job.normalizeDb, -0.3);
    EXPECT_EQ(r.job.velocities, (std::vector<double>{0.25, 0.5, 1.0}));
    // Each listing is a job of its own and needs neither an output nor any other option.
    for (const char* listing : {"--list-params", "--list-presets"}) {
        const ParseResult l = parse({listing});
        ASSERT_EQ(l.outcome, ParseOutcome::run) << l.message;
        EXPECT_NE(l.job.listing, Listing::none);
    }
    // The job keeps the name as typed. The extension is added by presetSavePath, which leaves a
    // name alone when it already has one, in capitals or not.
    EXPECT_EQ(parse({"--save-preset", "Fat", "--name", "Fat"}).job.savePreset, "Fat");
    EXPECT_EQ(presetSavePath("Fat"), "Fat.tarrabel");
    EXPECT_EQ(presetSavePath("d/Fat.TARRABEL"), "d/Fat.TARRABEL");
}

TEST(RenderArgs, EveryValueOptionIsRead) {
    // The values differ from the defaults, for instance 96000 against 48000 and block 1 against
    // 512, so an option that was read but not stored would show.
    const ParseResult r =
        parse({"--rate", "96000", "--length", "0.25", "--format", "s24", "--module",
               "/m/Tarrabel.vst3", "--block", "1", "--preset", "20", "-o", "k.wav"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    EXPECT_EQ(r.job.rate, 96000);
    EXPECT_EQ(r.job.length, 0.25);
    EXPECT_EQ(r.job.format, SampleFormat::s24);
    EXPECT_EQ(r.job.module, "/m/Tarrabel.vst3");
    EXPECT_EQ(r.job.block, 1);
    EXPECT_EQ(r.job.preset, 20);
}

TEST(RenderArgs, BoundsAreInclusive) {
    // Values at the edge of what is accepted, whose neighbours stand in badCases: 8000 here, 7999
    // there. A velocity of 1e-45 still rounds to the smallest float above 0, while 1e-50 becomes 0
    // and is refused. At 48 kHz a hit at 1.99998 s is sample 95999, the last of the 96000; 1.99999
    // s rounds to 96000 and is accepted as well, because the limit is checked on the time in
    // seconds.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--rate", "8000"},
                                               {"--rate", "384000"},
                                               {"--set", "0=0"},
                                               {"--set", "50=0.4"},
                                               {"--set", "46=1"},
                                               {"--preset", "1"},
                                               {"--preset", "20"},
                                               {"--block", "1048576"},
                                               {"--param", "0:50:1"},
                                               {"--hit", "0:0:1"},
                                               {"--hit", "0:127:1e-45"},
                                               {"--hit", "1.99998:36:1"},
                                               {"--hit", "1.99999:36:1"},  // rounds to the end
                                               {"--normalize", "0"},
                                               {"--normalize", "-100"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> full = args;
        // An output is added so that no case fails for having nothing to do.
        full.insert(full.end(), {"-o", "k.wav"});
        const ParseResult r = parse(full);
        EXPECT_EQ(r.outcome, ParseOutcome::run) << r.message;
    }
}

TEST(RenderArgs, OtherJobsNeedNoOutputFile) {
    const ParseResult kit = parse({"--all-presets", "kit"});
    ASSERT_EQ(kit.outcome, ParseOutcome::run) << kit.message;
    EXPECT_EQ(kit.job.allPresetsFolder, "kit");
    const ParseResult save =
        parse({"--save-preset", "a.tarrabel", "--name", "Fat", "--preset", "3"});
    ASSERT_EQ(save.outcome, ParseOutcome::run) << save.message;
    EXPECT_EQ(save.job.savePreset, "a.tarrabel");
    EXPECT_EQ(save.job.presetName, "Fat");
    // A job that saves a preset passes with the output left empty.
    EXPECT_TRUE(save.job.output.empty());
}

// Help and manual are made from one table: every option is in both, with its value.
TEST(RenderArgs, HelpAndManualListEveryOption) {
    const ParseResult r = parse({"--help"});
    ASSERT_EQ(r.outcome, ParseOutcome::help);
    const std::string manual = manPage("1.0", "2026-01-01");
    // The manual writes each hyphen as a backslash and a hyphen, so --rate has to be looked up as
    // \-\-rate. The help text holds the plain form.
    const auto roff = [](const std::string& text) {
        std::string escaped;
        for (const char c : text) {
            if (c == '-') escaped += '\\';
            escaped += c;
        }
        return escaped;
    };
    // Walks the same table the parser's help is built from, so an option added there is checked
    // without touching this test.
    for (const OptionSpec& option : renderOptions()) {
        const std::string name(longName(option));
        SCOPED_TRACE(name);
        EXPECT_NE(r.message.find(name + " " + option.valueName), std::string::npos);
        EXPECT_NE(r.message.find(helpWithDefault(option)), std::string::npos);
        // \fB and \fR switch bold on and off in roff. Searching with both around the name finds
        // the option only where it stands alone in bold, not inside a longer name or a sentence.
        EXPECT_NE(manual.find("\\fB" + roff(name) + "\\fR"), std::string::npos);
    }
    // Example commands contain hyphens too, so they need the same escaping for the manual.
    for (const ExampleSpec& example : renderExamples()) {
        EXPECT_NE(r.message.find(example.command), std::string::npos);
        EXPECT_NE(manual.find(roff(example.command)), std::string::npos);
    }
}

// One argument list that must be refused, with a fragment the message has to contain. The fragment
// is usually the option or the rule that was broken, which shows the list failed for the intended
// reason.
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;  // a piece of the message
};

// Has no members of its own; it gives the parameterised test its name and its parameter type.
class RenderArgsRejects : public testing::TestWithParam<BadCase> {};

TEST_P(RenderArgsRejects, WithOneLine) {
    const ParseResult r = parse(GetParam().args);
    EXPECT_EQ(r.outcome, ParseOutcome::failed);
    EXPECT_FALSE(r.message.empty());
    // The message must fit on one line, so a line break anywhere in it, even at the end, fails the
    // test.
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(GetParam().mentions), std::string::npos) << r.message;
}

const BadCase badCases[] = {
    {{"--bogus", "-o", "k.wav"}, "--bogus"},
    {{"-o", "k.wav", "extra"}, "extra"},
    {{"-o", "k.wav", "-1", "--normalise"}, "not expected: -1 --normalise"},
    {{"--mono=false", "-o", "k.wav"}, "--mono takes no value"},
    {{"--mono=0", "-o", "k.wav"}, "--mono takes no value"},
    {{"--dither=false", "--format", "s16", "-o", "k.wav"}, "--dither takes no value"},
    {{"--list-params=false"}, "--list-params takes no value"},
    {{"--force=yes", "-o", "k.wav"}, "--force takes no value"},
    {{"--set", "51=0.5", "-o", "k.wav"}, "above 50"},
    {{"--set", "-1=0.5", "-o", "k.wav"}, "not a parameter index"},
    {{"--set", "x=0.5", "-o", "k.wav"}, "not a parameter index"},
    {{"--set", "3=abc", "-o", "k.wav"}, "not a number"},
    {{"--set", "3=0.5x", "-o", "k.wav"}, "not a number"},
    {{"--set", "3= 0.5", "-o", "k.wav"}, "not a number"},
    {{"--set", "3=nan", "-o", "k.wav"}, "not a number"},
    {{"--set", "3=1.5", "-o", "k.wav"}, "0 to 1"},
    {{"--set", "3", "-o", "k.wav"}, "INDEX=VALUE"},
    {{"--set", "3=0.5=1", "-o", "k.wav"}, "INDEX=VALUE"},
    {{"--hit", "0:36", "-o", "k.wav"}, "TIME:NOTE:VELOCITY"},
    {{"--hit", "-0.5:36:1", "-o", "k.wav"}, "time"},
    {{"--hit", "inf:36:1", "-o", "k.wav"}, "time"},
    {{"--hit", "0:C1:1", "-o", "k.wav"}, "MIDI note"},
    {{"--hit", "0:128:1", "-o", "k.wav"},
     "--hit 0:128:1: the note must be a MIDI note number from 0 to 127"},
    {{"--hit", "0:-1:1", "-o", "k.wav"}, "from 0 to 127"},
    {{"--hit", "0:36:loud", "-o", "k.wav"}, "velocity"},
    {{"--hit", "0:36:0", "-o", "k.wav"},
     "--hit 0:36:0: the velocity must be above 0 and at most 1"},
    {{"--hit", "0:36:-1", "-o", "k.wav"}, "above 0 and at most 1"},
    {{"--hit", "0:36:nan", "-o", "k.wav"}, "above 0 and at most 1"},
    {{"--hit", "0:36:inf", "-o", "k.wav"}, "above 0 and at most 1"},
    {{"--hit", "0:36:2", "-o", "k.wav"}, "above 0 and at most 1"},
    {{"--hit", "0:36:1e-50", "-o", "k.wav"}, "above 0 and at most 1"},  // 0 as a float
    {{"--hit", "2:36:1", "-o", "k.wav"},
     "--hit 2:36:1: the time must be inside the render, before 2 s"},
    {{"--length", "0.5", "--hit", "0.6:36:1", "-o", "k.wav"}, "before 0.5 s"},
    {{"--param", "2:1:0.5", "-o", "k.wav"}, "--param 2:1:0.5: the time must be inside"},
    {{"--param", "0:51:0.5", "-o", "k.wav"}, "above 50"},
    {{"--param", "0:1", "-o", "k.wav"}, "TIME:INDEX:VALUE"},
    {{"--param", "0:1:2", "-o", "k.wav"}, "0 to 1"},
    {{"--rate", "7999", "-o", "k.wav"}, "--rate"},
    {{"--rate", "384001", "-o", "k.wav"}, "--rate"},
    {{"--rate", "44100.5", "-o", "k.wav"}, "--rate"},
    {{"--rate", "fast", "-o", "k.wav"}, "--rate"},
    {{"--length", "0", "-o", "k.wav"}, "--length"},
    {{"--length", "-1", "-o", "k.wav"}, "--length"},
    {{"--length", "inf", "-o", "k.wav"}, "--length"},
    {{"--length", "Auto", "-o", "k.wav"}, "auto or a number"},
    {{"--length", "1e-9", "-o", "k.wav"}, "one sample"},
    {{"--length", "2000", "--rate", "384000", "--format", "f64", "-o", "k.wav"}, "WAV"},
    {{"--length", "auto", "--hit", "1e5:36:1", "--format", "f64", "-o", "k.wav"}, "WAV"},
    {{"--format", "wav", "-o", "k.wav"}, "--format"},
    {{"--format", "F32", "-o", "k.wav"}, "--format"},
    {{"--dither", "-o", "k.wav"}, "--dither is for --format s16 only"},
    {{"--dither", "--format", "s24", "-o", "k.wav"}, "s16 only"},
    {{"--normalize", "0.1", "-o", "k.wav"},
     "--normalize 0.1: the peak level must be a number of dBFS from -100 to 0"},
    {{"--normalize", "-101", "-o", "k.wav"}, "-100 to 0"},
    {{"--normalize", "nan", "-o", "k.wav"}, "-100 to 0"},
    {{"--normalize", "loud", "-o", "k.wav"}, "-100 to 0"},
    {{"--velocities", "0.5,0", "-o", "k.wav"}, "above 0 and at most 1"},
    {{"--velocities", "0.5,,1", "-o", "k.wav"}, "not a velocity"},
    {{"--velocities", "0.5,1,0.50", "-o", "k.wav"}, "0.50 is given twice"},
    {{"--velocities", "0.5", "-o", "-"}, "-o -"},
    {{"--block", "0", "-o", "k.wav"}, "--block"},
    {{"--block", "1048577", "-o", "k.wav"}, "--block"},
    {{"--preset", "0", "-o", "k.wav"}, "--preset"},
    {{"--preset", "21", "-o", "k.wav"}, "--preset"},
    {{"--rate", "48000", "--rate", "44100", "-o", "k.wav"}, "--rate"},
    {{"-o", ""}, "empty"},
    {{}, "nothing to do"},
    {{"--set", "1=0.5"}, "nothing to do"},
    {{"--save-preset", "a.tarrabel"}, "--name"},
    {{"--name", "Fat", "-o", "k.wav"}, "--name"},
    {{"--save-preset", "p.wav", "--name", "Fat"}, "please use the .tarrabel file extension"},
    {{"--save-preset", "p.", "--name", "Fat"}, ".tarrabel file extension"},
    {{"--save-preset", "presets/", "--name", "Fat"}, "give a file name"},
    {{"--save-preset", "a.tarrabel", "--name", "Fat", "--hit", "0:36:1"}, "--hit needs a render"},
    {{"--save-preset", "a.tarrabel", "--name", "Fat", "--mono"}, "--mono needs a render"},
    {{"--all-presets", "kit", "-o", "k.wav"}, "-o"},
    {{"--all-presets", "kit", "--preset", "2"}, "--preset"},
    {{"--preset", "2", "--preset-file", "a.tarrabel", "-o", "k.wav"}, "--preset-file"},
    {{"--list-params", "-o", "k.wav"}, "--list-params takes no other options"},
    {{"--list-presets", "--list-params"}, "takes no other options"},
};

// Runs the test once for each row, so a new row needs no other change. Rows are numbered from 0:
// the first is Table/RenderArgsRejects.WithOneLine/0, and inserting a row shifts the numbers after
// it.
INSTANTIATE_TEST_SUITE_P(Table, RenderArgsRejects, testing::ValuesIn(badCases));

}  // namespace
}  // namespace tarrabel
