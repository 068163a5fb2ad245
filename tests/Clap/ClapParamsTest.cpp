// The parameters Tarrabel.clap lists: the 47 sound parameters and the bypass under their
// fixed ids with plain ranges, step flags and groups; texts both ways through the same text
// rules as the other builds; values from events in process and from flush.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Clap/ClapExtensions.h"
#include "ClapFixture.h"

namespace tarrabel::test {
namespace {

constexpr uint32_t block = 256;

// Returns an instance that is not yet activated. A failed creation is recorded with its error text
// but does not end the test, so callers must still assert that the pointer is not null before
// using it.
std::unique_ptr<ClapInstance> made() {
    std::string error;
    auto plugin = ClapInstance::create(loadedClap(), error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

TEST(ClapParams, ListTheSoundParametersAndTheBypassUnderTheTablesIds) {
    auto plugin = made();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin_params_t* params = plugin->params();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(&plugin->plugin()), 48u);
    std::set<clap_id> ids;
    for (uint32_t k = 0; k < 48; ++k) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(&plugin->plugin(), k, &info));
        // Positions 0 to 46 are the sound parameters and match their ids. Position 47 is the
        // bypass, whose id comes from bypassIndex, so a list position must not be used as an id
        // there.
        const unsigned index = k < soundParamCount ? k : bypassIndex;
        SCOPED_TRACE(paramTitle(index));
        EXPECT_EQ(info.id, index);  // the VST 3 ids, fixed in the table for good
        EXPECT_EQ(info.id, specs[index].clapId);
        EXPECT_EQ(std::string(info.name), paramTitle(index));
        EXPECT_EQ(info.min_value, specs[index].min);
        EXPECT_EQ(info.max_value, specs[index].max);
        EXPECT_EQ(info.default_value, specs[index].defaultValue);
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, specs[index].stepCount > 0);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, index == bypassIndex);
        EXPECT_FALSE(info.flags & CLAP_PARAM_IS_HIDDEN);
        // A set drops duplicates, so the size check after the loop fails if two positions report
        // the same id.
        ids.insert(info.id);
    }
    EXPECT_EQ(ids.size(), 48u);
    // The list is zero-based, so 48 is the first position past its end and must be refused.
    clap_param_info_t none{};
    EXPECT_FALSE(params->get_info(&plugin->plugin(), 48, &none));
}

TEST(ClapParams, NamedStepsAreEnumerationsAndGroupsAreModules) {
    auto plugin = made();
    ASSERT_NE(plugin, nullptr);
    struct Row {
        uint32_t k;
        bool enumeration;
        const char* module;
    };
    // The rows are list positions, not ids, which is why the bypass appears as 47 here. An empty
    // module string means that the parameter sits in no group.
    const Row rows[] = {
        {layerParam(kickA, enabledOffset), true, "Kick A"},
        {layerParam(kickB, waveformOffset), true, "Kick B"},
        {layerParam(kickB, polarityOffset), true, "Kick B"},
        {layerParam(kickA, levelOffset), false, "Kick A"},
        {bitDepthIndex, false, "Drive and crusher"},
        {rumbleMixIndex, false, "Rumble"},
        {midiTuningIndex, true, ""},
        {47, false, ""},  // the bypass, after the 47 sound parameters
    };
    for (const Row& row : rows) {
        clap_param_info_t info{};
        ASSERT_TRUE(plugin->params()->get_info(&plugin->plugin(), row.k, &info));
        SCOPED_TRACE(info.name);
        EXPECT_EQ((info.flags & clap::paramIsEnum) != 0, row.enumeration);
        EXPECT_STREQ(info.module, row.module);
    }
}

TEST(ClapParams, TextsBothWaysFollowTheTextRulesOfTheOtherBuilds) {
    auto plugin = made();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin_params_t* params = plugin->params();
    struct ToText {
        unsigned index;
        double value;
        const char* text;
    };
    // The unit is chosen before the number is rounded: 999.9 is below 1000, so it stays in Hz and
    // rounds up to "1000 Hz", while 1000.0 itself moves to "1.00 kHz". The last row shows that a
    // value outside the range is clamped and then written, not refused.
    const ToText toText[] = {
        {layerParam(kickA, clickToneOffset), 1000.0, "1.00 kHz"},
        {layerParam(kickA, clickToneOffset), 999.9, "1000 Hz"},
        {layerParam(kickB, waveformOffset), 2.0, "SQUARE"},
        {layerParam(kickA, enabledOffset), 0.0, "OFF"},
        {bitDepthIndex, 11.0, "11 bit"},
        {outputIndex, -4.0, "-4.0 dB"},
        {rumbleDecayIndex, 0.7, "0.7 s"},
        {midiTuningIndex, 1.0, "KEY TRACK"},
        {bypassIndex, 1.0, "1 "},
        {layerParam(kickA, levelOffset), -100.0, "-60.0 dB"},  // clamped to the range
    };
    for (const ToText& c : toText) {
        SCOPED_TRACE(c.text);
        // The buffer starts with other text, so a call that reports success without writing
        // anything still fails the comparison.
        char text[CLAP_NAME_SIZE] = "x";
        ASSERT_TRUE(params->value_to_text(&plugin->plugin(), c.index, c.value, text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    // "-4.0 dB" takes seven characters and a terminator, so four bytes cannot hold it. The call
    // has to report failure instead of handing back a shortened text.
    char small[4] = "x";
    EXPECT_FALSE(params->value_to_text(&plugin->plugin(), outputIndex, -4.0, small, sizeof small));
    char any[16];
    // The pitch bend has an index in the table but is not listed to CLAP hosts, so it is refused
    // in the same way as the unknown id 9999.
    EXPECT_FALSE(params->value_to_text(&plugin->plugin(), pitchBendIndex, 0.0, any, sizeof any));
    EXPECT_FALSE(params->value_to_text(&plugin->plugin(), 9999, 0.0, any, sizeof any));

    struct ToValue {
        unsigned index;
        const char* text;
        bool accepted;
        double value;
    };
    // Units and step names are matched by spelling: "kHz" and "khz" both scale by 1000, while "6.5
    // KHZ" is accepted but yields 500, not 6500. Likewise "ON" is a step name and "on" is not.
    // Numbers out of range are clamped, as -100 becomes -60, but an infinity is refused.
    const ToValue toValue[] = {
        {layerParam(kickA, clickToneOffset), "6.50 kHz", true, 6500.0},
        {layerParam(kickA, clickToneOffset), "6.5khz", true, 6500.0},
        {layerParam(kickA, clickToneOffset), "6.5 KHZ", true, 500.0},
        {layerParam(kickA, enabledOffset), "ON", true, 1.0},
        {layerParam(kickA, enabledOffset), "on", false, 0.0},
        {bitDepthIndex, "12 bit", true, 12.0},
        {layerParam(kickA, waveformOffset), "SAW", true, 3.0},
        {layerParam(kickA, levelOffset), "-100", true, -60.0},
        {layerParam(kickA, levelOffset), "inf", false, 0.0},
        {layerParam(kickA, levelOffset), "loud", false, 0.0},
        {allSoundsOffIndex, "1", false, 0.0},
    };
    for (const ToValue& c : toValue) {
        SCOPED_TRACE(c.text);
        // No parameter here yields this number, so finding it unchanged after a refusal proves
        // that the call left the host's variable alone.
        double value = -12345.0;
        EXPECT_EQ(params->text_to_value(&plugin->plugin(), c.index, c.text, &value), c.accepted);
        if (c.accepted)
            EXPECT_NEAR(value, c.value, 1e-9 * std::fabs(c.value));
        else
            EXPECT_EQ(value, -12345.0);
    }
    EXPECT_TRUE(plugin->host().violations().empty());
}

TEST(ClapParams, ValuesFromProcessAndFromFlushAreWhatTheHostReadsBack) {
    auto plugin = made();
    ASSERT_NE(plugin, nullptr);
    const unsigned pitch = layerParam(kickB, pitchOffset);
    double value = 0.0;
    // Read before any event is sent, so this is the default value of the pitch in Kick B.
    ASSERT_TRUE(plugin->paramValue(pitch, value));
    EXPECT_DOUBLE_EQ(value, 84.0);

    // Not active: a flush on the main thread.
    plugin->addParamValue(0, pitch, 71.5);
    // The bypass takes the same route as the sound parameters, although it stands outside their
    // range of indices.
    plugin->addParamValue(0, bypassIndex, 1.0);
    plugin->flush();
    ASSERT_TRUE(plugin->paramValue(pitch, value));
    EXPECT_NEAR(value, 71.5, 1e-9);
    ASSERT_TRUE(plugin->paramValue(bypassIndex, value));
    EXPECT_EQ(value, 1.0);

    // Active: values in a block, then a flush between blocks, on the audio side.
    std::string error;
    ASSERT_TRUE(plugin->activate(clapRate, block, false, error)) << error;
    plugin->addParamValue(10, specs[outputIndex].clapId, -12.0);
    // Out-of-range values from the host are clamped, not dropped: 1000 is read back as 16 below.
    plugin->addParamValue(20, specs[bitDepthIndex].clapId, 1000.0);  // beyond the range
    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    // Event times count frames from the start of the stream, not of the block, so the current
    // position is used for an event that belongs to no earlier block.
    plugin->addParamValue(plugin->position(), specs[rumbleMixIndex].clapId, 25.0);
    plugin->flush();
    struct Read {
        unsigned index;
        double value;
    };
    // The pitch of 71.5 was flushed in before activation, so its row also proves that activating
    // does not reset values.
    for (const Read& r : {Read{outputIndex, -12.0}, Read{bitDepthIndex, 16.0},
                          Read{rumbleMixIndex, 25.0}, Read{pitch, 71.5}}) {
        ASSERT_TRUE(plugin->paramValue(r.index, value));
        EXPECT_NEAR(value, r.value, 1e-9) << paramTitle(r.index);
    }
    // The audition trigger has an index in the table but is no host parameter, so reading it fails
    // just as for an id that does not exist.
    EXPECT_FALSE(plugin->paramValue(auditionTriggerIndex, value));
    EXPECT_FALSE(plugin->paramValue(12345, value));
    EXPECT_TRUE(plugin->host().violations().empty());
}

}  // namespace
}  // namespace tarrabel::test
