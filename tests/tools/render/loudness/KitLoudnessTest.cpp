// The factory kit levelled by the built tool, read back and measured twice: by
// libebur128 and by the tests' own BS.1770. Every file sits within 0.1 LU of the loudness
// asked for, at levels where the measure's gate lets different parts of the tails in,
// and a ceiling for the true peak holds.
#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunTool.h"
#include "loudness/Bs1770.h"
#include "loudness/Loudness.h"

namespace tarrabel {
namespace {

using test::runTool;
using test::ScratchFolder;
using test::ToolRun;

// After a failed read the rate is 0 and both channels are empty.
struct Stereo {
    int rate = 0;
    std::vector<double> left;
    std::vector<double> right;
};

// Splits a two-channel file into separate vectors. A file that cannot be read is reported with
// ADD_FAILURE, because the fatal ASSERT macros only work in functions returning void; the caller
// goes on with an empty result.
Stereo readStereo(const std::filesystem::path& path) {
    Stereo s;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        ADD_FAILURE() << "cannot read " << path << " as stereo";
        // The file may have opened with the wrong channel count, and then still has to be closed.
        if (file != nullptr) sf_close(file);
        return s;
    }
    // libsndfile counts in frames, one sample per channel, so the interleaved buffer needs twice
    // as many doubles.
    std::vector<double> frames(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    s.rate = info.samplerate;
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        s.left.push_back(frames[i]);
        s.right.push_back(frames[i + 1]);
    }
    return s;
}

// libebur128's reading, and its true peak, of a file padded with silence to one block
// as the tool measures a short file.
struct LibraryReading {
    double lufs = 0.0;
    double truePeakDb = 0.0;
};

LibraryReading libraryReading(const Stereo& s) {
    // The true-peak mode must be asked for here, or the ebur128_true_peak calls below would fail.
    ebur128_state* meter = ebur128_init(2, static_cast<unsigned long>(s.rate),
                                        EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<double> interleaved;
    const std::size_t block = static_cast<std::size_t>(std::ceil(0.4 * s.rate));
    // Past the end of the file zeros are added: 4800 frames at 48 kHz grow to 19200, one full
    // block. Without this a short file would have no complete block to measure.
    for (std::size_t i = 0; i < std::max(block, s.left.size()); ++i) {
        interleaved.push_back(i < s.left.size() ? s.left[i] : 0.0);
        interleaved.push_back(i < s.right.size() ? s.right[i] : 0.0);
    }
    // The length is given in frames, hence half the number of samples.
    ebur128_add_frames_double(meter, interleaved.data(), interleaved.size() / 2);
    LibraryReading reading;
    ebur128_loudness_global(meter, &reading.lufs);
    double left = 0.0;
    double right = 0.0;
    ebur128_true_peak(meter, 0, &left);
    ebur128_true_peak(meter, 1, &right);
    // The library gives the peak as a linear amplitude, so 1.0 becomes 0 dB and 0.5 about -6.02
    // dB. The louder channel decides.
    reading.truePeakDb = 20.0 * std::log10(std::max(left, right));
    ebur128_destroy(&meter);
    return reading;
}

nlohmann::json readManifest(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(KitLoudness, EveryFactoryPresetReachesItsLoudnessByBothMeasures) {
    if (!LoudnessMeter::available()) GTEST_SKIP() << "built without libebur128";
    ScratchFolder folder;
    for (const char* target : {"-6", "-14", "-23", "-40", "-60"}) {
        // Each target gets its own folder, so no run meets the files of an earlier one.
        const auto kit = folder / (std::string("kit") + target);
        const ToolRun run = runTool({"--all-presets", kit.string(), "--loudness", target,
                                     "--manifest", (kit / "kit.json").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const double lufs = std::stod(target);
        const nlohmann::json manifest = readManifest(kit / "kit.json");  // outlives the loop
        for (const nlohmann::json& f : manifest["files"]) {
            const std::string name = f["file"].get<std::string>();
            SCOPED_TRACE(std::string(target) + " LUFS, " + name);
            const Stereo s = readStereo(kit / name);
            const std::optional<double> own = test::integratedLoudness(s.left, s.right, s.rate);
            // Must be fatal, since the next line dereferences the value.
            ASSERT_TRUE(own.has_value());
            EXPECT_NEAR(*own, lufs, 0.1);
            const LibraryReading library = libraryReading(s);
            EXPECT_NEAR(library.lufs, lufs, 0.1);
            // The manifest's figures are compared with a reading of the written file by the same
            // library, so the tolerance is ten times tighter than the 0.1 allowed against the
            // target.
            EXPECT_NEAR(f["loudness"].get<double>(), library.lufs, 0.01);
            EXPECT_NEAR(f["true_peak"].get<double>(), library.truePeakDb, 0.01);
        }
    }
}

TEST(KitLoudness, TheLayersOfOneSoundShareOneGainThatBringsTheLoudestToTheTarget) {
    if (!LoudnessMeter::available()) GTEST_SKIP() << "built without libebur128";
    ScratchFolder folder;
    // At -40 LUFS the quiet layer's tail crosses the gate differently from the loud one's.
    for (const char* target : {"-14", "-40"}) {
        const auto pack = folder / (std::string("pack") + target);
        // One run renders both velocities. The file names read below are the -o name with the
        // velocity added as a percentage: 0.3 gives "Rumble v030.wav".
        const ToolRun run = runTool(
            {"--preset", "5", "--length", "auto", "--velocities", "0.3,1", "--loudness", target,
             "--manifest", (pack / "pack.json").string(), "-o", (pack / "Rumble.wav").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const Stereo soft = readStereo(pack / "Rumble v030.wav");
        const Stereo loud = readStereo(pack / "Rumble v100.wav");
        EXPECT_NEAR(*test::integratedLoudness(loud.left, loud.right, loud.rate), std::stod(target),
                    0.1);
        // If each layer were levelled by itself, the soft one would reach the target too. Being
        // more than 1 LU below it shows that the difference between the layers survives.
        EXPECT_LT(*test::integratedLoudness(soft.left, soft.right, soft.rate),
                  std::stod(target) - 1.0);
    }
}

TEST(KitLoudness, ATruePeakCeilingHoldsForEveryFileOrTheRunIsRefused) {
    if (!LoudnessMeter::available()) GTEST_SKIP() << "built without libebur128";
    ScratchFolder folder;
    const auto kit = folder / "kit";
    // Sample peaks are brought to -3 dBFS in each file, which leaves 0.5 dB for the waveform to
    // rise between samples before it meets the ceiling of -2.5.
    const ToolRun run = runTool({"--all-presets", kit.string(), "--normalize", "-3",
                                 "--normalize-each", "--true-peak", "-2.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    // No manifest is asked for here, because every entry of the folder is read as a stereo sound
    // file.
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
        SCOPED_TRACE(entry.path().filename().string());
        // The tiny allowance absorbs rounding in the conversion to decibels.
        EXPECT_LE(libraryReading(readStereo(entry.path())).truePeakDb, -2.5 + 1e-6);
    }
    // A peak at full scale leaves no room for the samples between the samples.
    const ToolRun refused = runTool(
        {"--all-presets", (folder / "refused").string(), "--normalize", "0", "--true-peak", "0"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("above --true-peak 0"), std::string::npos) << refused.err;
    // A refused run must leave nothing behind, not even the folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "refused"));
}

}  // namespace
}  // namespace tarrabel
