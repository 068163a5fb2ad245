// Tarrabel.clap as hosts see it, loaded through its entry and factory by the project's
// host: the descriptor, ports and parameters, texts, state (the VST 3 bytes, damaged states
// refused with the sound kept), flush outside processing, and the format's thread rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ClapFixture.h"
#include "Core/FactoryPresets.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/latency.h"
#include "clap/ext/note-ports.h"
#include "clap/ext/state.h"

namespace tarrabel::test {
namespace {

// These tests check what a host learns before it plays anything, and then activation. The module
// is loaded once through its factory, whose descriptor and refusals are checked first, and
// instances made from it are asked for their port and latency extensions. The activation tests
// create and activate instances at different rates, then compare rendered samples to show that a
// sound outlives a change of rate.
constexpr uint32_t block = 512;

// CLAP hands over the features as an array of C strings ended by a null pointer, so the loop stops
// there. A null array gives an empty list.
std::vector<std::string> featuresOf(const clap_plugin_descriptor_t& d) {
    std::vector<std::string> list;
    for (const char* const* f = d.features; f != nullptr && *f != nullptr; ++f) list.push_back(*f);
    return list;
}

TEST(ClapFactory, ListsOnePlugInThatItMakesOnlyUnderItsOwnId) {
    std::shared_ptr<ClapModule> module = loadedClap();
    ASSERT_NE(module, nullptr);
    const clap_plugin_factory_t& factory = module->factory();
    ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
    // With one plug-in the only valid index is 0, so index 1 must give null.
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.hollowfen.tarrabel");
    EXPECT_STREQ(d->name, "Tarrabel");
    EXPECT_STREQ(d->vendor, "Hollowfen");
    EXPECT_STREQ(d->version, "1.0.0");
    EXPECT_EQ(featuresOf(*d),
              (std::vector<std::string>{"instrument", "drum", "synthesizer", "stereo"}));
    // A host may ask for factories the plug-in does not offer, and null is the answer it expects.
    EXPECT_EQ(module->entry().get_factory("clap.no-such-factory"), nullptr);

    ClapHost host;
    // Creation is refused for an id that is not the plug-in's own, for a null id and for a null
    // host. The valid descriptor id in the last call ensures that the missing host alone is the
    // reason.
    EXPECT_EQ(factory.create_plugin(&factory, host.clapHost(), "com.hollowfen.other"), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, host.clapHost(), nullptr), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, nullptr, d->id), nullptr);
}

TEST(ClapPorts, OneNoteInputPreferringMidiAndOneStereoOutput) {
    std::string error;
    auto plugin = ClapInstance::create(loadedClap(), error);
    ASSERT_NE(plugin, nullptr) << error;
    const auto* notes = plugin->extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    // The boolean asks for input ports when true and output ports when false, so the plug-in takes
    // notes but sends none.
    ASSERT_EQ(notes->count(&plugin->plugin(), true), 1u);
    EXPECT_EQ(notes->count(&plugin->plugin(), false), 0u);
    clap_note_port_info_t note{};
    ASSERT_TRUE(notes->get(&plugin->plugin(), 0, true, &note));
    EXPECT_EQ(note.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ(note.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_FALSE(notes->get(&plugin->plugin(), 1, true, &note));

    const auto* audio = plugin->extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->count(&plugin->plugin(), true), 0u);
    ASSERT_EQ(audio->count(&plugin->plugin(), false), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE(audio->get(&plugin->plugin(), 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);
    // There are no audio inputs, so even index 0 is out of range when the input side is asked for.
    EXPECT_FALSE(audio->get(&plugin->plugin(), 0, true, &port));

    const auto* latency = plugin->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->get(&plugin->plugin()), 0u);
    EXPECT_TRUE(plugin->host().violations().empty());
}

TEST(ClapActivation, TakesTheRatesTheOtherBuildsTake) {
    struct Case {
        double rate;
        bool accepted;
    };
    // Both limits are inclusive: 8000 and 384000 pass, while one hertz beyond either fails. NaN
    // has its own row because each ordered comparison with it is false, so a check that only asks
    // whether the rate is too low or too high would let it through.
    const Case cases[] = {{7999.0, false},   {8000.0, true}, {384000.0, true},
                          {384001.0, false}, {NAN, false},   {44100.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        std::string error;
        // Each rate gets a new instance, so no result depends on an earlier activation.
        auto plugin = ClapInstance::create(loadedClap(), error);
        ASSERT_NE(plugin, nullptr) << error;
        EXPECT_EQ(plugin->activate(c.rate, block, false, error), c.accepted);
    }
}

TEST(ClapActivation, ReactivatingAtAnotherRateKeepsTheSoundAndPlaysAtTheNewRate) {
    auto plugin = makeClap(48000.0, block);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->loadState(componentBytes(presets()[3].values)));
    // CLAP allows the sample rate to change only while the plug-in is inactive, hence the
    // deactivate before the second activate. The state is not loaded again, so the sound must come
    // from what the instance kept.
    plugin->deactivate();
    std::string error;
    ASSERT_TRUE(plugin->activate(96000.0, block, false, error)) << error;
    // The note is placed at the instance's own position, so it falls at the start of the next
    // block whatever has been rendered before.
    plugin->addNoteOn(plugin->position(), 36, 1.0);
    const std::vector<double> at96 = renderClap(*plugin, 96000, block);

    auto fresh = makeClap(96000.0, block);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->loadState(componentBytes(presets()[3].values)));
    fresh->addNoteOn(0, 36, 1.0);
    // The fresh instance has only ever run at 96000, so any coefficient or length left over from
    // 48000 in the first one would show up as a differing sample.
    EXPECT_EQ(firstDifference(at96, renderClap(*fresh, 96000, block)), -1);
}

}  // namespace
}  // namespace tarrabel::test
