// The CLAP plug-in linked into the test program, driven through the project's host: process
// allocates nothing whatever it is sent; the editor's edits reach the sound and the host as
// gestures and values, through process or through flush, and its audition plays without
// being a host parameter; the format's thread rules hold, and in debug builds a call on the
// wrong thread stops the program.
#include <gtest/gtest.h>

#include <cstring>

#include "AllocationCounter.h"
#include "Clap/ClapFactory.h"
#include "ClapFixture.h"
#include "Core/FactoryPresets.h"
#include "clap/entry.h"

namespace tarrabel::test {
namespace {

// The plug-in is compiled into the test program here, so the tests can reach its C++ object as
// well as its CLAP interface. Edits enter through the object's edit method, as from the editor,
// and leave in the next process or flush call, which both applies them to the sound and reports
// them to the host as output events. The allocation count and the thread checks rely on the same
// arrangement.
constexpr uint32_t block = 256;

// Stands where a loaded module's entry would be: init succeeds, deinit does nothing, and the
// factory is returned only for CLAP's plug-in factory id, with null for any other.
const clap_plugin_entry_t linkedEntry{CLAP_VERSION_INIT, [](const char*) { return true; }, [] {},
                                      [](const char* id) -> const void* {
                                          return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0
                                                     ? clap::pluginFactory(nullptr)
                                                     : nullptr;
                                      }};

// The module is static, so it is linked on the first call and shared by all later instances, while
// each call creates a new instance. Passing false leaves the instance inactive, for tests in which
// nothing is processed. The result may be null after a recorded failure, so callers assert on it.
std::unique_ptr<ClapInstance> linkedPlugin(bool activate = true) {
    std::string error;
    static std::shared_ptr<ClapModule> module = ClapModule::linked(linkedEntry, error);
    auto plugin = ClapInstance::create(module, error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin && activate) {
        EXPECT_TRUE(plugin->activate(clapRate, block, false, error)) << error;
    }
    return plugin;
}

// CLAP leaves plugin_data to the plug-in, which keeps its own object there. The cast is unchecked
// and holds only for instances made by the linked factory. The reference is valid no longer than
// the instance.
clap::Plugin& pluginOf(ClapInstance& instance) {
    return *static_cast<clap::Plugin*>(instance.plugin().plugin_data);
}

TEST(ClapRealtime, ProcessAllocatesNothingWithNotesValuesStopsAndTheEditorsEdits) {
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->loadState(componentBytes(presets()[4].values)));
    plugin->setPlaying(true);
    // One block runs before counting begins, so the loop measures steady processing after the
    // state load and not the first block.
    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    for (uint32_t run = 0; run < 200; ++run) {
        const int64_t at = plugin->position();
        // The run number stays below the block size of 256, so the note moves one frame further
        // into the block each time. The bend below sits on the last frame, 255, the latest offset
        // a block can hold.
        plugin->addNoteOn(at + run % block, static_cast<int16_t>(run % 128), 0.7);
        plugin->addMidi(at + block - 1, 0xE0, static_cast<uint8_t>(run % 128), 0x40);
        if (run % 7 == 0) plugin->addMidi(at + 3, 0xB0, 123, 0);
        if (run % 13 == 0) plugin->addChoke(at + 5);
        plugin->addParamValue(at + run % 50, run % soundParamCount, static_cast<double>(run % 3));
        if (run % 11 == 0) pluginOf(*plugin).edit({clap::EditorEdit::audition, 0, 0.0});
        if (run % 5 == 0) pluginOf(*plugin).edit({clap::EditorEdit::change, outputIndex, 0.5});
        // The transport is stopped for runs 49, 99, 149 and 199 and plays again in the run after,
        // so both changes are covered while notes are sounding.
        plugin->setPlaying(run % 50 != 49);
        // The scope opens only after the events and edits are queued, because the host's own lists
        // may allocate. What it counts is the block alone.
        const CountingScope scope;
        EXPECT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(scope.count(), 0u) << "block " << run;
        // Collected outside the part that is measured, so the output events do not pile up over
        // the 200 blocks.
        plugin->takeOutputEvents();
    }
}

TEST(ClapEditorEdits, ReachTheHostAsGesturesAndPlainValuesThroughProcess) {
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    clap::Plugin& self = pluginOf(*plugin);
    const unsigned decay = layerParam(kickB, decayOffset);
    ASSERT_TRUE(self.edit({clap::EditorEdit::gestureBegin, decay, 0.0}));
    // An editor's change carries a normalized value, while the host's event further down must
    // carry the plain 250.
    ASSERT_TRUE(self.edit({clap::EditorEdit::change, decay, normalized(decay, 250.0)}));
    ASSERT_TRUE(self.edit({clap::EditorEdit::gestureEnd, decay, 0.0}));
    // Each of the three edits asks the host for a flush, so they get through even if no block is
    // being processed.
    EXPECT_EQ(plugin->host().flushRequests(), 3);
    // The host reads the new value at once, before any block.
    double value = 0.0;
    ASSERT_TRUE(plugin->paramValue(decay, value));
    EXPECT_NEAR(value, 250.0, 1e-9);

    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    const std::vector<ClapOutEvent> events = plugin->takeOutputEvents();
    // The order matters as much as the number: a host ties the value to the gesture only if it
    // arrives between begin and end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_NEAR(events[1].value, 250.0, 1e-9);
    EXPECT_EQ(events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    for (const ClapOutEvent& e : events) EXPECT_EQ(e.paramId, specs[decay].clapId);

    // The sound took it: a kick now equals one with the value set by the host.
    auto byHost = linkedPlugin();
    ASSERT_NE(byHost, nullptr);
    byHost->addParamValue(0, decay, 250.0);
    // This block applies the host's value and also brings the second instance to frame 256, where
    // the first one already stands. Without it the two kicks would start at different positions.
    renderClap(*byHost, block, block);
    plugin->addNoteOn(plugin->position(), 36, 1.0);
    byHost->addNoteOn(byHost->position(), 36, 1.0);
    EXPECT_EQ(firstDifference(renderClap(*plugin, 24000, block), renderClap(*byHost, 24000, block)),
              -1);
    EXPECT_TRUE(plugin->host().violations().empty());
}

TEST(ClapEditorEdits, ReachTheHostThroughFlushWhenNothingIsProcessed) {
    auto plugin = linkedPlugin(false);
    ASSERT_NE(plugin, nullptr);
    // The instance was never activated, so flush is the only way for this edit to reach the host.
    // For the bypass, the normalized 1.0 and the plain 1.0 are the same number.
    ASSERT_TRUE(pluginOf(*plugin).edit({clap::EditorEdit::change, bypassIndex, 1.0}));
    plugin->flush();
    const std::vector<ClapOutEvent> events = plugin->takeOutputEvents();
    // A change sent without a gesture is passed on as it is, with no begin or end added around it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(events[0].paramId, specs[bypassIndex].clapId);
    EXPECT_EQ(events[0].value, 1.0);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(plugin->saveState(saved));
    SoundValues expected = defaultSound();
    expected[bypassIndex] = 1.0;
    EXPECT_EQ(saved, componentBytes(expected));
}

TEST(ClapEditorEdits, TheAuditionPlaysAKickAndIsNoHostParameter) {
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    // Silence before the audition shows that the sound heard afterwards comes from it alone.
    EXPECT_EQ(peakOf(renderClap(*plugin, block, block)), 0.0);
    ASSERT_TRUE(pluginOf(*plugin).edit({clap::EditorEdit::audition, 0, 0.0}));
    const std::vector<double> heard = renderClap(*plugin, 4800, block);
    // The audition must leave no trace in the output events, or a host could record it as
    // automation.
    EXPECT_TRUE(plugin->takeOutputEvents().empty());

    // As a note at the block's start with full velocity.
    auto played = linkedPlugin();
    ASSERT_NE(played, nullptr);
    // Brings this instance to the same frame as the auditioned one before its note is placed.
    renderClap(*played, block, block);
    played->addNoteOn(played->position(), 36, 1.0);
    EXPECT_GT(peakOf(heard), 0.05);
    EXPECT_EQ(firstDifference(heard, renderClap(*played, 4800, block)), -1);
}

TEST(ClapThreadRules, PlugInCallsIntoTheHostKeepToTheirThreads) {
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->loadState(componentBytes(presets()[1].values)));
    pluginOf(*plugin).edit({clap::EditorEdit::change, outputIndex, 0.25});
    // Called directly so that at least one dirty mark is certain, whatever the load and the edit
    // cause by themselves.
    pluginOf(*plugin).markDirty();
    plugin->addNoteOn(0, 36, 1.0);
    renderClap(*plugin, 4 * block, block);
    plugin->flush();
    plugin->deactivate();
    // The host notes each call that reaches it on the wrong thread, so the check comes last, after
    // load, edit, process, flush and deactivate have all had their chance to make one.
    EXPECT_TRUE(plugin->host().violations().empty());
    EXPECT_GE(plugin->host().dirtyMarks(), 1);
}

#ifndef NDEBUG
TEST(ClapThreadRulesDeathTest, AMainThreadCallFromTheAudioThreadStopsADebugBuild) {
    // This style runs the test program afresh for each death check instead of only forking it,
    // which avoids trouble with threads that already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto plugin = linkedPlugin();
    ASSERT_NE(plugin, nullptr);
    const clap_plugin_params_t* params = plugin->params();
    EXPECT_DEATH(
        {
            const ClapHost::AudioCall audio;
            params->count(&plugin->plugin());
        },
        "params.count called outside the main thread");
    // The structure is empty on purpose: process must stop at its thread check before it reads any
    // of it. No AudioCall is alive here, so the call counts as coming from the main thread.
    const clap_process_t process{};
    EXPECT_DEATH(plugin->plugin().process(&plugin->plugin(), &process),
                 "process called outside an audio thread");
}
#endif

}  // namespace
}  // namespace tarrabel::test
