// The scenarios through the CLAP plug-in in the project's host: notes as CLAP note events or
// as MIDI (both dialects the note port takes), bends and all-sounds-off as MIDI, the
// transport with each block, automation as plain parameter values at the frame. The editor's
// TRIGGER reaches a CLAP plug-in between blocks, so the host ends a block where one falls and
// the click comes before the next; the plug-in is linked into the test so that its editor's
// queue can be reached.
#include <gtest/gtest.h>

#include <cstring>

#include "Clap/ClapFactory.h"
#include "ClapInstance.h"
#include "Core/ComponentState.h"
#include "Core/FactoryPresets.h"
#include "FormatScenarios.h"
#include "clap/entry.h"

namespace tarrabel::test {
namespace {

// Stands in for the entry point a host would look up in a plug-in's binary. Starting and stopping
// do nothing, and an id other than the plug-in factory's gets a null pointer, as CLAP expects for
// an unsupported factory.
const clap_plugin_entry_t linkedEntry{CLAP_VERSION_INIT, [](const char*) { return true; }, [] {},
                                      [](const char* id) -> const void* {
                                          return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0
                                                     ? clap::pluginFactory(nullptr)
                                                     : nullptr;
                                      }};

// Queues all notes, bends, controllers and parameter values at their frames first, then renders
// block by block. Transport changes and auditions are not queued but applied during rendering.
// With midiNotes the note-ons travel as MIDI messages; wide is handed to the activation.
std::vector<float> play(const Scenario& scenario, bool midiNotes, bool wide) {
    std::string error;
    // Being static, the module is opened by the first call and shared by the later ones, while
    // each call creates a plug-in instance of its own.
    static std::shared_ptr<ClapModule> module = ClapModule::linked(linkedEntry, error);
    auto plugin = ClapInstance::create(module, error);
    std::uint32_t longest = 1;
    // Activation needs the largest block that will come: lengths of 1, 37, 512, 4096, 200 and 3
    // give 4096.
    for (std::uint32_t n : scenario.blocks) longest = std::max(longest, n);
    if (plugin == nullptr || !plugin->activate(scenario.rate, longest, wide, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    if (scenario.preset >= 0) {
        const auto row = static_cast<std::size_t>(scenario.preset);
        // The preset goes in as saved state bytes, so the plug-in's own state loading is exercised
        // too. A preset of -1 skips this and leaves the default sound.
        if (!plugin->loadState(componentStateBytes(presets()[row].values))) {
            ADD_FAILURE() << "the state of factory preset " << scenario.preset << " was refused";
            return {};
        }
    }
    std::vector<std::uint32_t> auditions;
    for (const Action& action : scenario.actions) {
        const std::int64_t at = action.frame;
        const auto number = static_cast<std::uint8_t>(action.number);
        switch (action.kind) {
            case Action::Kind::note:
                // For a CLAP note the velocity is divided in float and only then widened. Dividing
                // in double could give a value that differs in its last bits, and the players are
                // compared bit for bit.
                if (midiNotes)
                    plugin->addMidi(at, 0x90, number, static_cast<std::uint8_t>(action.amount));
                else
                    plugin->addNoteOn(
                        at, static_cast<std::int16_t>(action.number),
                        static_cast<double>(static_cast<float>(action.amount) / 127.0f));
                break;
            case Action::Kind::bend:
                // A bend has 14 bits and is sent low seven first: the centre, 8192, becomes 0 and
                // 64, and 16383 becomes 127 and 127.
                plugin->addMidi(at, 0xE0, static_cast<std::uint8_t>(action.amount & 0x7F),
                                static_cast<std::uint8_t>(action.amount >> 7));
                break;
            case Action::Kind::audition:
                // The actions are in frame order, so this list is too, and the loop below can
                // follow it with a single index.
                auditions.push_back(action.frame);
                break;
            case Action::Kind::stopSounds:
                plugin->addMidi(at, 0xB0, number, static_cast<std::uint8_t>(action.amount));
                break;
            case Action::Kind::transport:
                break;  // per block, below
            case Action::Kind::automation:
                // The host addresses a parameter by its CLAP id, so the scenario's index is
                // translated through the parameter table. The value stays plain, not normalized.
                plugin->addParamValue(at, specs[static_cast<unsigned>(action.number)].clapId,
                                      action.plain);
                break;
        }
    }
    auto* self = static_cast<clap::Plugin*>(plugin->plugin().plugin_data);
    std::vector<double> left(scenario.frames), right(scenario.frames);
    std::uint32_t start = 0;
    std::size_t nextAudition = 0;
    for (std::uint32_t n : scenario.blockLengths()) {
        // Only a change exactly on a block's start is matched. One inside a block would be passed
        // over silently, which is why the scenario test insists on block starts.
        for (const Action& action : scenario.actions)
            if (action.kind == Action::Kind::transport && action.frame == start)
                plugin->setPlaying(action.amount != 0);
        // Renders the block in pieces that end where an audition falls. In blocks of 100 with an
        // audition at 250, the block from 200 gives 200 to 250, then the edit, then 250 to 300.
        for (std::uint32_t done = start; done < start + n;) {
            if (nextAudition < auditions.size() && auditions[nextAudition] == done) {
                self->edit({clap::EditorEdit::audition, 0, 0.0});
                ++nextAudition;
            }
            std::uint32_t until = start + n;
            if (nextAudition < auditions.size() && auditions[nextAudition] < until)
                until = auditions[nextAudition];
            if (!plugin->render(until - done, until - done, left.data() + done, right.data() + done,
                                error)) {
                ADD_FAILURE() << error;
                return {};
            }
            done = until;
        }
        start += n;
    }
    // Compared in double, before the rounding to float on return could hide a small difference
    // between the channels.
    EXPECT_EQ(left, right);
    EXPECT_TRUE(plugin->host().violations().empty());
    return {left.begin(), left.end()};
}

}  // namespace

std::vector<float> playClap(const Scenario& scenario) { return play(scenario, false, false); }
std::vector<float> playClapMidiWide(const Scenario& scenario) { return play(scenario, true, true); }

}  // namespace tarrabel::test
