// The processor's component state through the host: what getState writes after
// automation, restoring byte for byte, the restore's effect at the next block, and
// refused states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "ModuleFixture.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Both sides of a comparison render this many samples, because the vectors can match only if they
// have the same size.
constexpr std::size_t length = 4800;

// Values follow a 12-byte header as 8-byte doubles, so index 5 is read at 12 + 40 = 52. These
// offsets are not multiples of 8, hence the memcpy instead of a cast pointer. Nothing checks the
// range here: callers first establish that the state is complete.
double valueAt(const std::vector<std::uint8_t>& state, unsigned index) {
    double value = 0.0;
    std::memcpy(&value, state.data() + 12 + 8 * index, sizeof value);
    return value;
}

// A failed getState is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value. The caller goes on with whatever bytes it got.
std::vector<std::uint8_t> stateOf(PluginInstance& plugin) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(plugin.getState(bytes), kResultOk);
    return bytes;
}

// A sound that differs from the default in a few places, "Bypass" off.
std::vector<std::uint8_t> customState() {
    // Without a processor the result is empty. Callers notice through the expected size of 420 or
    // because setState refuses an empty state.
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    if (!plugin) return {};
    plugin->addParameterPoint(0, layerParam(kickA, pitchOffset), 0.8);
    plugin->addParameterPoint(0, layerParam(kickB, decayOffset), 0.1);
    plugin->addParameterPoint(0, rumbleMixIndex, 0.6);
    plugin->addParameterPoint(0, outputIndex, 0.9);
    // The queued points have to pass through a block before the state is read, otherwise it could
    // still hold the defaults.
    renderMono(*plugin, 64);
    return stateOf(*plugin);
}

TEST(ProcessorState, WritesTheLatestAutomatedValues) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    const std::vector<std::uint8_t> initial = stateOf(*plugin);
    // 12 header bytes and 51 doubles: 12 + 51 * 8 = 420.
    ASSERT_EQ(initial.size(), 420u);
    // Four tag bytes, then two 32-bit numbers with the low byte first: 1, and 51 for the number of
    // values that follow.
    const std::uint8_t header[12] = {0x53, 0x42, 0x52, 0x54, 1, 0, 0, 0, 51, 0, 0, 0};
    EXPECT_EQ(std::memcmp(initial.data(), header, sizeof header), 0);
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) EXPECT_EQ(valueAt(initial, i), defaults[i]) << i;

    // Two points for one parameter in the same block: the state must hold 0.75 from offset 20, not
    // the earlier 0.25.
    plugin->addParameterPoint(10, 5, 0.25);
    plugin->addParameterPoint(20, 5, 0.75);
    plugin->addParameterPoint(30, pitchBendIndex, 1.0);
    // 2.0 lies outside the 0 to 1 range and reaches the state as 1.0.
    plugin->addParameterPoint(40, bypassIndex, 2.0);  // made safe first
    renderMono(*plugin, 64);
    const std::vector<std::uint8_t> after = stateOf(*plugin);
    EXPECT_EQ(valueAt(after, 5), 0.75);
    EXPECT_EQ(valueAt(after, pitchBendIndex), 1.0) << "written as played; restoring drops it";
    EXPECT_EQ(valueAt(after, bypassIndex), 1.0);
}

// The saved sound leaves pitch bend alone. A bent value would not survive the restore and the
// bytes would differ.
TEST(ProcessorState, RestoresByteForByte) {
    const std::vector<std::uint8_t> saved = customState();
    ASSERT_EQ(saved.size(), 420u);
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->setState(saved), kResultOk);
    // Read once before any block and once after, so the restored values must be visible at once
    // and must not be altered by processing.
    EXPECT_EQ(stateOf(*plugin), saved);
    renderMono(*plugin, 64);
    EXPECT_EQ(stateOf(*plugin), saved);
}

TEST(ProcessorState, NextBlockStartsFromSilenceWithTheRestoredSound) {
    const std::vector<std::uint8_t> saved = customState();
    // A fresh instance that starts from the state.
    std::unique_ptr<PluginInstance> fresh = makeProcessor();
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->setState(saved), kResultOk);
    fresh->addNoteOn(0, 36, 1.0f);
    const std::vector<double> expected = renderMono(*fresh, length);

    // One that is ringing with the default sound when the state arrives.
    std::unique_ptr<PluginInstance> ringing = makeProcessor();
    ASSERT_TRUE(ringing);
    ringing->addNoteOn(0, 36, 1.0f);
    // Proves that the note is really sounding, without which the silence expected after the
    // restore would show nothing.
    ASSERT_GT(peak(renderMono(*ringing, 1000), 0, 1000), 0.05);
    ASSERT_EQ(ringing->setState(saved), kResultOk);
    EXPECT_EQ(peak(renderMono(*ringing, 1000), 0, 1000), 0.0) << "all sound stops";
    // This instance has already rendered twice, so the note goes to its current position instead
    // of 0 to fall at the start of the next render, as it does in the fresh instance.
    ringing->addNoteOn(ringing->position(), 36, 1.0f);
    EXPECT_LT(maxDifference(renderMono(*ringing, length), expected), 1e-9);
}

TEST(ProcessorState, BeforeSetupAndSeveralInARowTheLastWins) {
    const std::vector<std::uint8_t> last = customState();
    std::unique_ptr<PluginInstance> reference = makeProcessor();
    ASSERT_TRUE(reference);
    // Also guards the memcpy further down: an empty state from customState is refused, so the test
    // ends here.
    ASSERT_EQ(reference->setState(last), kResultOk);
    reference->addNoteOn(0, 36, 1.0f);
    const std::vector<double> expected = renderMono(*reference, length);

    std::string error;
    // Created without setup, unlike the instances from makeProcessor, so the states arrive before
    // sample rate and block size are known.
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(loadedModule(), error);
    ASSERT_TRUE(plugin) << error;
    std::vector<std::uint8_t> bypassed = last;
    const double on = 1.0;
    // Turns "Bypass" on in the first state. If anything of it outlived the later ones, the
    // comparison with the last state would fail.
    std::memcpy(bypassed.data() + 12 + 8 * bypassIndex, &on, sizeof on);
    ASSERT_EQ(plugin->setState(bypassed), kResultOk);
    ASSERT_EQ(plugin->setState(stateOf(*makeProcessor())), kResultOk);
    ASSERT_EQ(plugin->setState(last), kResultOk);
    EXPECT_EQ(stateOf(*plugin), last);
    ASSERT_TRUE(plugin->setup(testRate, 512, kSample64, error)) << error;
    plugin->addNoteOn(0, 36, 1.0f);
    // Exact equality, with no tolerance: both instances get the same state and the same note at
    // position 0.
    EXPECT_EQ(renderMono(*plugin, length), expected);
}

TEST(ProcessorState, RefusedStatesChangeNothing) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    const std::vector<std::uint8_t> before = stateOf(*plugin);
    std::vector<std::uint8_t> badTag = customState();
    badTag[0] = 0x54;
    std::vector<std::uint8_t> short_ = customState();
    short_.resize(300);
    // The sizes 0, 3, 420 and 300 differ, so the size in the trace tells which case failed. The
    // third has full length and fails by its first byte alone.
    const std::vector<std::vector<std::uint8_t>> refused = {{}, {1, 2, 3}, badTag, short_};
    for (const auto& bytes : refused) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(plugin->setState(bytes), kResultFalse);
        EXPECT_EQ(stateOf(*plugin), before);
    }
    plugin->addNoteOn(0, 36, 1.0f);
    EXPECT_GT(peak(renderMono(*plugin, length), 0, length), 0.05)
        << "a refused state stops nothing";

    // Without a stream the two calls answer with different codes, and hosts see these values
    // directly.
    EXPECT_EQ(plugin->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(plugin->component()->getState(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace tarrabel::test
