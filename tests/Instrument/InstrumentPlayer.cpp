// The instrument played directly, as a wrapper plays it: each action at its frame, the
// spans between them rendered, denormals flushed for the block.
#include <gtest/gtest.h>

#include <optional>

#include "Core/FactoryPresets.h"
#include "Dsp/FlushToZero.h"
#include "FormatScenarios.h"
#include "Instrument/Instrument.h"

namespace tarrabel::test {
namespace {

// Notes, bends and stop controllers go in as three-byte MIDI messages, so the instrument's own
// message handling takes part in the reference. Auditions, transport and automation use its direct
// calls.
void apply(Instrument& instrument, const Action& action) {
    auto midi = [&instrument](int status, int data1, int data2) {
        const std::uint8_t message[3] = {static_cast<std::uint8_t>(status),
                                         static_cast<std::uint8_t>(data1),
                                         static_cast<std::uint8_t>(data2)};
        instrument.midi(message, 3);
    };
    switch (action.kind) {
        case Action::Kind::note:
            midi(0x90, action.number, action.amount);
            return;
        case Action::Kind::bend:
            // The low seven bits come first: 12000 is sent as 96 and 93, since 93 * 128 + 96 =
            // 12000.
            midi(0xE0, action.amount & 0x7F, action.amount >> 7);
            return;
        case Action::Kind::audition:
            instrument.audition();
            return;
        case Action::Kind::stopSounds:
            midi(0xB0, action.number, action.amount);
            return;
        case Action::Kind::transport:
            instrument.transport(action.amount != 0);
            return;
        case Action::Kind::automation: {
            const auto param = static_cast<unsigned>(action.number);
            // The scenario gives a plain value but the instrument takes a normalized one, so it is
            // converted here.
            instrument.setParameter(param, normalized(param, action.plain));
            return;
        }
    }
}

template <class Sample>
std::vector<float> play(const Scenario& scenario) {
    Instrument instrument;
    if (!instrument.prepare(scenario.rate)) {
        ADD_FAILURE() << "the instrument refused " << scenario.rate << " Hz";
        return {};
    }
    // The preset is restored last and only reaches the sound engine at the first startBlock. That
    // still comes before an action at frame 0, which therefore plays with the preset.
    instrument.activate();
    instrument.setProcessing(true);
    if (scenario.preset >= 0)
        instrument.restore(presets()[static_cast<std::size_t>(scenario.preset)].values);

    std::vector<Sample> left(scenario.frames), right(scenario.frames);
    // Kept outside the block loop, so each action is applied once and the next block carries on
    // where the last one stopped.
    auto action = scenario.actions.begin();
    std::uint32_t start = 0;
    for (std::uint32_t n : scenario.blockLengths()) {
        const ScopedFlushToZero flushToZero;
        // No transport state is given with the block; transport actions report it through apply
        // instead.
        instrument.startBlock(std::nullopt);
        Sample* l = left.data() + start;
        Sample* r = right.data() + start;
        std::uint32_t done = 0;
        // Renders up to each action before applying it. With a block from 200 to 300 and an action
        // at 250, frames 0 to 50 are rendered, the action is applied, and 50 to 100 follow after
        // the loop. An action on the block's first frame gives an empty span.
        for (; action != scenario.actions.end() && action->frame < start + n; ++action) {
            const std::uint32_t at = action->frame - start;
            instrument.render(l, r, done, at);
            done = at;
            apply(instrument, *action);
        }
        instrument.render(l, r, done, n);
        start += n;
    }
    // The channels are compared in the sample type rendered, before 64-bit samples are rounded to
    // float.
    EXPECT_EQ(left, right);
    return {left.begin(), left.end()};
}

}  // namespace

std::vector<float> playInstrument(const Scenario& scenario) { return play<float>(scenario); }
std::vector<float> playInstrument64(const Scenario& scenario) { return play<double>(scenario); }

}  // namespace tarrabel::test
