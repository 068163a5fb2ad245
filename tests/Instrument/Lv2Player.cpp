// The scenarios through the built LV2 bundle in lilv: MIDI and the editor's audition on
// the event input at their frames, the transport as time positions, automation as control
// ports set between runs.
#include <gtest/gtest.h>

#include "FormatScenarios.h"
#include "Lv2Host.h"

namespace tarrabel::test {

std::vector<float> playLv2(const Scenario& scenario) {
    Lv2Plugin lv2(scenario.rate);
    if (!lv2.valid()) {
        ADD_FAILURE() << "no LV2 instance at " << scenario.rate << " Hz";
        return {};
    }
    if (scenario.preset >= 0 && !lv2.loadPreset(scenario.preset)) {
        ADD_FAILURE() << "lilv did not load factory preset " << scenario.preset;
        return {};
    }
    std::vector<float> out;
    auto action = scenario.actions.begin();
    std::uint32_t start = 0;
    for (std::uint32_t n : scenario.blockLengths()) {
        for (; action != scenario.actions.end() && action->frame < start + n; ++action) {
            const std::uint32_t at = action->frame - start;
            const auto number = static_cast<std::uint8_t>(action->number);
            const auto amount = static_cast<std::uint8_t>(action->amount);
            switch (action->kind) {
                case Action::Kind::note:
                    lv2.addMidi(at, 0x90, number, amount);
                    break;
                case Action::Kind::bend:
                    lv2.addMidi(at, 0xE0, static_cast<std::uint8_t>(action->amount & 0x7F),
                                static_cast<std::uint8_t>(action->amount >> 7));
                    break;
                case Action::Kind::audition:
                    lv2.addAudition(at);
                    break;
                case Action::Kind::stopSounds:
                    lv2.addMidi(at, 0xB0, number, amount);
                    break;
                case Action::Kind::transport:
                    lv2.addTransport(at, action->amount != 0);
                    break;
                case Action::Kind::automation: {
                    // The bypass is the port "enabled", inverted; the others carry the plain
                    // value.
                    const auto param = static_cast<unsigned>(action->number);
                    if (param == bypassIndex)
                        lv2.setControl(lv2::controlPortCount - 1, 1.0f - action->plain);
                    else
                        lv2.setControl(param, action->plain);
                    break;
                }
            }
        }
        lv2.run(n, out);
        start += n;
    }
    return out;
}

}  // namespace tarrabel::test
