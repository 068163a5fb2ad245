// Every format's wrapper against the instrument played directly: the same scenario gives
// the same samples, bit for bit, so that a fix in one format cannot miss another.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Core/Parameters.h"
#include "FormatScenarios.h"

namespace tarrabel::test {
namespace {

// Index of the first sample where the two differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

TEST(FormatScenarios, AskOnlyWhatEveryFormatCanDeliver) {
    for (const Scenario& scenario : formatScenarios()) {
        SCOPED_TRACE(scenario.name);
        std::uint32_t previous = 0;
        std::optional<std::uint32_t> lastEvent;
        for (const Action& action : scenario.actions) {
            EXPECT_LT(action.frame, scenario.frames);
            EXPECT_GE(action.frame, previous) << "out of order";
            previous = action.frame;
            const bool betweenBlocks =
                action.kind == Action::Kind::transport || action.kind == Action::Kind::automation;
            // At one frame VST 3 applies the process context, then points, then events, while
            // LV2 keeps the host's order: one event a frame, after what changes between blocks.
            EXPECT_NE(lastEvent, std::optional<std::uint32_t>(action.frame))
                << "two events, or an event before a change, at " << action.frame;
            if (!betweenBlocks) lastEvent = action.frame;
            // Ports and the VST 3 process context change only between blocks.
            if (betweenBlocks) {
                EXPECT_TRUE(scenario.startsBlock(action.frame)) << action.frame;
            }
            if (action.kind == Action::Kind::automation) {
                EXPECT_TRUE(action.number < static_cast<int>(soundParamCount) ||
                            action.number == static_cast<int>(bypassIndex));
            }
        }
    }
}

TEST(FormatScenarios, EveryFormatPlaysEveryScenarioAsTheInstrument) {
    const std::vector<FormatPlayer>& players = formatPlayers();
    for (const Scenario& scenario : formatScenarios()) {
        SCOPED_TRACE(scenario.name);
        const std::vector<float> reference = players.front().play(scenario);
        ASSERT_EQ(reference.size(), scenario.frames);
        float peak = 0.0f;
        for (float s : reference) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f);
        for (std::size_t k = 1; k < players.size(); ++k) {
            SCOPED_TRACE(players[k].name);
            EXPECT_EQ(firstDifference(players[k].play(scenario), reference), -1);
        }
    }
}

}  // namespace
}  // namespace tarrabel::test
