// One table of scenarios that every format must play alike: notes at frames inside blocks,
// bends, auditions, transport stops, all-sounds-off and automation, from a restored preset,
// in blocks of given lengths. Each format has a player that drives its wrapper the way that
// format's hosts do and returns the left channel (checking that the right equals it); the
// test compares every player with the instrument played directly. A new format adds a
// player and a row of `formatPlayers`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarrabel::test {

struct Action {
    enum class Kind {
        note,        // a note-on: `number` pitch, `amount` velocity 1..127
        bend,        // pitch bend on the first channel: `amount` 0..16383 (8192 centre)
        audition,    // the editor's TRIGGER
        stopSounds,  // controller `number` (120 or 123) on the first channel, value `amount`
        transport,   // the transport plays (`amount` 1) or stops (0); at a block's start
        automation,  // parameter `number` (0..46, or 50 bypass) to the plain `plain`; at a
                     // block's start, where every format's hosts can put it
    };
    Kind kind;
    std::uint32_t frame;  // from the scenario's start
    int number = 0;
    int amount = 0;
    float plain = 0.0f;
};

struct Scenario {
    const char* name;
    double rate;
    int preset;  // factory preset row restored first, -1 for the default sound
    std::vector<std::uint32_t> blocks;  // block lengths, repeated until `frames`
    std::uint32_t frames;
    std::vector<Action> actions;  // in the order of their frames

    // The block lengths as played, summing to `frames`.
    std::vector<std::uint32_t> blockLengths() const;
    // Whether `frame` is the start of a block.
    bool startsBlock(std::uint32_t frame) const;
};

const std::vector<Scenario>& formatScenarios();

// A format's player: the scenario's left channel, as floats (64-bit outputs rounded as a
// host rounds them), or empty after reporting a failure.
using Player = std::vector<float> (*)(const Scenario&);
struct FormatPlayer {
    const char* name;
    Player play;
};
// Every format this build has, the instrument itself first.
const std::vector<FormatPlayer>& formatPlayers();

// The players (FormatPlayers.cpp lists them).
std::vector<float> playInstrument(const Scenario& scenario);
std::vector<float> playInstrument64(const Scenario& scenario);
std::vector<float> playVst3(const Scenario& scenario);
std::vector<float> playVst3Wide(const Scenario& scenario);
std::vector<float> playLv2(const Scenario& scenario);
std::vector<float> playClap(const Scenario& scenario);
std::vector<float> playClapMidiWide(const Scenario& scenario);

}  // namespace tarrabel::test
