// The scenarios through the built VST 3 module in the project's host: notes as note-on
// events, bends, auditions and all-sounds-off as points of their parameters at the frame,
// the transport in the process context of each block, automation as points.
#include <gtest/gtest.h>

#include "Core/ComponentState.h"
#include "Core/FactoryPresets.h"
#include "FormatScenarios.h"
#include "ModuleFixture.h"

namespace tarrabel::test {
namespace {

using Steinberg::int32;

std::vector<float> play(const Scenario& scenario, int32 sampleSize) {
    std::uint32_t longest = 1;
    for (std::uint32_t n : scenario.blocks) longest = std::max(longest, n);
    auto vst3 = makeProcessor(scenario.rate, static_cast<int32>(longest), sampleSize);
    if (vst3 == nullptr) return {};
    if (scenario.preset >= 0) {
        const auto row = static_cast<std::size_t>(scenario.preset);
        if (vst3->setState(componentStateBytes(presets()[row].values)) != Steinberg::kResultOk) {
            ADD_FAILURE() << "setState refused factory preset " << scenario.preset;
            return {};
        }
    }
    // The audition trigger fires on every new value above 0, as a host's button sends it.
    double trigger = 0.5;
    for (const Action& action : scenario.actions) {
        const std::int64_t at = action.frame;
        switch (action.kind) {
            case Action::Kind::note:
                vst3->addNoteOn(at, static_cast<Steinberg::int16>(action.number),
                                static_cast<float>(action.amount) / 127.0f);
                break;
            case Action::Kind::bend:
                vst3->addParameterPoint(at, pitchBendIndex, action.amount / 16383.0);
                break;
            case Action::Kind::audition:
                trigger = trigger == 1.0 ? 0.5 : 1.0;
                vst3->addParameterPoint(at, auditionTriggerIndex, trigger);
                break;
            case Action::Kind::stopSounds:
                vst3->addParameterPoint(at, allSoundsOffIndex, action.amount / 127.0);
                break;
            case Action::Kind::transport:
                break;  // per block, below
            case Action::Kind::automation: {
                const auto param = static_cast<unsigned>(action.number);
                vst3->addParameterPoint(at, param, normalized(param, action.plain));
                break;
            }
        }
    }
    std::vector<double> left(scenario.frames), right(scenario.frames);
    std::uint32_t start = 0;
    for (std::uint32_t n : scenario.blockLengths()) {
        for (const Action& action : scenario.actions)
            if (action.kind == Action::Kind::transport && action.frame == start)
                vst3->setPlaying(action.amount != 0);
        std::string error;
        if (!vst3->render(n, n, left.data() + start, right.data() + start, error)) {
            ADD_FAILURE() << error;
            return {};
        }
        start += n;
    }
    EXPECT_EQ(left, right);
    return {left.begin(), left.end()};
}

}  // namespace

std::vector<float> playVst3(const Scenario& scenario) {
    return play(scenario, Steinberg::Vst::kSample32);
}
std::vector<float> playVst3Wide(const Scenario& scenario) {
    return play(scenario, Steinberg::Vst::kSample64);
}

}  // namespace tarrabel::test
