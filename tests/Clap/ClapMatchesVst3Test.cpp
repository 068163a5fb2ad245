// Tarrabel.clap against the VST 3 build through the project's host: the factory kit and a
// pattern of notes (in both dialects), bends, slider moves, stops and a transport stop give
// the same samples, bit for bit, in 32 and 64 bits.
#include <gtest/gtest.h>

#include "ClapFixture.h"
#include "Core/FactoryPresets.h"
#include "ModuleFixture.h"

namespace tarrabel::test {
namespace {

using Steinberg::Vst::kSample32;
using Steinberg::Vst::kSample64;

constexpr uint32_t block = 512;
constexpr std::size_t oneSecond = 48000;

struct SampleSize {
    bool wide;
    Steinberg::int32 vst3;
};
constexpr SampleSize sampleSizes[] = {{false, kSample32}, {true, kSample64}};

TEST(ClapMatchesVst3, EveryFactoryPresetRendersTheVst3KickInBothSampleSizes) {
    for (const SampleSize size : sampleSizes) {
        for (int row = 0; row < factoryPresetCount; ++row) {
            const FactoryPreset& preset = presets()[static_cast<std::size_t>(row)];
            SCOPED_TRACE(std::string(preset.name) + (size.wide ? ", 64-bit" : ", 32-bit"));
            auto clap = makeClap(clapRate, block, size.wide);
            ASSERT_NE(clap, nullptr);
            ASSERT_TRUE(clap->loadState(componentBytes(preset.values)));
            clap->addNoteOn(0, 36, 1.0);
            const std::vector<double> fromClap = renderClap(*clap, oneSecond, block);

            auto vst3 = makeProcessor(testRate, block, size.vst3);
            ASSERT_NE(vst3, nullptr);
            ASSERT_EQ(vst3->setState(componentBytes(preset.values)), Steinberg::kResultOk);
            vst3->addNoteOn(0, 36, 1.0f);
            const std::vector<double> fromVst3 = renderMono(*vst3, oneSecond, block);

            EXPECT_GT(peakOf(fromClap), 0.05);
            EXPECT_EQ(firstDifference(fromClap, fromVst3), -1);
        }
    }
}

TEST(ClapMatchesVst3, NotesBendsMovesAndStopsActAtTheirFrames) {
    auto clap = makeClap(clapRate, block);
    ASSERT_NE(clap, nullptr);
    auto vst3 = makeProcessor(testRate, block, kSample32);
    ASSERT_NE(vst3, nullptr);
    clap->setPlaying(true);
    vst3->setPlaying(true);

    // Key tracking on, so that the notes' keys count.
    clap->addParamValue(0, specs[midiTuningIndex].clapId, 1.0);
    vst3->addParameterPoint(0, midiTuningIndex, 1.0);

    std::vector<double> fromClap;
    std::vector<double> fromVst3;
    constexpr uint32_t runs = 2 * oneSecond / block;
    for (uint32_t run = 0; run < runs; ++run) {
        const int64_t at = static_cast<int64_t>(run) * block;
        switch (run) {
            case 0:
                clap->addNoteOn(at + 100, 40, static_cast<double>(0.8f));
                vst3->addNoteOn(at + 100, 40, 0.8f);
                clap->addMidi(at + 300, 0xE0, 0x10, 0x50);  // a bend on the first channel
                vst3->addParameterPoint(at + 300, pitchBendIndex, (0x10 | (0x50 << 7)) / 16383.0);
                break;
            case 9:
                clap->addMidi(at + 7, 0x91, 48, 127);  // MIDI notes come on any channel
                vst3->addNoteOn(at + 7, 48, 1.0f);
                clap->addMidi(at + 200, 0xE3, 0, 0);    // bends on other channels do nothing
                clap->addNoteOn(at + 201, 60, 1.0, 1);  // nor notes on another port
                clap->addNoteOn(at + 202, 60, 0.0);     // nor silent ones
                break;
            case 31: {
                // A host's slider: A Decay to 200 ms, as a plain value.
                const unsigned decay = layerParam(kickA, decayOffset);
                clap->addParamValue(at, specs[decay].clapId, 200.0);
                vst3->addParameterPoint(at, decay, normalized(decay, 200.0));
                clap->addMidi(at + 500, 0x90, 36, 64);
                vst3->addNoteOn(at + 500, 36, 64.0f / 127.0f);
                break;
            }
            case 45:
                clap->addMidi(at + 411, 0xB0, 120, 0);  // all sound off
                vst3->addParameterPoint(at + 411, allSoundsOffIndex, 0.0);
                break;
            case 50:
                clap->addNoteOn(at, 36, 1.0);
                vst3->addNoteOn(at, 36, 1.0f);
                break;
            case 53:
                clap->addChoke(at + 17);  // a host's choke stops the kick as all sound off
                vst3->addParameterPoint(at + 17, allSoundsOffIndex, 0.0);
                break;
            case 60:
                clap->addNoteOn(at, 36, 1.0);
                vst3->addNoteOn(at, 36, 1.0f);
                break;
            case 70:
                // The transport stops: both fade from the block's start.
                clap->setPlaying(false);
                vst3->setPlaying(false);
                break;
            default:
                break;
        }
        const std::vector<double> a = renderClap(*clap, block, block);
        const std::vector<double> b = renderMono(*vst3, block, block);
        fromClap.insert(fromClap.end(), a.begin(), a.end());
        fromVst3.insert(fromVst3.end(), b.begin(), b.end());
    }
    EXPECT_GT(peakOf(fromClap), 0.05);
    EXPECT_EQ(firstDifference(fromClap, fromVst3), -1);
    EXPECT_TRUE(clap->host().violations().empty());
}

}  // namespace
}  // namespace tarrabel::test
