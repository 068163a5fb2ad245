// Tarrabel.clap's state through the host's streams: the component-state bytes the VST 3
// processor stores for the same sound, and the editor's controller state after them; states
// the other builds wrote load with the same sound; damaged, truncated and foreign states are
// refused and the sound kept.
#include <gtest/gtest.h>

#include <cstring>

#include "ClapFixture.h"
#include "Core/FactoryPresets.h"
#include "ModuleFixture.h"
#include "UserPresets/ControllerState.h"

namespace tarrabel::test {
namespace {

using Steinberg::Vst::kSample32;

// States go in and out through the host's streams and are judged in two ways: by the bytes saved
// again and by the samples of a kick played afterwards. The byte layout the tests rely on is a
// 12-byte header with the tag at 0, the version at 4 and the value count at 8, followed by one
// double per value, so value n starts at 12 + 8 * n. A controller state with its own 12-byte
// header may follow. Stored values are normalized to 0..1, whereas parameter events carry plain
// values.
constexpr uint32_t block = 512;
constexpr std::size_t half = 24000;

// A controller state remembering no preset: tag, version 1, length 0.
const std::vector<uint8_t> emptyController = {'C', 'B', 'R', 'T', 1, 0, 0, 0, 0, 0, 0, 0};

// The first argument is taken by value, so the bytes are appended to a copy and the caller's
// vector stays as it was.
std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Overwrites eight bytes in place and does not check the range, so at + 8 must lie within the
// vector. Value 3, for example, occupies bytes 36 to 43.
void putDouble(std::vector<uint8_t>& bytes, std::size_t at, double value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Plays at the instance's current position and moves it on by 24000 frames, so it can be called
// repeatedly. Two instances are compared fairly only if they have rendered equally long before.
std::vector<double> kick(ClapInstance& plugin) {
    plugin.addNoteOn(plugin.position(), 36, 1.0);
    return renderClap(plugin, half, block);
}

TEST(ClapState, IsTheVst3ProcessorsComponentStateForTheSameSound) {
    SoundValues sound = presets()[6].values;
    const unsigned pitch = layerParam(kickB, pitchOffset);
    // The state holds normalized values, so 71.5 is converted here, while the CLAP side below
    // receives it as the plain value of an event. Equal bytes therefore also prove that both
    // conversions agree to the last bit.
    sound[pitch] = normalized(pitch, 71.5);

    auto clap = makeClap();
    ASSERT_NE(clap, nullptr);
    ASSERT_TRUE(clap->loadState(componentBytes(presets()[6].values)));
    clap->addParamValue(0, specs[pitch].clapId, 71.5);
    // The event is only queued until a block is processed, so without this render the saved state
    // would still hold the preset's pitch.
    renderClap(*clap, block, block);
    std::vector<uint8_t> fromClap;
    ASSERT_TRUE(clap->saveState(fromClap));

    auto vst3 = makeProcessor(testRate, block, kSample32);
    ASSERT_NE(vst3, nullptr);
    ASSERT_EQ(vst3->setState(componentBytes(sound)), Steinberg::kResultOk);
    std::vector<uint8_t> fromVst3;
    ASSERT_EQ(vst3->getState(fromVst3), Steinberg::kResultOk);
    EXPECT_EQ(fromClap, fromVst3);
    // 12 header bytes and 51 values of 8 bytes each: 12 + 408 = 420.
    EXPECT_EQ(fromClap.size(), 420u);
}

TEST(ClapState, ASavedStateReopensWithTheSameSoundAndTheEditorsState) {
    auto first = makeClap();
    ASSERT_NE(first, nullptr);
    // The editor remembers a user preset: its controller state follows the sound.
    MemoryWriter controller;
    ASSERT_TRUE(writeControllerState(controller, UserPreset{"My Kick", presets()[11].values}));
    const std::vector<uint8_t> withController =
        joined(componentBytes(presets()[11].values), controller.bytes);
    // Read back in small pieces, as some hosts hand a stream out.
    ASSERT_TRUE(first->loadState(withController, 7));
    std::vector<uint8_t> saved;
    ASSERT_TRUE(first->saveState(saved));
    // The whole stream must come back, including the controller part, which has no effect on the
    // sound.
    EXPECT_EQ(saved, withController);

    auto second = makeClap();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->loadState(saved));
    const std::vector<double> a = kick(*first);
    EXPECT_GT(peakOf(a), 0.05);
    // Both instances play their first kick here, so they start from the same position and the
    // samples can be compared directly.
    EXPECT_EQ(firstDifference(a, kick(*second)), -1);
    EXPECT_TRUE(first->host().violations().empty());
    EXPECT_GE(first->host().rescans(), 1);  // the host hears of the new values

    // A controller state that remembers nothing leaves the sound's bytes alone.
    ASSERT_TRUE(second->loadState(joined(componentBytes(presets()[11].values), emptyController)));
    ASSERT_TRUE(second->saveState(saved));
    // An empty controller state is accepted but not written back, so the saved bytes end after the
    // values.
    EXPECT_EQ(saved, componentBytes(presets()[11].values));
}

TEST(ClapState, ALoadWhileActiveStopsTheSoundAndPlaysTheNewOneFromTheNextBlock) {
    auto plugin = makeClap();
    ASSERT_NE(plugin, nullptr);
    // This kick gives the engine notes and tails to carry over, so a load that failed to clear
    // them would be heard in the next render.
    kick(*plugin);
    ASSERT_TRUE(plugin->loadState(componentBytes(presets()[2].values)));
    const std::vector<double> after = kick(*plugin);

    auto fresh = makeClap();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->loadState(componentBytes(presets()[2].values)));
    renderClap(*fresh, half, block);  // the same position, in silence
    EXPECT_EQ(firstDifference(after, kick(*fresh)), -1);
}

TEST(ClapState, DamagedTruncatedAndForeignStatesAreRefusedAndTheSoundKept) {
    const std::vector<uint8_t> good = componentBytes(presets()[5].values);
    // Each damaged case starts from a copy of the good state, so the one change made to it is the
    // only reason for a refusal.
    auto damaged = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The offsets follow the header: byte 0 is in the tag, byte 4 the version and byte 8 the
    // count, where 52 is one more than the 51 values stored. The controller cases start with a
    // valid sound, so they show that a bad second part refuses the whole state and not just
    // itself.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"eleven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
        {"a value cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a foreign tag", damaged([](auto& b) { b[0] = 'X'; })},
        {"version 2", damaged([](auto& b) { b[4] = 2; })},
        {"52 values", damaged([](auto& b) { b[8] = 52; })},
        {"a NaN", damaged([](auto& b) { putDouble(b, 12 + 8 * 3, NAN); })},
        {"an infinity", damaged([](auto& b) { putDouble(b, 12 + 8 * 9, INFINITY); })},
        {"bytes after the values", joined(good, {1, 2, 3})},
        {"a controller state cut short",
         joined(good, std::vector<uint8_t>(emptyController.begin(), emptyController.end() - 1))},
        {"a controller state with a foreign tag",
         joined(good, {'X', 'B', 'R', 'T', 1, 0, 0, 0, 0, 0, 0, 0})},
        {"a controller state claiming more bytes than follow",
         joined(good, {'C', 'B', 'R', 'T', 1, 0, 0, 0, 9, 0, 0, 0, 1})},
        {"a controller state whose preset is no preset",
         joined(good, {'C', 'B', 'R', 'T', 1, 0, 0, 0, 2, 0, 0, 0, 1, 2})},
        {"more than any state holds", std::vector<uint8_t>(200000, 0)},
        {"a user preset file", {'T', 'R', 'B', 'P', 1, 0, 0, 0}},
    };
    // One undisturbed instance supplies the expected kick for all the cases, each of which plays
    // its own at the same position.
    auto reference = makeClap();
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(reference->loadState(good));
    const std::vector<double> expected = kick(*reference);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plugin = makeClap();
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->loadState(good));
        // The good state is loaded first and differs from the defaults, so a refusal that reset
        // the sound or applied part of the bytes would be noticed below.
        EXPECT_FALSE(plugin->loadState(c.bytes));
        EXPECT_EQ(firstDifference(kick(*plugin), expected), -1);
        std::vector<uint8_t> saved;
        ASSERT_TRUE(plugin->saveState(saved));
        EXPECT_EQ(saved, good);
    }
}

TEST(ClapState, ShortAndClampedStatesLoadAsTheOtherBuildsLoadThem) {
    // Twelve bytes with no values: the default sound; values beyond 0..1 clamped.
    std::vector<uint8_t> header = componentBytes(defaultSound());
    header.resize(12);
    // The count is stored low byte first and 51 fits into that byte, so clearing byte 8 makes the
    // count 0, which matches the absence of values.
    header[8] = 0;
    std::vector<uint8_t> clamped = componentBytes(defaultSound());
    putDouble(clamped, 12 + 8 * 3, -0.25);
    putDouble(clamped, 12 + 8 * pitchBendIndex, 1.0);  // a bend is never restored

    auto plugin = makeClap();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->loadState(header));
    std::vector<uint8_t> saved;
    ASSERT_TRUE(plugin->saveState(saved));
    EXPECT_EQ(saved, componentBytes(defaultSound()));

    ASSERT_TRUE(plugin->loadState(clamped));
    ASSERT_TRUE(plugin->saveState(saved));
    SoundValues expected = defaultSound();
    // Value 3 was stored as -0.25 and is raised to 0. The pitch bend is not changed here because
    // the 1.0 stored for it must be ignored, leaving its default in the saved bytes.
    expected[3] = 0.0;
    EXPECT_EQ(saved, componentBytes(expected));
}

}  // namespace
}  // namespace tarrabel::test
