// The CLAP plug-in's main-thread calls while its audio thread processes, as hosts make them:
// states saved and loaded, the editor's edits, and values read, with no saved state broken,
// no load lost, and nothing racing (the linux-tsan preset runs this).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "Clap/ClapFactory.h"
#include "ClapFixture.h"
#include "Core/ComponentState.h"
#include "clap/entry.h"

namespace tarrabel::test {
namespace {

constexpr uint32_t block = 64;
constexpr unsigned automated = layerParam(kickA, pitchOffset);  // moved by the audio thread

const clap_plugin_entry_t linkedEntry{CLAP_VERSION_INIT, [](const char*) { return true; }, [] {},
                                      [](const char* id) -> const void* {
                                          return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0
                                                     ? clap::pluginFactory(nullptr)
                                                     : nullptr;
                                      }};

TEST(ClapConcurrency, StatesAndEditsOnTheMainThreadDuringProcessingLoseNothing) {
    std::string error;
    std::shared_ptr<ClapModule> module = ClapModule::linked(linkedEntry, error);
    auto plugin = ClapInstance::create(module, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(plugin->activate(clapRate, block, false, error)) << error;
    auto& self = *static_cast<clap::Plugin*>(plugin->plugin().plugin_data);

    // Eight sounds that differ everywhere but in the automated and transient parameters.
    std::vector<SoundValues> sounds;
    for (int k = 0; k < 8; ++k) {
        SoundValues sound = defaultSound();
        for (unsigned i = 0; i < soundParamCount; ++i)
            if (i != automated) sound[i] = std::fmod(0.123 * (k + 1) + 0.071 * i, 1.0);
        sounds.push_back(sound);
    }
    constexpr int blocks = 20000;
    for (int b = 0; b < blocks; ++b) {
        plugin->addParamValue(int64_t{b} * block + 7, specs[automated].clapId,
                              b % 2 == 0 ? 40.0 : 120.0);
        if (b % 50 == 0) plugin->addNoteOn(int64_t{b} * block, 36, 1.0);
    }

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread audio([&] {
        for (int b = 0; b < blocks; ++b)
            if (plugin->processBlock(block) != CLAP_PROCESS_CONTINUE) ++failures;
        done = true;
    });
    int loads = 0;
    int brokenSaves = 0;
    std::vector<uint8_t> saved;
    while (!done) {
        const SoundValues& sound = sounds[static_cast<std::size_t>(loads % 8)];
        if (!plugin->loadState(componentStateBytes(sound))) ++brokenSaves;
        ++loads;
        self.edit({clap::EditorEdit::change, outputIndex, 0.5});
        SoundValues read{};
        if (!plugin->saveState(saved) || !readComponentState(saved.data(), saved.size(), read))
            ++brokenSaves;
        double value = 0.0;
        if (!plugin->paramValue(specs[automated].clapId, value) || !std::isfinite(value))
            ++brokenSaves;
    }
    audio.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(brokenSaves, 0);
    EXPECT_GT(loads, 0);

    // The last load is the sound, whatever the audio thread did meanwhile (the editor's last
    // edit taken in first).
    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    ASSERT_TRUE(plugin->loadState(componentStateBytes(sounds[3])));
    ASSERT_EQ(plugin->processBlock(block), CLAP_PROCESS_CONTINUE);
    ASSERT_TRUE(plugin->saveState(saved));
    EXPECT_EQ(saved, componentStateBytes(sounds[3]));
    EXPECT_TRUE(plugin->host().violations().empty());
}

}  // namespace
}  // namespace tarrabel::test
