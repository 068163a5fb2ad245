// When a parameter's change is heard, and which parameters hosts list: facts the engine,
// the format wrappers and the manual share. Constant and pure: safe on every thread.
#pragma once

#include "Core/Parameters.h"

namespace tarrabel {

enum class TakesEffect {
    live,     // heard at once, also during a sounding hit
    nextHit,  // latched by a layer when it is fired: heard from the next hit on
    command,  // not a setting: an action taken when the value changes
};

constexpr TakesEffect takesEffect(unsigned index) {
    if (index < 2 * layerParamCount) {
        const unsigned offset = index % layerParamCount;
        return offset == enabledOffset || offset == levelOffset ? TakesEffect::live
                                                                : TakesEffect::nextHit;
    }
    switch (index) {
        case velocitySensitivityIndex:
        case midiTuningIndex:
        case pitchBendIndex:
            return TakesEffect::nextHit;
        case auditionTriggerIndex:
        case allSoundsOffIndex:
            return TakesEffect::command;
        default:
            return TakesEffect::live;
    }
}

// Pitch bend and all-sounds-off arrive as MIDI, the audition from the editor: hosts neither
// list nor automate them.
constexpr bool hiddenFromHosts(unsigned index) {
    return index == pitchBendIndex || index == auditionTriggerIndex || index == allSoundsOffIndex;
}

}  // namespace tarrabel
