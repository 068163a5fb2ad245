/*
 * Builds the list of players once, on the first call, with the directly played instrument in front
 * because the scenario test takes that entry as its reference.
 */
#include "FormatScenarios.h"

namespace tarrabel::test {

const std::vector<FormatPlayer>& formatPlayers() {
    static const std::vector<FormatPlayer> players {
        {"instrument", playInstrument}, {"instrument, 64-bit outputs", playInstrument64},
            {"VST 3", playVst3}, {"VST 3, 64-bit outputs", playVst3Wide}, {"CLAP", playClap},
            {"CLAP, MIDI notes, 64-bit outputs", playClapMidiWide},
#if TARRABEL_HAS_LV2
            {"LV2", playLv2},
#endif
    };
    return players;
}

}  // namespace tarrabel::test
