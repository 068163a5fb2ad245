// The built tool end to end: exit status, messages, what it leaves on disk, and
// the sound it renders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "ReferenceEngine.h"
#include "RunTool.h"
#include "UserPresets/PresetFiles.h"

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

// A factory preset's file in a kit: "07 Industrial Press.wav" for "07  Industrial Press".
std::string kitFileName(const FactoryPreset& preset) {
    std::string name = preset.name;
    name.erase(2, 1);
    return name + ".wav";
}

Wav readWav(const std::filesystem::path& path) {
    Wav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return wav;
    }
    const auto channels = static_cast<std::size_t>(wav.info.channels);
    std::vector<double> frames(static_cast<std::size_t>(wav.info.frames) * channels);
    sf_readf_double(file, frames.data(), wav.info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < frames.size(); i += channels) {
        wav.left.push_back(frames[i]);
        wav.right.push_back(frames[i + channels - 1]);  // mono: the same channel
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

// What a bad run finds in its scratch folder before it starts.
enum class Plant {
    nothing,
    folderAtOut,        // out.wav is a folder
    fifoAtOut,          // out.wav is a FIFO
    linkAtOut,          // out.wav is a symbolic link to target.wav
    readOnlyAtOut,      // out.wav is a read-only file
    preset,             // p.tarrabel is a user preset
    presetLinkedAtOut,  // ... and out.wav another hard link to it
    fifoAtPreset,       // p.tarrabel is a FIFO
    folderAtPreset,     // p.tarrabel is a folder
    textAtOut,          // out.wav holds text
    ownSides,           // a hand-made out.sfz, out.dspreset and m.json
    textAtPreset,       // p.tarrabel holds text
    midiFile,           // m.mid is a MIDI file of one hit
};

struct BadRun {
    std::vector<std::string> args;  // the placeholders below name files in the scratch folder
    const char* mentions;           // a piece of the message
    Plant plant = Plant::nothing;
};

void plant(const ScratchFolder& folder, Plant what) {
    const auto out = folder / "out.wav";
    const auto preset = folder / "p.tarrabel";
    const auto writePreset = [&] {
        std::string error;
        ASSERT_TRUE(writePresetFile(preset, UserPreset{"Kept", defaultSound()}, error)) << error;
    };
    switch (what) {
        case Plant::nothing:
            break;
        case Plant::folderAtOut:
            std::filesystem::create_directory(out);
            break;
        case Plant::fifoAtOut:
            ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
            break;
        case Plant::linkAtOut:
            std::ofstream(folder / "target.wav") << "the link's target";
            std::filesystem::create_symlink(folder / "target.wav", out);
            break;
        case Plant::readOnlyAtOut:
            std::ofstream(out) << "read-only";
            std::filesystem::permissions(out, std::filesystem::perms::owner_read);
            break;
        case Plant::preset:
            writePreset();
            break;
        case Plant::presetLinkedAtOut:
            writePreset();
            std::filesystem::create_hard_link(preset, out);
            break;
        case Plant::fifoAtPreset:
            ASSERT_EQ(mkfifo(preset.c_str(), 0600), 0);
            break;
        case Plant::folderAtPreset:
            std::filesystem::create_directory(preset);
            break;
        case Plant::textAtOut:
            std::ofstream(out) << "my notes";
            break;
        case Plant::ownSides:
            std::ofstream(folder / "out.sfz") << "// my own mapping\n<region> sample=out.wav\n";
            std::ofstream(folder / "out.dspreset") << "<?xml version=\"1.0\"?>\n<DecentSampler/>\n";
            std::ofstream(folder / "m.json") << "{\"mine\": true}\n";
            break;
        case Plant::textAtPreset:
            std::ofstream(preset) << "my notes";
            break;
        case Plant::midiFile: {
            // Format 0, 96 ticks a beat, one note-on at 0.
            const unsigned char bytes[] = {'M', 'T', 'h', 'd',  0,   0,   0,   6,    0,    0,
                                           0,   1,   0,   96,   'M', 'T', 'r', 'k',  0,    0,
                                           0,   8,   0,   0x90, 36,  100, 0,   0xFF, 0x2F, 0};
            std::ofstream(folder / "m.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
            break;
        }
    }
}

// Every entry of the folder with its type and, for regular files, its bytes.
std::vector<std::string> snapshot(const ScratchFolder& folder) {
    std::vector<std::string> entries;
    for (const std::string& name : folder.entries()) {
        const auto status = std::filesystem::symlink_status(folder / name);
        std::string entry = name;
        entry += ' ';
        entry += std::to_string(static_cast<int>(status.type()));
        if (status.type() == std::filesystem::file_type::regular) {
            entry += ' ';
            entry += test::readBytes(folder / name);
        }
        entries.push_back(entry);
    }
    return entries;
}

class ToolRejects : public testing::TestWithParam<BadRun> {};

TEST_P(ToolRejects, WithStatus2OneLineAndNothingChanged) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "sub");
    plant(folder, GetParam().plant);
    const std::string root = folder.path().string();
    const std::vector<std::pair<std::string, std::string>> placeholders{
        {"OUT", root + "/out.wav"},
        {"OUTT", root + "/out.tarrabel"},
        {"OUT_AGAIN", root + "/sub/../out"},  // --save-preset adds .tarrabel
        {"PRESET", root + "/p.tarrabel"},
        {"PRESET_AGAIN", root + "/sub/./../p.tarrabel"},
        {"NOWHERE", root + "/nowhere/Tarrabel.vst3"},
        {"MISSING", root + "/missing/out.wav"},
        {"MISSINGP", root + "/missing/p.tarrabel"},
        {"LONG", root + "/" + std::string(252, 'k') + ".wav"},  // 256 bytes
        {"LONGP", root + "/" + std::string(250, 'p')},          // 259 with .tarrabel
        {"KIT", root + "/kit"},
        {"KFLAC", root + "/k.flac"},
        {"SFZ", root + "/out.sfz"},
        {"DSPRESET", root + "/out.dspreset"},
        {"JSON", root + "/m.json"},
        {"MIDI", root + "/m.mid"},
        {"NEWLINE", root + "/n\nl.wav"},
        {"BINARY", TARRABEL_BUNDLE "/Contents/x86_64-linux/Tarrabel.so"},
    };
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        for (const auto& [name, path] : placeholders) {
            if (a == name) a = path;
        }
    }
    const std::vector<std::string> before = snapshot(folder);
    const auto binaryBefore = std::filesystem::last_write_time(placeholders.back().second);
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tarrabel-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().mentions), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(std::filesystem::last_write_time(placeholders.back().second), binaryBefore);
}

const BadRun badRuns[] = {
    {{"--frobnicate", "-o", "OUT"}, "--frobnicate"},
    {{"--set", "51=0.5", "-o", "OUT"}, "above 50"},
    {{"--set", "1=loud", "-o", "OUT"}, "not a number"},
    {{"--param", "0:1:x", "-o", "OUT"}, "not a number"},
    {{"--rate", "7999", "-o", "OUT"}, "--rate"},
    {{"--rate", "384001", "-o", "OUT"}, "--rate"},
    {{"--format", "mp3", "-o", "OUT"}, "--format"},
    {{"--block", "0", "-o", "OUT"}, "--block"},
    {{"--length", "-2", "-o", "OUT"}, "--length"},
    // Notes, velocities and times the plug-in would not play, or that the render never reaches.
    {{"--hit", "0:128:1", "-o", "OUT"}, "0 to 127"},
    {{"--hit", "0:-1:1", "-o", "OUT"}, "0 to 127"},
    {{"--hit", "0:36:0", "-o", "OUT"}, "above 0 and at most 1"},
    {{"--hit", "0:36:2", "-o", "OUT"}, "above 0 and at most 1"},
    {{"--hit", "0:36:nan", "-o", "OUT"}, "above 0 and at most 1"},
    {{"--hit", "2:36:1", "-o", "OUT"}, "inside the render"},
    {{"--param", "3:49:1", "-o", "OUT"}, "inside the render"},
    {{"-o", "MISSING"}, "No such file"},
    {{"--module", "NOWHERE", "-o", "OUT"}, "cannot load the plug-in module: No plug-in binary at"},
    {{"--module", "NOWHERE", "--all-presets", "OUT"}, "cannot load the plug-in module"},
    {{"--preset-file", "MISSINGP", "-o", "OUT"}, "Cannot open this preset file."},
    {{"--save-preset", "MISSINGP", "--name", "Fat"}, "/missing does not exist"},
    {{"--save-preset", "PRESET", "--name", ""}, "--name '': Use a non-empty name"},
    {{"--save-preset", "PRESET", "--name", "", "-o", "OUT"}, "--name"},
    {{"--save-preset", "PRESET", "--name", "Fat", "--module", "NOWHERE", "-o", "OUT"},
     "cannot load"},
    {{"--save-preset", "MISSINGP", "--name", "Fat", "--length", "0.1", "-o", "OUT"},
     "--save-preset"},
    {{"--save-preset", "OUT", "--name", "Fat"}, "please use the .tarrabel file extension"},
    // Targets that are not plain files the user may replace.
    {{"-o", "OUT"}, "out.wav: this is a folder, not a file", Plant::folderAtOut},
    {{"-o", "OUT"}, "this is a device, a pipe or a socket", Plant::fifoAtOut},
    {{"-o", "/dev/null"}, "-o /dev/null: this is a device, a pipe or a socket"},
    {{"-o", "OUT"}, "this is a symbolic link", Plant::linkAtOut},
    {{"-o", "OUT"}, "the file is read-only", Plant::readOnlyAtOut},
    {{"--save-preset", "PRESET", "--name", "Fat"}, "this is a folder", Plant::folderAtPreset},
    // Inputs never become outputs, whatever the spelling or link.
    {{"--preset-file", "PRESET", "-o", "PRESET"},
     "this is the preset file given to --preset-file",
     Plant::preset},
    {{"--preset-file", "PRESET", "-o", "PRESET_AGAIN"}, "the preset file given", Plant::preset},
    {{"--preset-file", "PRESET", "-o", "OUT"}, "the preset file given", Plant::presetLinkedAtOut},
    {{"--preset-file", "PRESET", "--save-preset", "PRESET_AGAIN", "--name", "X"},
     "the preset file given",
     Plant::preset},
    {{"-o", "BINARY"}, "the plug-in module's binary"},
    {{"-o", "OUTT", "--save-preset", "OUT_AGAIN", "--name", "X"},
     "-o and --save-preset name the same file"},
    // Preset files that are not regular files are refused without waiting on them.
    {{"--preset-file", "PRESET", "-o", "OUT"},
     "This is a device or a pipe, not a preset file.",
     Plant::fifoAtPreset},
    {{"--preset-file", "PRESET", "-o", "OUT"},
     "This is a folder, not a preset file.",
     Plant::folderAtPreset},
    {{"--preset-file", "/dev/zero", "-o", "OUT"}, "device or a pipe"},
    // What would replace something that is not a render, or write where it cannot.
    {{"-o", "OUT"},
     "out.wav: this file exists and is not a WAV file; give --force",
     Plant::textAtOut},
    {{"-o", "BINARY", "--force"}, "the plug-in module's binary"},
    {{"-o", "/dev/stdout"}, "symbolic link; name the file itself (-o - writes to standard output)"},
    {{"-o", "LONG"}, "the file name is 256 bytes long; a file name here can have at most 255"},
    {{"--save-preset", "LONGP", "--name", "X"}, "the file name is 259 bytes long"},
    // Renders that would be silent, and actions given as sound.
    {{"--set", "50=1", "--length", "auto", "-o", "OUT"},
     "--set 50=1 turns Bypass on, so every render would be silent"},
    {{"--set", "50=0.7", "-o", "-"}, "turns Bypass on"},
    {{"--normalize", "-100", "--format", "s16", "-o", "OUT"},
     "--normalize -100: below -90.31 dBFS, the smallest step of --format s16"},
    {{"--set", "48=1", "-o", "OUT"}, "--set 48=1: Audition trigger is an action"},
    {{"--set", "47=0.7", "-o", "OUT"}, "is an action, not part of the sound"},
    {{"--set", "49=1", "-o", "OUT"}, "is an action, not part of the sound"},
    {{"--velocities", "0,5", "-o", "OUT"},
     "--velocities 0,5: '0': the velocity must be above 0 and at most 1"},
    {{"--save-preset", "PRESET", "--name", std::string(10000, 'n')}, "nnnnnnnn...': "},
    // Kits: notes, names, levels, the files that describe them, MIDI and text values.
    {{"--notes", "36,128", "-o", "OUT"}, "--notes 36,128: 128 is not a MIDI note from 0 to 127"},
    {{"--notes", "36,,48", "-o", "OUT"}, "'' is not a MIDI note number"},
    {{"--notes", "36,36", "-o", "OUT"}, "36 is given twice"},
    {{"--notes", "36,48", "-o", "-"}, "--notes writes several files, which -o - cannot"},
    {{"--name-pattern", "{name} {vel}", "-o", "OUT"}, "{vel} is not a field; the fields are"},
    {{"--name-pattern", "kit/{name}", "-o", "OUT"}, "no / or \\"},
    {{"--name-pattern", "Kick", "--velocities", "0.5,1", "-o", "OUT"},
     "gives two files one name, Kick.wav: add {velocity}"},
    {{"--name-pattern", "{number}", "-o", "OUT"}, "gives file 1 no name"},
    {{"--loudness", "-71", "-o", "OUT"}, "the loudness must be a number of LUFS from -70 to 0"},
    {{"--loudness", "-14", "--normalize", "-1", "-o", "OUT"}, "cannot be used together"},
    {{"--loudness", "0", "--format", "s24", "--length", "0.3", "-o", "OUT"},
     "would clip (its peak would reach +"},
    {{"--normalize-each", "-o", "OUT"}, "--normalize-each goes with --normalize or --loudness"},
    {{"--sfz", "--save-preset", "PRESET", "--name", "X"}, "--sfz needs a render"},
    {{"--manifest", "OUT", "--sfz", "-o", "-"}, "--manifest names or lists files"},
    {{"--manifest", "OUT", "-o", "OUT"}, "out.wav names a WAV file of the run"},
    {{"--sfz", "--name-pattern", "a={name}", "-o", "OUT"}, "an SFZ file cannot name a sample"},
    {{"--sfz", "--velocities", "0.001,0.002", "-o", "OUT"},
     "fall on one note and MIDI velocity (1)"},
    {{"--midi", "MISSING", "-o", "OUT"}, "/missing/out.wav: no such file"},
    {{"--midi", "/dev/null", "-o", "OUT"}, "not a regular file"},
    {{"--midi", "OUT", "-o", "OUTT"},
     "not a standard MIDI file (no MThd header)",
     Plant::textAtOut},
    {{"--midi", "OUT", "--hit", "0:36:1", "-o", "OUTT"}, "--midi and --hit cannot be used"},
    {{"--set-text", "A Pitch=5000 Hz", "-o", "OUT"}, "A Pitch goes from 25"},
    {{"--set-text", "A Pitchy=60", "-o", "OUT"}, "'A Pitchy' is neither a parameter index"},
    {{"--set-text", "2=loud", "-o", "OUT"}, "'loud' is not a value of A Pitch"},
    {{"--set-text", "2", "-o", "OUT"}, "expected INDEX=TEXT or NAME=TEXT"},
    {{"--set-text", "Audition trigger=1", "-o", "OUT"}, "Audition trigger is an action"},
    {{"--version", "-o", "OUT"}, "--version takes no other options"},
    // Bypass given as text, which once crashed the tool.
    {{"--length", "0.3", "--set-text", "50=1", "-o", "OUT"},
     "--set-text 50=1 turns Bypass on, so every render would be silent"},
    {{"--set-text", "Bypass=1", "-o", "OUT"}, "--set-text Bypass=1 turns Bypass on"},
    {{"--set", "1=0.5", "--set-text", "Bypass=1", "--all-presets", "KIT"},
     "--set-text Bypass=1 turns Bypass on"},
    // Side files and presets replace only what this tool wrote.
    {{"--sfz", "--length", "0.1", "-o", "OUT"},
     "out.sfz: this file exists and is not an SFZ file this tool wrote; give --force",
     Plant::ownSides},
    {{"--dspreset", "--length", "0.1", "-o", "OUT"},
     "out.dspreset: this file exists and is not a DecentSampler file this tool wrote",
     Plant::ownSides},
    {{"--manifest", "JSON", "--length", "0.1", "-o", "OUT"},
     "m.json: this file exists and is not a manifest this tool wrote",
     Plant::ownSides},
    {{"--save-preset", "PRESET", "--name", "X"},
     "p.tarrabel: this file exists and is not a preset file; give --force",
     Plant::textAtPreset},
    // No two outputs of a run on one file, side files included; no input as an output.
    {{"--sfz", "--manifest", "SFZ", "--length", "0.1", "-o", "OUT"},
     "--sfz and --manifest name the same file"},
    {{"--dspreset", "--manifest", "DSPRESET", "--length", "0.1", "-o", "OUT"},
     "--dspreset and --manifest name the same file"},
    {{"--midi", "MIDI", "--force", "-o", "MIDI"},
     "m.mid: this is the MIDI file given to --midi",
     Plant::midiFile},
    // A pattern's own text holds no control character or broken UTF-8; names Windows
    // cannot hold are refused on request.
    {{"--name-pattern", "{name}\n", "--dspreset", "-o", "OUT"},
     "a control character (0x0A) in the pattern"},
    {{"--name-pattern", "\xff{name}", "-o", "OUT"}, "the pattern is not valid UTF-8"},
    {{"--name-pattern", "{name}: hit", "--portable-names", "-o", "OUT"},
     "Windows refuses ':' in a file name"},
    {{"--name-pattern", "con", "--portable-names", "-o", "OUT"},
     "con is a device name Windows reserves"},
    {{"--portable-names", "--save-preset", "PRESET", "--name", "X"},
     "--portable-names needs a render"},
    // A run that cannot be levelled as asked is refused before its first file.
    {{"--all-presets", "KIT", "--loudness", "-1", "--format", "s16"}, "would clip"},
    {{"--all-presets", "KIT", "--loudness", "-6", "--true-peak", "-1"},
     " dBTP, above --true-peak -1: give a lower loudness or a higher ceiling"},
    {{"--true-peak", "-1", "-o", "OUT"}, "--true-peak goes with --normalize or --loudness"},
    {{"--true-peak", "7", "--normalize", "-1", "-o", "OUT"}, "from -60 to 6"},
    // FLAC and AIFF: by --format or the extension, never both ways at once.
    {{"--format", "f32", "-o", "KFLAC"}, "a FLAC file holds integer samples"},
    {{"--format", "flac", "-o", "OUT"}, "names another kind of file"},
    {{"--format", "aiff", "-o", "-"}, "-o - writes WAV only"},
    {{"--format", "flac", "--all-presets", "KIT", "--loudness", "-1"}, "would clip"},
    // Messages that say what is wrong.
    {{"--notes", "36", "--notes", "48", "-o", "OUT"},
     "--notes is given more than once; give it once with a list (N,N,...)"},
    {{"--preset", "1", "--preset", "2", "-o", "OUT"}, "--preset is given more than once"},
    {{"--manifest", "-", "-o", "OUT"}, "--manifest -: the manifest is written to a file"},
    {{"--sfz", "--length", "0.1", "-o", "NEWLINE"},
     "an SFZ file cannot name a sample with a line break in it"},
};

// 4096 note-ons at one time: more than a block can carry, refused before the module loads.
const BadRun crowdedHits = [] {
    BadRun run{{"--module", "NOWHERE", "-o", "OUT"}, "more than 2048 hits at 0.5 s"};
    for (int k = 0; k < 4096; ++k) run.args.insert(run.args.end(), {"--hit", "0.5:36:1"});
    return run;
}();

INSTANTIATE_TEST_SUITE_P(Table, ToolRejects, testing::ValuesIn(badRuns));
INSTANTIATE_TEST_SUITE_P(Crowd, ToolRejects, testing::Values(crowdedHits));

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
        // Rounded to the nearest step: never more than half a step away.
        {"s16", SF_FORMAT_PCM_16, 0.5 / 32768},
        {"s24", SF_FORMAT_PCM_24, 0.5 / 8388608},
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
        EXPECT_LE(worst, c.tolerance * (1 + 1e-9));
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
    EXPECT_EQ(names.front(), "01 Warehouse 909.wav");  // one blank, not the table's two
    EXPECT_EQ(names[6], "07 Industrial Press.wav");
    EXPECT_EQ(names.back(), "20 Hardstyle Tail.wav");
    // The first preset is the default sound (the files differ only in the preset's name
    // they carry); the others differ from it and from each other.
    const Wav plain = readWav(render(folder, "plain.wav", {"--length", "0.2"}));
    const Wav first = readWav(kit / names.front());
    EXPECT_TRUE(first.left == plain.left && first.right == plain.right);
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
    const std::vector<double> direct = readWav(render(folder, "direct.wav", args)).left;
    args = common;
    args.insert(args.end(), {"--preset-file", preset});
    const std::vector<double> fromFile = readWav(render(folder, "file.wav", args)).left;
    args = common;
    args.insert(args.end(), {"--preset", "7"});
    const std::vector<double> presetOnly = readWav(render(folder, "preset.wav", args)).left;
    EXPECT_TRUE(direct == fromFile);
    EXPECT_FALSE(direct == presetOnly);
}

// Kick A off and Kick B off through --set silence preset 7 entirely: a silent render is
// refused with the reason, and leaves no file.
TEST(Tool, SettingsOverrideThePreset) {
    ScratchFolder folder;
    const ToolRun run = runTool({"--length", "0.2", "--preset", "7", "--set", "0=0", "--set",
                                 "18=0", "-o", (folder / "off.wav").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("off.wav: the render is silent"), std::string::npos) << run.err;
    EXPECT_TRUE(folder.entries().empty());
}

TEST(Tool, NoteOnsPlayAsThePlugInTurnsThemIntoVelocityAndPitch) {
    struct Case {
        std::vector<std::string> args;
        double frequency;  // Kick A's resting pitch late in the hit; 0: silence
    };
    const Case cases[] = {
        {{"--hit", "0:48:1"}, 52.0},  // "MIDI tuning" off: every note at the layer's pitch
        {{"--set", "46=1", "--hit", "0:48:1"}, 104.0},
        {{"--set", "46=1", "--hit", "0:24:1"}, 26.0},
        {{"--param", "0:47:1"}, 52.0 * std::pow(2.0, 2.0 / 12)},  // "Pitch bend" +2 st
        {{"--param", "0:47:1", "--set", "46=1", "--hit", "0:48:1"},
         104.0 * std::pow(2.0, 2.0 / 12)},
    };
    ScratchFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto args = c.args;
        args.insert(args.end(), {"--length", "0.4", "--format", "f64"});
        const Wav wav = readWav(render(folder, std::to_string(n++) + ".wav", args));
        ASSERT_EQ(wav.left.size(), 19200u);
        EXPECT_NEAR(meanFrequency(wav.left, 4800, 19200, 48000), c.frequency, c.frequency * 0.02);
    }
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

// --- the sound a DAW plays -------------------------------------------------------

struct ReferenceHit {
    std::size_t sample;
    int note;
    double velocity;
};

// The test suite's plain engine started from `sound` as the processor starts from its
// state (values set, prepared, reset), struck as the processor strikes a note-on.
std::vector<double> referenceRender(const SoundValues& sound, const std::vector<ReferenceHit>& hits,
                                    std::size_t frames) {
    ReferenceEngine engine;
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) {
        const bool transient =
            i == pitchBendIndex || i == auditionTriggerIndex || i == allSoundsOffIndex;
        engine.normalizedValues[i] = transient ? defaults[i] : sound[i];
        engine.plainValues[i] = plain(i, engine.normalizedValues[i]);
    }
    engine.update();
    engine.prepare(48000);
    engine.reset();
    std::vector<double> out(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        for (const ReferenceHit& h : hits) {
            if (h.sample != n) continue;
            double semitones = engine.plainValues[pitchBendIndex];
            if (engine.plainValues[midiTuningIndex] >= 0.5) semitones += h.note - 36;
            engine.trigger(std::min(h.velocity, 1.0), semitones);
        }
        out[n] = engine.tick();
    }
    return out;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return INFINITY;
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST(Tool, EveryFactoryPresetPlaysAsTheReferenceEngineFromTheFirstSample) {
    ScratchFolder folder;
    const ToolRun run =
        runTool({"--all-presets", (folder / "kit").string(), "--length", "0.5", "--format", "f64"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const FactoryPreset& preset : presets()) {
        SCOPED_TRACE(preset.name);
        const Wav wav = readWav(folder / "kit" / kitFileName(preset));
        EXPECT_EQ(wav.left, wav.right);
        EXPECT_LE(
            largestDifference(wav.left, referenceRender(preset.values, {{0, 36, 1.0}}, 24000)),
            1e-9);
    }
}

TEST(Tool, SoundsFromSetAndFromAPresetFileStartSettledToo) {
    ScratchFolder folder;
    SoundValues quiet = defaultSound();
    quiet[outputIndex] = 0.0;  // -36 dB: as loud at 0 s as at 0.25 s
    SoundValues hardcore = presets()[18].values;
    hardcore[1] = 0.3;  // Kick A "Level"
    hardcore[rumbleMixIndex] = 1.0;
    SoundValues dub = presets()[9].values;
    dub[outputIndex] = 0.2;
    dub[midiTuningIndex] = 1.0;
    const auto presetFile = folder / "dub.tarrabel";
    std::string error;
    ASSERT_TRUE(writePresetFile(presetFile, {"Dub", dub}, error)) << error;
    struct Case {
        std::vector<std::string> args;
        SoundValues sound;
        std::vector<ReferenceHit> hits;
    };
    const Case cases[] = {
        {{"--set", "45=0", "--hit", "0:36:1", "--hit", "0.25:36:1"},
         quiet,
         {{0, 36, 1.0}, {12000, 36, 1.0}}},
        {{"--preset", "19", "--set", "1=0.3", "--set", "40=1"}, hardcore, {{0, 36, 1.0}}},
        {{"--preset-file", presetFile.string(), "--hit", "0:36:1", "--hit", "0.1:40:0.5"},
         dub,
         {{0, 36, 1.0}, {4800, 40, 0.5}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        auto args = c.args;
        args.insert(args.end(), {"--length", "0.5", "--format", "f64"});
        const Wav wav = readWav(render(folder, std::to_string(n++) + ".wav", args));
        EXPECT_LE(largestDifference(wav.left, referenceRender(c.sound, c.hits, 24000)), 1e-9);
    }
}

// --- length, level, channels, velocities ------------------------------------------

// "PATH: 0.484 s, peak -6.49 dBFS", as the tool reports a file.
std::string expectedReport(const std::filesystem::path& path, const Wav& wav) {
    double top = 0.0;
    for (std::size_t i = 0; i < wav.left.size(); ++i) {
        top = std::max({top, std::abs(wav.left[i]), std::abs(wav.right[i])});
    }
    char line[64];
    std::snprintf(line, sizeof line, ": %.3f s, peak %.2f dBFS",
                  static_cast<double>(wav.info.frames) / wav.info.samplerate,
                  20.0 * std::log10(top));
    return path.string() + line;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// A render's report: the bundle used, then a line for each file.
std::vector<std::string> fileLines(const std::string& text) {
    std::vector<std::string> all = lines(text);
    if (all.empty() || all.front() != "plug-in: " TARRABEL_BUNDLE) {
        ADD_FAILURE() << "no plug-in line first: " << text;
        return all;
    }
    all.erase(all.begin());
    return all;
}

TEST(Tool, TheKitRunsEachPresetUntilItsTailHasDiedAway) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    const ToolRun run = runTool({"--all-presets", kit.string(), "--format", "f64"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> reported = fileLines(run.out);
    ASSERT_EQ(reported.size(), 20u) << run.out;
    for (std::size_t k = 0; k < 20; ++k) {
        const auto path = kit / kitFileName(presets()[k]);
        SCOPED_TRACE(path.string());
        const Wav wav = readWav(path);
        ASSERT_GT(wav.left.size(), 2400u);
        EXPECT_EQ(wav.left.back(), 0.0);  // ends on exact silence
        EXPECT_EQ(wav.right.back(), 0.0);
        EXPECT_GE(std::abs(wav.left[wav.left.size() - 2]), 1e-6);  // where the quiet began
        EXPECT_EQ(reported[k], expectedReport(path, wav));
    }
    // "10  Dub Concrete" rings past 2 s; its file holds exactly what a longer render holds,
    // up to where the next 50 ms stay below -120 dBFS.
    const Wav dub = readWav(kit / "10 Dub Concrete.wav");
    const Wav longer =
        readWav(render(folder, "dub.wav", {"--preset", "10", "--length", "5", "--format", "f64"}));
    const std::size_t end = dub.left.size() - 1;
    EXPECT_GT(end, 96000u);
    ASSERT_GT(longer.left.size(), end + 2400);
    EXPECT_TRUE(std::equal(dub.left.begin(), dub.left.begin() + static_cast<long>(end),
                           longer.left.begin()));
    EXPECT_LT(peak(longer.left, end, end + 2400), 1e-6);
}

TEST(Tool, NormalizeMonoAndVelocitiesShapeEachFile) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    const ToolRun run =
        runTool({"--all-presets", kit.string(), "--velocities", "0.5,1", "--mono", "--normalize",
                 "-0.3", "--normalize-each", "--format", "s24", "--length", "0.3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileLines(run.out).size(), 40u);
    const double wanted = std::nearbyint(std::pow(10.0, -0.3 / 20) * 8388608) / 8388608;
    for (const FactoryPreset& preset : presets()) {
        for (const char* velocity : {" v050.wav", " v100.wav"}) {
            std::string name = kitFileName(preset);
            const auto path = kit / name.replace(name.size() - 4, 4, velocity);
            SCOPED_TRACE(path.string());
            const Wav wav = readWav(path);
            ASSERT_EQ(wav.info.channels, 1);
            ASSERT_EQ(wav.info.frames, 14400);
            double top = 0.0;
            for (const double x : wav.left) top = std::max(top, std::abs(x));
            EXPECT_EQ(top, wanted);
        }
    }
    // Velocity 1 of the kit is the single render of that preset; velocity 0.5 is softer.
    const auto single = render(
        folder, "press.wav",
        {"--preset", "7", "--mono", "--normalize", "-0.3", "--format", "s24", "--length", "0.3"});
    EXPECT_TRUE(test::readBytes(kit / "07 Industrial Press v100.wav") == test::readBytes(single));
    EXPECT_FALSE(test::readBytes(kit / "07 Industrial Press v050.wav") == test::readBytes(single));
}

TEST(Tool, DashWritesTheWavToStandardOutputAndTheReportToStandardError) {
    ScratchFolder folder;
    const auto file = render(folder, "kick.wav", {"--length", "0.2"});
    const ToolRun run = runTool({"-o", "-", "--length", "0.2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == test::readBytes(file));
    std::string report = "plug-in: " TARRABEL_BUNDLE "\nstandard output";
    report += expectedReport("", readWav(file)) + "\n";
    EXPECT_EQ(run.err, report);
}

TEST(Tool, ASaveWithoutExtensionGetsThePresetExtension) {
    ScratchFolder folder;
    const ToolRun run =
        runTool({"--save-preset", (folder / "Loud").string(), "--name", "Loud", "--preset", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"Loud.tarrabel"});
}

// --- what the tool leaves behind -----------------------------------------------------

// Whether process `pid` has a file open in `folder` (an unnamed one shows as
// "folder/#inode (deleted)").
bool hasFileOpenIn(int pid, const std::filesystem::path& folder) {
    std::error_code failure;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, failure)) {
        const auto target = std::filesystem::read_symlink(entry.path(), failure);
        if (!failure && target.string().rfind(folder.string() + "/", 0) == 0) return true;
    }
    return false;
}

// The render is written without a name: while it runs there is nothing in the folder to
// swap for a link, and however it ends (SIGKILL included) nothing is left.
TEST(Tool, ARenderHasNoNameUntilCompleteAndASignalLeavesNothing) {
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        ScratchFolder folder;
        // Long enough to be caught while the samples are written: 1200 s in 16-bit mono.
        const int pid =
            test::startTool({"--length", "1200", "--rate", "8000", "--block", "1", "--format",
                             "s16", "--mono", "-o", (folder / "long.wav").string()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!hasFileOpenIn(pid, folder.path()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(hasFileOpenIn(pid, folder.path()));
        EXPECT_TRUE(folder.entries().empty());
        kill(pid, signal);
        EXPECT_EQ(test::waitForSignal(pid), signal);  // ended as the signal ends it
        EXPECT_TRUE(folder.entries().empty());
    }
}

// Text meant for standard output that cannot get there fails the run with a message.
TEST(Tool, LostStandardOutputIsAFailure) {
    ScratchFolder folder;
    const std::string out = (folder / "kick.wav").string();
    const struct {
        std::vector<std::string> args;
        test::Stdout to;
        const char* mentions;
    } cases[] = {
        {{"--help"}, test::Stdout::full, "cannot write to standard output: No space left"},
        {{"--list-params"}, test::Stdout::full, "No space left on device"},
        {{"--list-params"}, test::Stdout::closed, "standard output is closed"},
        {{"--list-presets"}, test::Stdout::closed, "standard output is closed"},
        {{"-o", "-", "--length", "0.1"}, test::Stdout::closed, "-o -: standard output is closed"},
        {{"-o", "-", "--length", "0.1"}, test::Stdout::full, "cannot write to standard output"},
        // The report line is lost (the file itself is written).
        {{"-o", out, "--length", "0.1"}, test::Stdout::full, "No space left on device"},
        {{"-o", out, "--length", "0.1"}, test::Stdout::closed, "standard output is closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.to == test::Stdout::full ? " >/dev/full" : " >&-"));
        std::filesystem::remove(out);
        const ToolRun run = runTool(c.args, 0, c.to);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("tarrabel-render: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        if (c.args.size() > 1 && c.args[1] == out) {
            // Nothing of the report went into the WAV file that took descriptor 1's place.
            EXPECT_EQ(readWav(out).info.frames, 4800);
        }
    }
}

// Renders the last round refused or got wrong: a hit before the end that rounds to it, a
// level change after the last hit with an automatic length, a module named by a bare
// file name.
TEST(Tool, RendersAtTheEdgesComeOutAsAsked) {
    ScratchFolder folder;
    std::filesystem::copy_file(TARRABEL_BUNDLE "/Contents/x86_64-linux/Tarrabel.so",
                               folder / "Tarrabel.so");
    const struct {
        std::vector<std::string> args;
        std::int64_t mostFrames;  // the file's frames are at most this
        std::int64_t leastFrames;
    } cases[] = {
        {{"--hit", "1.99999:36:1", "--length", "2", "--module", TARRABEL_BUNDLE}, 96000, 96000},
        {{"--param", "20:1:0.5", "--length", "auto", "--module", TARRABEL_BUNDLE}, 48000, 4800},
        {{"--module", "Tarrabel.so", "--length", "0.1"}, 4800, 4800},
        // The smallest level of s16 as the messages show it, two decimals.
        {{"--normalize", "-90.31", "--format", "s16", "--length", "0.1", "--module",
          TARRABEL_BUNDLE},
         4800,
         4800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.wav"});
        const ToolRun run = test::runToolIn(folder.path(), args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Wav wav = readWav(folder / "out.wav");
        EXPECT_LE(wav.info.frames, c.mostFrames);
        EXPECT_GE(wav.info.frames, c.leastFrames);
        EXPECT_GT(peak(wav.left, 0, wav.left.size()), 0.0);  // the late hit: its first sample
        std::filesystem::remove(folder / "out.wav");
    }
}

// Saving into the user preset folder on a fresh home makes the folder, as the editor does,
// and says what it wrote; the listing then shows the stored name.
TEST(Tool, ASaveMakesTheUserPresetFolderAndSaysSo) {
    ScratchFolder home;
    const test::ScopedVariable dataHome("XDG_DATA_HOME", home.path().c_str());
    const auto folder = home / "Hollowfen" / "Tarrabel" / "Presets";
    const auto file = folder / "Mine.tarrabel";
    const ToolRun run = runTool(
        {"--preset", "3", "--save-preset", (folder / "Mine").string(), "--name", "My Kick"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileLines(run.out), std::vector<std::string>{file.string() + ": preset 'My Kick'"});
    const ToolRun listed = runTool({"--list-presets"});
    EXPECT_EQ(lines(listed.out).back(), file.string() + "\tMy Kick");
}

// A file that is not a WAV is replaced only with --force; a WAV file always.
TEST(Tool, OnlyWavFilesAreReplacedWithoutForce) {
    ScratchFolder folder;
    const auto out = folder / "notes.wav";
    std::ofstream(out) << "my notes";
    ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
    const ToolRun refused = runTool({"-o", out.string(), "--length", "0.1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("not a WAV file; give --force"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readBytes(out), "my notes");
    const ToolRun forced = runTool({"-o", out.string(), "--length", "0.1", "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readWav(out).info.frames, 4800);
    ASSERT_EQ(runTool({"-o", out.string(), "--length", "0.2"}).status, 0);
    EXPECT_EQ(readWav(out).info.frames, 9600);
    EXPECT_EQ(std::filesystem::status(out).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"notes.wav"});
}

TEST(Tool, AKitThatFailsHalfWaySaysWhichFilesItWrote) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    ASSERT_EQ(runTool({"--all-presets", kit.string()}).status, 0);
    std::vector<std::uintmax_t> sizes;
    for (const FactoryPreset& p : presets()) {
        sizes.push_back(std::filesystem::file_size(kit / kitFileName(p)));
    }
    std::filesystem::remove_all(kit);
    // A file size limit (as a full disk would) that the first three files fit.
    const std::uintmax_t limit = *std::max_element(sizes.begin(), sizes.begin() + 3);
    const auto failing = static_cast<std::size_t>(
        std::find_if(sizes.begin(), sizes.end(), [&](std::uintmax_t s) { return s > limit; }) -
        sizes.begin());
    ASSERT_LT(failing, sizes.size());
    const ToolRun run = runTool({"--all-presets", kit.string()}, static_cast<long>(limit));
    EXPECT_EQ(run.status, 2);
    const auto name = [&](std::size_t k) { return (kit / kitFileName(presets()[k])).string(); };
    std::string expected = "tarrabel-render: cannot write ";
    expected += name(failing) + ": File too large; written before it: ";
    expected += std::to_string(failing) + " files, " + name(0) + " to " + name(failing - 1) + "\n";
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(fileLines(run.out).size(), failing);
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(kit), {},
                            [](const auto&) { return true; }),
              static_cast<long>(failing));  // the files written stay; no temporary file does
}

// The side files count among the files written before a failure: tiny renders whose
// SFZ fits a file size limit that their manifest does not.
TEST(Tool, AKitThatFailsAtItsManifestCountsTheSfzWrittenBeforeIt) {
    ScratchFolder folder;
    const auto kit = folder / "kit";
    const ToolRun run =
        runTool({"--rate", "8000", "--length", "0.001", "--format", "s16", "--mono", "--velocities",
                 "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1", "--sfz", "--manifest",
                 (kit / "kit.json").string(), "-o", (kit / "Kick.wav").string()},
                2000);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write " + (kit / "kit.json").string() +
                           ": File too large; written before it: 11 files, " +
                           (kit / "Kick v010.wav").string() + " to " + (kit / "Kick.sfz").string()),
              std::string::npos)
        << run.err;
}

// --- discovery --------------------------------------------------------------------------

TEST(Tool, ListsShowTheParametersAndThePresetsInTheEditorsOrder) {
    const ToolRun params = runTool({"--list-params"});
    ASSERT_EQ(params.status, 0) << params.err;
    const std::vector<std::string> rows = lines(params.out);
    ASSERT_EQ(rows.size(), 52u);
    EXPECT_EQ(rows[0].rfind("index  name", 0), 0u);
    for (unsigned i = 0; i < paramCount; ++i) {
        std::string name = i < 18 ? "A " : i < 36 ? "B " : "";
        name += specs[i].name;
        EXPECT_EQ(rows[i + 1].rfind(std::to_string(i) + " ", 0), 0u) << rows[i + 1];
        EXPECT_NE(rows[i + 1].find(name), std::string::npos) << rows[i + 1];
    }
    // Output: dB, -36 to 0, default -4 dB, normalized 0.888889, linear, continuous.
    EXPECT_NE(rows[46].find("dB        -36        0  -4.0 dB       0.888889   lin   0"),
              std::string::npos)
        << rows[46];

    ScratchFolder home;
    const test::ScopedVariable dataHome("XDG_DATA_HOME", home.path().c_str());
    const ToolRun empty = runTool({"--list-presets"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    const std::vector<std::string> factory = lines(empty.out);
    ASSERT_EQ(factory.size(), 20u);
    EXPECT_EQ(factory[0], "1\t01  Warehouse 909");
    EXPECT_EQ(factory[19], "20\t20  Hardstyle Tail");

    const auto presetFolder = home / "Hollowfen" / "Tarrabel" / "Presets";
    std::filesystem::create_directories(presetFolder);
    std::string error;
    ASSERT_TRUE(writePresetFile(presetFolder / "b.tarrabel", {"Big Boom", defaultSound()}, error));
    ASSERT_TRUE(writePresetFile(presetFolder / "A.tarrabel", {"A", defaultSound()}, error));
    std::ofstream(presetFolder / "c.tarrabel") << "a broken preset";
    std::ofstream(presetFolder / "notes.txt") << "not a preset";
    const ToolRun listed = runTool({"--list-presets"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> ring = lines(listed.out);
    ASSERT_EQ(ring.size(), 23u);
    // The path the options take, then the name stored inside, as the editor shows it.
    EXPECT_EQ(ring[20], (presetFolder / "A.tarrabel").string() + "\tA");
    EXPECT_EQ(ring[21], (presetFolder / "b.tarrabel").string() + "\tBig Boom");
    EXPECT_EQ(ring[22], (presetFolder / "c.tarrabel").string() +
                            "\tdamaged: This is not a Tarrabel .tarrabel file.");
    // Each line's first field is what the options take.
    EXPECT_EQ(runTool({"--preset", ring[19].substr(0, 2), "--save-preset",
                       (home / "x.tarrabel").string(), "--name", "x"})
                  .status,
              0);
    EXPECT_EQ(runTool({"--preset-file", (presetFolder / "A.tarrabel").string(), "--length", "0.1",
                       "-o", (home / "a.wav").string()})
                  .status,
              0);
}

}  // namespace
}  // namespace tarrabel
