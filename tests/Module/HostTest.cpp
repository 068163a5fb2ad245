// The project's host itself, on which every module test and tarrabel-render rely:
// bundle paths and load errors, blocks split when the host's queues fill, work queued
// for a past sample, and points of one sample kept in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "ModuleFixture.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

TEST(Host, FindsTheBinaryInsideABundle) {
#ifdef _WIN32
    const std::filesystem::path binary = "Contents/x86_64-win/Kick.vst3";
#else
    const std::filesystem::path binary = "Contents/x86_64-linux/Kick.so";
#endif
    EXPECT_EQ(bundleBinary("plugins/Kick.vst3"),
              std::filesystem::path("plugins/Kick.vst3") / binary);
    // With a trailing slash the path's last element is empty, so a binary name taken straight from
    // it would lose "Kick".
    EXPECT_EQ(bundleBinary("plugins/Kick.vst3/"),
              std::filesystem::path("plugins/Kick.vst3/") / binary);
}

TEST(Host, LoadFailuresSayWhatIsWrong) {
    // Unique per run: several build trees may run their tests at once.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tarrabel-host-test-" + std::to_string(std::random_device{}()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Empty.vst3");
#ifdef _WIN32
    const std::filesystem::path fake = folder / "Fake.vst3/Contents/x86_64-win/Fake.vst3";
#else
    const std::filesystem::path fake = folder / "Fake.vst3/Contents/x86_64-linux/Fake.so";
#endif
    std::filesystem::create_directories(fake.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. The file lies where the binary is expected, so the lookup succeeds and loading itself
    // has to fail.
    std::ofstream(fake) << "not a library";

    struct Case {
        std::filesystem::path path;
        const char* mentions;
    };
    for (const Case& c : {Case{folder / "Missing.vst3", "No plug-in binary"},
                          Case{folder / "Empty.vst3", "No plug-in binary"},
                          Case{folder / "Fake.vst3", "Cannot load"}}) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(Module::load(c.path, error));
        // Only a fragment is compared, so the rest of the message may vary. These checks are not
        // fatal, which lets the loop finish and the folder be removed.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

TEST(Host, SplitsABlockWhosePointsDoNotFitAndKeepsThemOnTheirSamples) {
    const auto render = [](std::size_t block) {
        std::unique_ptr<PluginInstance> plugin = makeProcessor(testRate, 4096, Vst::kSample64);
        std::vector<double> out;
        if (!plugin) return out;
        plugin->addNoteOn(0, 36, 1.0f);
        // More points of one parameter than one queue holds per block.
        for (int i = 0; i < 3000; ++i)
            plugin->addParameterPoint(i, outputIndex, 0.5 + 0.5 * (i % 3) / 3.0);
        return renderMono(*plugin, 4096, block);
    };
    // With blocks of one sample each block carries a single point, so nothing needs splitting and
    // this render is the reference. The 4096 block holds 3000 points and must match it exactly,
    // which fails if a split moves a point by even one sample.
    const std::vector<double> oneByOne = render(1);
    // Rules out two silent renders passing as equal.
    ASSERT_GT(peak(oneByOne, 0, oneByOne.size()), 0.05);
    EXPECT_EQ(render(4096), oneByOne);
}

TEST(Host, RefusesMorePointsAtOneSampleThanABlockCarries) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    // One point more than a queue holds, all on sample 0: splitting cannot help, because a block
    // cannot be shorter than one sample.
    for (int i = 0; i < HostParamQueue::capacity + 1; ++i)
        plugin->addParameterPoint(0, outputIndex, 0.5);
    std::vector<double> left(64), right(64);
    std::string error;
    EXPECT_FALSE(plugin->render(64, 64, left.data(), right.data(), error));
    EXPECT_NE(error.find("sample 0"), std::string::npos) << error;
    EXPECT_EQ(plugin->processBlock(64), kOutOfMemory);
    // A refused block must not advance the position.
    EXPECT_EQ(plugin->position(), 0);
}

TEST(Host, WorkQueuedForAPastSampleLandsAtTheNextBlock) {
    const auto render = [](std::int64_t noteAt) {
        std::unique_ptr<PluginInstance> plugin = makeProcessor();
        std::vector<double> out;
        if (!plugin) return out;
        // Moves the position to 1000, so a note at 10 is already past while one at 1000 falls on
        // the next block's first sample. Both must give the same 4000 samples.
        out = renderMono(*plugin, 1000);
        plugin->addNoteOn(noteAt, 36, 1.0f);
        const std::vector<double> rest = renderMono(*plugin, 3000);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    EXPECT_EQ(render(10), render(1000));
}

TEST(Host, PointsOfOneSampleArriveInTheOrderQueued) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    plugin->addParameterPoint(100, outputIndex, 0.2);
    plugin->addParameterPoint(100, outputIndex, 0.7);
    plugin->addParameterPoint(50, outputIndex, 0.9);  // queued later, plays earlier
    // 200 frames take in both samples, 50 and 100, so all three points have been applied before
    // the state is read.
    renderMono(*plugin, 200);
    std::vector<std::uint8_t> state;
    ASSERT_EQ(plugin->getState(state), kResultOk);
    double value = 0.0;
    // The values are doubles starting at byte 12 of the state, one per parameter index. That
    // offset is not a multiple of 8, so the value is copied out instead of read through a double
    // pointer.
    std::memcpy(&value, state.data() + 12 + 8 * outputIndex, sizeof value);
    // 0.9 would mean that points play in the order queued whatever their sample, and 0.2 that the
    // two points on sample 100 were swapped.
    EXPECT_EQ(value, 0.7);
}

TEST(Host, RefusesToRenderBeforeSetupOrWithABadBlockSize) {
    std::string error;
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(loadedModule(), error);
    ASSERT_TRUE(plugin) << error;
    std::vector<double> left(64);
    EXPECT_FALSE(plugin->render(64, 64, left.data(), nullptr, error));
    EXPECT_EQ(plugin->processBlock(64), kNotInitialized);
    ASSERT_TRUE(plugin->setup(testRate, 64, Vst::kSample32, error)) << error;
    // The setup allowed blocks of up to 64 frames, so 0 and 65 are the nearest sizes outside the
    // range.
    for (std::size_t block : {0u, 65u}) {
        EXPECT_FALSE(plugin->render(64, block, left.data(), nullptr, error));
        EXPECT_NE(error.find("Block size"), std::string::npos) << error;
    }
    EXPECT_EQ(plugin->processBlock(65), kInvalidArgument);
    EXPECT_EQ(plugin->processBlock(-1), kInvalidArgument);
    // The error must name the step that refused the rate.
    EXPECT_FALSE(plugin->setup(7000.0, 64, Vst::kSample32, error));
    EXPECT_NE(error.find("setupProcessing"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarrabel::test
