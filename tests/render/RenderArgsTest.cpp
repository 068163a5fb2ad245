#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderArgs.h"

namespace tarrabel {
namespace {

ParseResult parse(const std::vector<std::string>& args) { return parseRenderArgs(args); }

TEST(RenderArgs, DefaultsRenderOneHitOfNote36) {
    const ParseResult r = parse({"-o", "kick.wav"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    const RenderJob& job = r.job;
    EXPECT_EQ(job.output, "kick.wav");
    EXPECT_EQ(job.rate, 48000);
    EXPECT_EQ(job.length, 2.0);
    EXPECT_EQ(job.format, SampleFormat::f32);
    EXPECT_EQ(job.block, 512);
    EXPECT_TRUE(job.module.empty());
    EXPECT_FALSE(job.preset.has_value());
    ASSERT_EQ(job.hits.size(), 1u);
    EXPECT_EQ(job.hits[0].time, 0.0);
    EXPECT_EQ(job.hits[0].note, 36);
    EXPECT_EQ(job.hits[0].velocity, 1.0f);
    EXPECT_TRUE(job.settings.empty());
    EXPECT_TRUE(job.points.empty());
}

TEST(RenderArgs, RepeatedOptionsKeepTheirOrderAndHitsReplaceTheDefault) {
    const ParseResult r =
        parse({"--set", "3=0.25", "--hit", "0.5:48:0.7", "--set", "50=1", "--hit", "0:24:2",
               "--param", "1.5:47:0", "-o", "k.wav", "--param", "0.1:1:1"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    const RenderJob& job = r.job;
    ASSERT_EQ(job.settings.size(), 2u);
    EXPECT_EQ(job.settings[0].index, 3u);
    EXPECT_EQ(job.settings[0].value, 0.25);
    EXPECT_EQ(job.settings[1].index, 50u);
    EXPECT_EQ(job.settings[1].value, 1.0);
    ASSERT_EQ(job.hits.size(), 2u);
    EXPECT_EQ(job.hits[0].time, 0.5);
    EXPECT_EQ(job.hits[0].note, 48);
    EXPECT_EQ(job.hits[1].note, 24);
    EXPECT_EQ(job.hits[1].velocity, 2.0f);  // the plug-in limits it, not the parser
    ASSERT_EQ(job.points.size(), 2u);
    EXPECT_EQ(job.points[0].time, 1.5);
    EXPECT_EQ(job.points[0].index, 47u);
    EXPECT_EQ(job.points[1].index, 1u);
}

TEST(RenderArgs, VelocityIsRoundedToAFloat) {
    const ParseResult r = parse({"--hit", "0:36:0.1", "-o", "k.wav"});
    ASSERT_EQ(r.outcome, ParseOutcome::run) << r.message;
    EXPECT_EQ(r.job.hits[0].velocity, static_cast<float>(0.1));
    EXPECT_NE(static_cast<double>(r.job.hits[0].velocity), 0.1);
}

TEST(RenderArgs, VelocitiesAndNotesThePlugInIgnoresAreStillAccepted) {
    // Filtering note-ons is the plug-in's business; the tool passes them on.
    for (const char* hit :
         {"0:36:0", "0:36:-1", "0:36:nan", "0:36:inf", "0:128:1", "0:-1:1", "0:36:1e300"}) {
        SCOPED_TRACE(hit);
        const ParseResult r = parse({"--hit", hit, "-o", "k.wav"});
        EXPECT_EQ(r.outcome, ParseOutcome::run) << r.message;
    }
    const ParseResult huge = parse({"--hit", "0:36:1e300", "-o", "k.wav"});
    EXPECT_TRUE(std::isinf(huge.job.hits[0].velocity));
}

TEST(RenderArgs, EveryValueOptionIsRead) {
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
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--rate", "8000"},
                                               {"--rate", "384000"},
                                               {"--set", "0=0"},
                                               {"--set", "50=1"},
                                               {"--preset", "1"},
                                               {"--preset", "20"},
                                               {"--block", "1048576"},
                                               {"--param", "0:50:1"},
                                               {"--hit", "0:-32768:1"},
                                               {"--hit", "0:32767:1"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> full = args;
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
    EXPECT_TRUE(save.job.output.empty());
}

TEST(RenderArgs, HelpListsTheOptions) {
    const ParseResult r = parse({"--help"});
    ASSERT_EQ(r.outcome, ParseOutcome::help);
    for (const char* option :
         {"--set", "--hit", "--rate", "--length", "--format", "--module", "--block", "--param",
          "--preset", "--all-presets", "--preset-file", "--save-preset", "--name"}) {
        EXPECT_NE(r.message.find(option), std::string::npos) << option;
    }
}

struct BadCase {
    std::vector<std::string> args;
    const char* mentions;  // a piece of the message
};

class RenderArgsRejects : public testing::TestWithParam<BadCase> {};

TEST_P(RenderArgsRejects, WithOneLine) {
    const ParseResult r = parse(GetParam().args);
    EXPECT_EQ(r.outcome, ParseOutcome::failed);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(GetParam().mentions), std::string::npos) << r.message;
}

const BadCase badCases[] = {
    {{"--bogus", "-o", "k.wav"}, "--bogus"},
    {{"-o", "k.wav", "extra"}, "extra"},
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
    {{"--hit", "0:40000:1", "-o", "k.wav"}, "MIDI note"},
    {{"--hit", "0:36:loud", "-o", "k.wav"}, "velocity"},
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
    {{"--length", "1e-9", "-o", "k.wav"}, "one sample"},
    {{"--length", "2000", "--rate", "384000", "--format", "f64", "-o", "k.wav"}, "WAV"},
    {{"--format", "wav", "-o", "k.wav"}, "--format"},
    {{"--format", "F32", "-o", "k.wav"}, "--format"},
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
    {{"--all-presets", "kit", "-o", "k.wav"}, "-o"},
    {{"--all-presets", "kit", "--preset", "2"}, "--preset"},
    {{"--preset", "2", "--preset-file", "a.tarrabel", "-o", "k.wav"}, "--preset-file"},
    {{"--save-preset", "k.wav", "--name", "Fat", "-o", "./k.wav"}, "same file"},
};

INSTANTIATE_TEST_SUITE_P(Table, RenderArgsRejects, testing::ValuesIn(badCases));

}  // namespace
}  // namespace tarrabel
