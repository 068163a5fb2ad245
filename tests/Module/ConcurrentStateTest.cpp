// getState and setState on other threads while the audio thread processes, as hosts
// do when they save a project or load a preset during playback: no restored value is
// lost, every saved state is whole, and nothing races (the linux-tsan preset runs this).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Parameters.h"
#include "ModuleFixture.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr unsigned automated =
    layerParam(kickA, pitchOffset);  // the one parameter the audio thread moves

double valueAt(const std::vector<std::uint8_t>& state, unsigned index) {
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 8 * index, sizeof value);
    return value;
}

void setValue(std::vector<std::uint8_t>& state, unsigned index, double value) {
    std::memcpy(state.data() + 12 + 8 * index, &value, sizeof value);
}

// A well-formed state: header, 51 values in the unit range.
bool whole(const std::vector<std::uint8_t>& state) {
    const std::uint8_t header[12] = {0x53, 0x42, 0x52, 0x54, 1, 0, 0, 0, 51, 0, 0, 0};
    if (state.size() != 420 || std::memcmp(state.data(), header, sizeof header) != 0) return false;
    for (unsigned i = 0; i < paramCount; ++i) {
        const double v = valueAt(state, i);
        if (!(v >= 0.0 && v <= 1.0)) return false;
    }
    return true;
}

TEST(ConcurrentState, SaveAndRestoreDuringProcessingLoseNothing) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor(testRate, 64, kSample32);
    ASSERT_TRUE(plugin);
    std::vector<std::uint8_t> base;
    ASSERT_EQ(plugin->getState(base), kResultOk);

    // Eight sounds that differ everywhere but in the automated and transient parameters.
    std::vector<std::vector<std::uint8_t>> sounds;
    for (int k = 0; k < 8; ++k) {
        std::vector<std::uint8_t> sound = base;
        for (unsigned i = 0; i < soundParamCount; ++i)
            if (i != automated) setValue(sound, i, std::fmod(0.123 * (k + 1) + 0.071 * i, 1.0));
        setValue(sound, bypassIndex, 0.0);
        sounds.push_back(sound);
    }

    constexpr int blocks = 20000;
    for (int block = 0; block < blocks; ++block) {
        plugin->addParameterPoint(std::int64_t{block} * 64 + 7, automated,
                                  0.25 + 0.5 * (block % 2));
        if (block % 50 == 0) plugin->addNoteOn(std::int64_t{block} * 64, 36, 1.0f);
    }

    std::atomic<bool> done{false};
    std::atomic<int> processFailures{0};
    std::thread audio([&] {
        for (int block = 0; block < blocks; ++block)
            if (plugin->processBlock(64) != kResultOk) ++processFailures;
        done = true;
    });
    std::atomic<int> brokenSaves{0};
    std::thread saver([&] {
        std::vector<std::uint8_t> state;
        while (!done) {
            if (plugin->getState(state) != kResultOk || !whole(state)) ++brokenSaves;
        }
    });

    int restores = 0;
    int lost = 0;
    while (!done) {
        const std::vector<std::uint8_t>& sound = sounds[static_cast<std::size_t>(restores) % 8];
        // EXPECT, not ASSERT: returning here would skip the joins below.
        EXPECT_EQ(plugin->setState(sound), kResultOk);
        ++restores;
        std::vector<std::uint8_t> state;
        if (plugin->getState(state) != kResultOk || state.size() != sound.size()) {
            ADD_FAILURE() << "getState failed while processing";
            break;
        }
        for (unsigned i = 0; i < paramCount; ++i)
            if (i != automated && valueAt(state, i) != valueAt(sound, i)) ++lost;
        const double moved = valueAt(state, automated);
        if (moved != valueAt(sound, automated) && moved != 0.25 && moved != 0.75) ++lost;
    }
    audio.join();
    saver.join();

    EXPECT_GT(restores, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(brokenSaves, 0);
    EXPECT_EQ(processFailures, 0);
    for (int32 i = 0; i < 64; ++i) ASSERT_TRUE(std::isfinite(plugin->output(0, i)));
}

}  // namespace
}  // namespace tarrabel::test
