// The built tool end to end: exit status, messages, what it leaves on disk, and
// the sound it renders.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RunTool.h"

namespace tarrabel {
namespace {

using test::runTool;
using test::ScratchFolder;
using test::ToolRun;

struct Wav {
    SF_INFO info{};
    std::vector<double> left;
    std::vector<double> right;
};

Wav readWav(const std::filesystem::path& path) {
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return wav;
    }
    std::vector<double> frames(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_readf_double(file, frames.data(), wav.info.frames);
    sf_close(file);
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
        wav.left.push_back(frames[i]);
        wav.right.push_back(frames[i + 1]);
    }
    return wav;
}

// Renders into `folder` / `name` and returns the file's path; fails the test if the tool fails.
std::filesystem::path render(const ScratchFolder& folder, const std::string& name,
                             std::vector<std::string> args) {
    auto path = folder / name;
    args.insert(args.end(), {"-o", path.string()});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return path;
}

std::size_t firstNonZero(const std::vector<double>& samples) {
    const auto found =
        std::find_if(samples.begin(), samples.end(), [](double s) { return s != 0.0; });
    return static_cast<std::size_t>(found - samples.begin());
}

double peak(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        p = std::max(p, std::abs(samples[i]));
    }
    return p;
}

// Frequencies of successive half cycles from the start, one per zero crossing,
// each measured between interpolated crossings.
std::vector<double> halfCycleFrequencies(const std::vector<double>& s, double rate) {
    std::vector<double> frequencies;
    double last = 0.0;  // a hit at sample 0 starts a cycle
    for (std::size_t i = 1; i < s.size(); ++i) {
        if ((s[i - 1] < 0.0) != (s[i] < 0.0)) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            frequencies.push_back(rate / (2.0 * (at - last)));
            last = at;
        }
    }
    return frequencies;
}

// Mean frequency over whole cycles between the upward zero crossings in [from, to).
double meanFrequency(const std::vector<double>& s, std::size_t from, std::size_t to, double rate) {
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < std::min(to, s.size()); ++i) {
        if (s[i - 1] < 0.0 && s[i] >= 0.0) {
            crossings.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
        }
    }
    if (crossings.size() < 2) {
        return 0.0;
    }
    return rate * static_cast<double>(crossings.size() - 1) /
           (crossings.back() - crossings.front());
}

struct BadRun {
    std::vector<std::string> args;  // "OUT" is replaced by a file in the scratch folder
    const char* why;
};

class ToolRejects : public testing::TestWithParam<BadRun> {};

TEST_P(ToolRejects, WithStatus2OneLineAndNoFile) {
    ScratchFolder folder;
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        if (a == "OUT") {
            a = (folder / "out.wav").string();
        } else if (a == "PRESET") {
            a = (folder / "p.tarrabel").string();
        } else if (a == "NOWHERE") {
            a = (folder / "nowhere" / "Tarrabel.vst3").string();
        } else if (a == "MISSING") {
            a = (folder / "missing" / "out.wav").string();
        }
    }
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tarrabel-render: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder.entries().empty());
}

const BadRun badRuns[] = {
    {{"--frobnicate", "-o", "OUT"}, "unknown option"},
    {{"--set", "51=0.5", "-o", "OUT"}, "index above 50"},
    {{"--set", "1=loud", "-o", "OUT"}, "value not a number"},
    {{"--param", "0:1:x", "-o", "OUT"}, "point value not a number"},
    {{"--rate", "7999", "-o", "OUT"}, "rate too low"},
    {{"--rate", "384001", "-o", "OUT"}, "rate too high"},
    {{"--format", "mp3", "-o", "OUT"}, "bad format"},
    {{"--block", "0", "-o", "OUT"}, "bad block size"},
    {{"--length", "-2", "-o", "OUT"}, "bad length"},
    {{"-o", "MISSING"}, "unwritable output"},
    {{"--module", "NOWHERE", "-o", "OUT"}, "unloadable module"},
    {{"--module", "NOWHERE", "--all-presets", "OUT"}, "unloadable module for the kit"},
    {{"--preset-file", "MISSING", "-o", "OUT"}, "unreadable preset file"},
    {{"--save-preset", "MISSING", "--name", "Fat"}, "unwritable preset file"},
    {{"--save-preset", "PRESET", "--name", ""}, "preset name refused"},
    {{"--save-preset", "PRESET", "--name", "", "-o", "OUT"}, "refused before rendering"},
    {{"--save-preset", "PRESET", "--name", "Fat", "--module", "NOWHERE", "-o", "OUT"},
     "render failed, nothing saved"},
    {{"--save-preset", "MISSING", "--name", "Fat", "--length", "0.1", "-o", "OUT"},
     "save failed, no render"},
};

INSTANTIATE_TEST_SUITE_P(Table, ToolRejects, testing::ValuesIn(badRuns));

TEST(Tool, AFailedRenderLeavesAnEarlierFileAlone) {
    ScratchFolder folder;
    const auto earlier = render(folder, "kick.wav", {"--length", "0.1"});
    const std::string bytes = test::readBytes(earlier);
    const ToolRun run = runTool(
        {"--module", (folder / "nowhere").string(), "--length", "0.2", "-o", earlier.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(test::readBytes(earlier) == bytes);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"kick.wav"});
}

TEST(Tool, WithoutModuleItUsesTheBundleStagedBesideIt) {
    // A copy of the tool in out/bin/ with an empty, unloadable out/linux/Tarrabel.vst3:
    // the tool must pick that one (and fail on it) rather than the build tree's.
    ScratchFolder out;
    std::filesystem::create_directories(out / "bin");
    std::filesystem::create_directories(out / "linux" / "Tarrabel.vst3");
    const auto tool = out / "bin" / "tarrabel-render";
    std::filesystem::copy_file(TARRABEL_RENDER_EXE, tool);
    const ToolRun run = test::runProgram(tool, {"-o", (out / "kick.wav").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find((out / "linux" / "Tarrabel.vst3").string()), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(out / "kick.wav"));
}

TEST(Tool, HelpGoesToStandardOutputWithStatus0) {
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--hit"), std::string::npos);
    EXPECT_NE(run.out.find("--all-presets"), std::string::npos);  // the Makefile looks for it
    EXPECT_EQ(run.err, "");
}

TEST(Tool, BlockSizeDoesNotChangeTheFile) {
    ScratchFolder folder;
    // Hits, points and a fade that straddle block boundaries of every size used.
    const std::vector<std::string> job{
        "--length", "0.4",        "--hit",   "0:36:1",        "--hit",    "0.1003:36:0.6",
        "--param",  "0.05:1:0.2", "--param", "0.0507:40:0.8", "--param",  "0.2001:49:1",
        "--hit",    "0.25:36:1",  "--set",   "40=0.5",        "--format", "f64"};
    std::vector<std::string> bytes;
    for (const char* block : {"1", "4096", "37", "512"}) {
        std::vector<std::string> args = job;
        args.insert(args.end(), {"--block", block});
        bytes.push_back(test::readBytes(render(folder, std::string("b") + block + ".wav", args)));
    }
    ASSERT_GT(bytes[0].size(), 1000u);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        EXPECT_TRUE(bytes[i] == bytes[0]) << "block run " << i << " differs";
    }
}

TEST(Tool, AHitStartsOnItsRoundedSample) {
    ScratchFolder folder;
    const auto at = [&](const std::string& name, const std::string& time) {
        return readWav(render(folder, name,
                              {"--rate", "8192", "--length", "0.1", "--format", "f64", "--hit",
                               time + ":36:1"}))
            .left;
    };
    // 100.5 samples rounds up to 101, 100.25 down to 100 (times exact in binary).
    const auto half = at("half.wav", "0.01226806640625");
    const auto at101 = at("101.wav", "0.0123291015625");
    const auto quarter = at("quarter.wav", "0.012237548828125");
    const auto at100 = at("100.wav", "0.01220703125");
    EXPECT_EQ(half, at101);
    EXPECT_EQ(quarter, at100);
    EXPECT_NE(at100, at101);
    EXPECT_GE(firstNonZero(at101), 101u);
    EXPECT_LT(firstNonZero(at101), 101u + 8);
    EXPECT_GE(firstNonZero(at100), 100u);
    EXPECT_LT(firstNonZero(at100), 100u + 8);
}

TEST(Tool, VelocityTravelsAsA32BitFloat) {
    ScratchFolder folder;
    const auto with = [&](const std::string& name, const std::string& velocity) {
        return test::readBytes(render(
            folder, name, {"--length", "0.05", "--format", "f64", "--hit", "0:36:" + velocity}));
    };
    const std::string asDouble = with("a.wav", "0.1");
    // The exact value of the float nearest 0.1, and a velocity one float step away.
    const std::string asFloat = with("b.wav", "0.100000001490116119384765625");
    const std::string nextFloat = with("c.wav", "0.10000000894069671630859375");
    EXPECT_TRUE(asDouble == asFloat);
    EXPECT_FALSE(asDouble == nextFloat);
}

TEST(Tool, EveryFormatHoldsTheSameSound) {
    ScratchFolder folder;
    struct Case {
        const char* format;
        int subtype;
        double tolerance;  // against the 64-bit render
    };
    const Case cases[] = {
        {"f32", SF_FORMAT_FLOAT, 0.0},  // compared with the 64-bit render rounded to float
        {"s16", SF_FORMAT_PCM_16, 1.0 / 32767},
        {"s24", SF_FORMAT_PCM_24, 1.0 / 8388607},
    };
    const Wav reference =
        readWav(render(folder, "f64.wav", {"--length", "0.3", "--format", "f64"}));
    EXPECT_EQ(reference.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_DOUBLE);
    ASSERT_EQ(reference.left.size(), 14400u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const Wav wav = readWav(render(folder, std::string(c.format) + ".wav",
                                       {"--length", "0.3", "--format", c.format}));
        EXPECT_EQ(wav.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        EXPECT_EQ(wav.info.format & SF_FORMAT_SUBMASK, c.subtype);
        EXPECT_EQ(wav.info.channels, 2);
        EXPECT_EQ(wav.info.samplerate, 48000);
        ASSERT_EQ(wav.left.size(), reference.left.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < wav.left.size(); ++i) {
            const double expected = c.tolerance == 0.0
                                        ? static_cast<double>(static_cast<float>(reference.left[i]))
                                        : reference.left[i];
            worst = std::max(worst, std::abs(wav.left[i] - expected));
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(wav.left, wav.right);
    }
}

TEST(Tool, EveryFactoryPresetGetsAFileNamedAfterIt) {
    ScratchFolder folder;
    const auto kit = folder / "kit";  // made by the tool
    const ToolRun run = runTool({"--all-presets", kit.string(), "--length", "0.2"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "01  Warehouse 909.wav");
    EXPECT_EQ(names[6], "07  Industrial Press.wav");
    EXPECT_EQ(names.back(), "20  Hardstyle Tail.wav");
    // The first preset is the default sound; the others differ from it and from each other.
    const std::string plain = test::readBytes(render(folder, "plain.wav", {"--length", "0.2"}));
    EXPECT_TRUE(test::readBytes(kit / names.front()) == plain);
    std::vector<std::string> sounds;
    for (const std::string& name : names) {
        sounds.push_back(test::readBytes(kit / name));
        EXPECT_EQ(readWav(kit / name).info.frames, 9600) << name;
    }
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(std::unique(sounds.begin(), sounds.end()) - sounds.begin(), 20);
}

TEST(Tool, ASavedPresetRendersAsTheSoundItWasSavedFrom) {
    ScratchFolder folder;
    const auto preset = (folder / "fat.tarrabel").string();
    // Saving alone renders nothing.
    const ToolRun save = runTool({"--save-preset", preset, "--name", "Fat", "--preset", "7",
                                  "--set", "1=0.5", "--set", "40=0.25"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"fat.tarrabel"});
    const std::vector<std::string> common{"--length", "0.3", "--format", "f64"};
    auto args = common;
    args.insert(args.end(), {"--preset", "7", "--set", "1=0.5", "--set", "40=0.25"});
    const std::string direct = test::readBytes(render(folder, "direct.wav", args));
    args = common;
    args.insert(args.end(), {"--preset-file", preset});
    const std::string fromFile = test::readBytes(render(folder, "file.wav", args));
    args = common;
    args.insert(args.end(), {"--preset", "7"});
    const std::string presetOnly = test::readBytes(render(folder, "preset.wav", args));
    EXPECT_TRUE(direct == fromFile);
    EXPECT_FALSE(direct == presetOnly);
}

TEST(Tool, SettingsOverrideThePreset) {
    ScratchFolder folder;
    // Kick A off and Kick B off through --set silence preset 7 entirely.
    const Wav wav = readWav(render(
        folder, "off.wav", {"--length", "0.2", "--preset", "7", "--set", "0=0", "--set", "18=0"}));
    EXPECT_EQ(peak(wav.left, 0, wav.left.size()), 0.0);
}

TEST(Tool, NoteOnsPlayAsThePlugInTurnsThemIntoVelocityAndPitch) {
    struct Case {
        std::vector<std::string> args;
        double frequency;  // Kick A's resting pitch late in the hit; 0: silence
    };
    const Case cases[] = {
        {{"--hit", "0:36:0"}, 0.0},
        {{"--hit", "0:36:-1"}, 0.0},
        {{"--hit", "0:36:nan"}, 0.0},
        {{"--hit", "0:36:1e300"}, 0.0},  // infinite as a float
        {{"--hit", "0:128:1"}, 0.0},
        {{"--hit", "0:-1:1"}, 0.0},
        {{"--hit", "0:48:1"}, 52.0},  // "MIDI tuning" off: every note at the layer's pitch
        {{"--set", "46=1", "--hit", "0:48:1"}, 104.0},
        {{"--set", "46=1", "--hit", "0:24:1"}, 26.0},
        {{"--set", "47=1"}, 52.0 * std::pow(2.0, 2.0 / 12)},  // "Pitch bend" +2 st
        {{"--set", "47=1", "--set", "46=1", "--hit", "0:48:1"}, 104.0 * std::pow(2.0, 2.0 / 12)},
    };
    ScratchFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto args = c.args;
        args.insert(args.end(), {"--length", "0.4", "--format", "f64"});
        const Wav wav = readWav(render(folder, std::to_string(n++) + ".wav", args));
        ASSERT_EQ(wav.left.size(), 19200u);
        if (c.frequency == 0.0) {
            EXPECT_EQ(peak(wav.left, 0, wav.left.size()), 0.0);
        } else {
            EXPECT_NEAR(meanFrequency(wav.left, 4800, 19200, 48000), c.frequency,
                        c.frequency * 0.02);
        }
    }
    // Velocities above 1 play as 1.
    const std::vector<std::string> common{"--length", "0.2", "--format", "f64", "--hit"};
    auto args = common;
    args.push_back("0:36:1.5");
    const std::string loud = test::readBytes(render(folder, "loud.wav", args));
    args = common;
    args.push_back("0:36:1");
    EXPECT_TRUE(loud == test::readBytes(render(folder, "full.wav", args)));
}

TEST(Tool, ParameterPointsActAtTheirSample) {
    ScratchFolder folder;
    const std::vector<std::string> common{"--length", "0.5", "--format", "f64"};
    const auto with = [&](const std::string& name, std::vector<std::string> extra) {
        auto args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return readWav(render(folder, name, args)).left;
    };
    const auto plain = with("plain.wav", {});
    // "All sounds off" at 100 ms: untouched before, silent from 5 ms later on.
    const auto faded = with("faded.wav", {"--param", "0.1:49:1"});
    ASSERT_EQ(faded.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 4800, faded.begin()));
    EXPECT_NE(faded[4800], plain[4800]);
    EXPECT_EQ(peak(faded, 4800 + 240, faded.size()), 0.0);
    // The audition trigger at 300 ms fires exactly as a note 36 at full velocity there.
    const auto auditioned = with("audition.wav", {"--param", "0.3:48:1"});
    const auto hitTwice = with("twice.wav", {"--hit", "0:36:1", "--hit", "0.3:36:1"});
    EXPECT_EQ(auditioned, hitTwice);
    EXPECT_NE(auditioned, plain);
}

TEST(Tool, TheDefaultRenderIsAKick) {
    ScratchFolder folder;
    const Wav wav = readWav(render(folder, "kick.wav", {"--format", "f64"}));
    ASSERT_EQ(wav.info.frames, 96000);
    ASSERT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.left, wav.right);
    const std::vector<double>& s = wav.left;
    const double top = peak(s, 0, s.size());
    EXPECT_GT(top, 0.3);
    EXPECT_LE(top, 0.97);                               // the soft clip's ceiling
    EXPECT_EQ(peak(s, 0, s.size()), peak(s, 0, 4800));  // loudest in the first 100 ms
    // Swept down from well above the resting pitch, settling on Kick A's 52 Hz.
    const std::vector<double> halves = halfCycleFrequencies(s, 48000);
    ASSERT_GT(halves.size(), 10u);
    EXPECT_GT(halves[0], 4 * 52.0);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_LT(halves[i], halves[i - 1]) << "half cycle " << i;
    }
    EXPECT_NEAR(meanFrequency(s, 4800, 19200, 48000), 52.0, 1.0);  // 100 to 400 ms
    // Gone by the end: 60 dB down over the last quarter second.
    EXPECT_LT(peak(s, 84000, 96000), top * 1e-3);
}

}  // namespace
}  // namespace tarrabel
