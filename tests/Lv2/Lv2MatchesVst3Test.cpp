// The LV2 build against the VST 3 build: the same sounds, hits, bends and stops give the
// same samples, bit for bit, through lilv as a host drives them; the state is the VST 3
// component state; damaged states are refused and keep the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AllocationCounter.h"
#include "Core/ComponentState.h"
#include "Core/FactoryPresets.h"
#include "Lv2Host.h"
#include "ModuleFixture.h"
#include "lv2/atom/atom.h"
#include "lv2/state/state.h"

namespace tarrabel::test {
namespace {

using Steinberg::Vst::kSample32;

constexpr uint32_t block = 512;
constexpr uint32_t oneSecond = 48000;

std::vector<uint8_t> stateBytes(const SoundValues& values) { return componentStateBytes(values); }

std::vector<float> renderLv2(Lv2Plugin& plugin, uint32_t frames) {
    std::vector<float> out;
    for (uint32_t done = 0; done < frames; done += block)
        plugin.run(std::min(block, frames - done), out);
    return out;
}

std::vector<float> asFloats(const std::vector<double>& samples) {
    return {samples.begin(), samples.end()};
}

// Index of the first sample where the two differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

double peakOf(const std::vector<float>& samples) {
    double p = 0.0;
    for (float s : samples) p = std::max(p, std::fabs(static_cast<double>(s)));
    return p;
}

TEST(Lv2MatchesVst3, EveryFactoryPresetLoadedThroughLilvRendersTheVst3Kick) {
    for (int row = 0; row < factoryPresetCount; ++row) {
        SCOPED_TRACE(presets()[static_cast<std::size_t>(row)].name);
        Lv2Plugin lv2;
        ASSERT_TRUE(lv2.valid());
        ASSERT_TRUE(lv2.loadPreset(row));
        lv2.addMidi(0, 0x90, 36, 127);
        const std::vector<float> fromLv2 = renderLv2(lv2, oneSecond);

        auto vst3 = makeProcessor(testRate, block, kSample32);
        ASSERT_NE(vst3, nullptr);
        ASSERT_EQ(vst3->setState(stateBytes(presets()[static_cast<std::size_t>(row)].values)),
                  Steinberg::kResultOk);
        vst3->addNoteOn(0, 36, 1.0f);
        const std::vector<float> fromVst3 = asFloats(renderMono(*vst3, oneSecond, block));

        EXPECT_GT(peakOf(fromLv2), 0.05);
        EXPECT_EQ(firstDifference(fromLv2, fromVst3), -1);
    }
}

TEST(Lv2MatchesVst3, HitsBendsAuditionAndStopsActAtTheirFrames) {
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.valid());
    auto vst3 = makeProcessor(testRate, block, kSample32);
    ASSERT_NE(vst3, nullptr);
    vst3->setPlaying(true);

    // Key tracking on: the notes' pitches count.
    const unsigned tuningPort = midiTuningIndex;
    lv2.setControl(tuningPort, 1.0f);
    vst3->addParameterPoint(0, midiTuningIndex, 1.0);
    lv2.addTransport(0, true);

    std::vector<float> fromLv2;
    std::vector<float> fromVst3;
    constexpr uint32_t runs = 2 * oneSecond / block;
    for (uint32_t run = 0; run < runs; ++run) {
        const int64_t at = static_cast<int64_t>(run) * block;
        switch (run) {
            case 0:
                lv2.addMidi(100, 0x90, 40, 100);
                vst3->addNoteOn(at + 100, 40, 100.0f / 127.0f);
                lv2.addMidi(300, 0xE0, 0x10, 0x50);  // a bend on the first channel
                vst3->addParameterPoint(at + 300, pitchBendIndex, (0x10 | (0x50 << 7)) / 16383.0);
                break;
            case 9:
                lv2.addMidi(7, 0x91, 48, 127);  // notes come on any channel
                vst3->addNoteOn(at + 7, 48, 1.0f);
                lv2.addMidi(200, 0xE3, 0, 0);  // bends on other channels do nothing
                break;
            case 20:
                lv2.addAudition(33);
                vst3->addParameterPoint(at + 33, auditionTriggerIndex, 1.0);
                break;
            case 31: {
                // A host's slider moves between runs: A Decay to 200 ms.
                const unsigned decayPort = layerParam(kickA, decayOffset);
                lv2.setControl(decayPort, 200.0f);
                vst3->addParameterPoint(at, decayPort, normalized(decayPort, 200.0f));
                lv2.addMidi(500, 0x90, 36, 64);
                vst3->addNoteOn(at + 500, 36, 64.0f / 127.0f);
                break;
            }
            case 45:
                lv2.addMidi(411, 0xB0, 120, 0);  // all sound off
                vst3->addParameterPoint(at + 411, allSoundsOffIndex, 0.0);
                break;
            case 60:
                lv2.addMidi(0, 0x90, 36, 127);
                vst3->addNoteOn(at, 36, 1.0f);
                break;
            case 70:
                // The transport stops: both fade from the block's start.
                lv2.addTransport(0, false);
                vst3->setPlaying(false);
                break;
            default:
                break;
        }
        lv2.run(block, fromLv2);
        const std::vector<float> vst3Block = asFloats(renderMono(*vst3, block, block));
        fromVst3.insert(fromVst3.end(), vst3Block.begin(), vst3Block.end());
    }
    EXPECT_GT(peakOf(fromLv2), 0.05);
    EXPECT_EQ(firstDifference(fromLv2, fromVst3), -1);
}

TEST(Lv2Run, AllocatesNothingWithNotesBendsStopsAndMovingControls) {
    Lv2Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    ASSERT_TRUE(plugin.loadPreset(4));
    std::vector<float> out;
    out.reserve(200 * block);
    plugin.run(block, out);  // the restored state is taken in here
    const CountingScope scope;
    for (uint32_t run = 0; run < 199; ++run) {
        plugin.addTransport(0, run % 50 != 49);
        plugin.addMidi(run % block, 0x90, static_cast<uint8_t>(run % 128), 100);
        plugin.addMidi(block - 1, 0xE0, static_cast<uint8_t>(run % 128), 0x40);
        if (run % 7 == 0) plugin.addMidi(3, 0xB0, 123, 0);
        if (run % 11 == 0) plugin.addAudition(run % block);
        plugin.setControl(run % lv2::controlPortCount, static_cast<float>(run % 3));
        plugin.run(block, out);
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST(Lv2State, StoresTheVst3ComponentStateAndRestoresTheSameSound) {
    Lv2Plugin first;
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(first.loadPreset(6));
    first.setControl(layerParam(kickB, pitchOffset), 71.5f);
    std::vector<float> ignored;
    first.run(block, ignored);

    // The same bytes the VST 3 processor stores for the same values.
    SoundValues expected = presets()[6].values;
    expected[layerParam(kickB, pitchOffset)] = normalized(layerParam(kickB, pitchOffset), 71.5f);
    auto vst3 = makeProcessor(testRate, block, kSample32);
    ASSERT_NE(vst3, nullptr);
    ASSERT_EQ(vst3->setState(stateBytes(expected)), Steinberg::kResultOk);
    std::vector<uint8_t> vst3Bytes;
    ASSERT_EQ(vst3->getState(vst3Bytes), Steinberg::kResultOk);
    EXPECT_EQ(first.saveRaw(lv2::componentStateUri), vst3Bytes);

    // A session saved and reopened plays the same kick.
    LilvState* saved = first.saveState();
    ASSERT_NE(saved, nullptr);
    Lv2Plugin second;
    second.restoreState(saved);
    lilv_state_free(saved);
    first.addMidi(0, 0x90, 36, 127);
    second.addMidi(0, 0x90, 36, 127);
    const std::vector<float> a = renderLv2(first, oneSecond / 2);
    const std::vector<float> b = renderLv2(second, oneSecond / 2);
    EXPECT_GT(peakOf(a), 0.05);
    EXPECT_EQ(firstDifference(a, b), -1);
}

TEST(Lv2State, KeepsTheEditorsControllerStateAndHandsItBack) {
    const std::vector<uint8_t> remembered = {'T', 'R', 'B', 'C', 1, 2, 3, 4, 5};
    Lv2Plugin first;
    ASSERT_TRUE(first.valid());
    std::vector<float> ignored;
    first.addObject(0, lv2::stateRequestUri, nullptr, {});
    first.run(block, ignored);
    const auto nothingYet = first.notifications(lv2::controllerStateUri, lv2::controllerStateUri);
    ASSERT_EQ(nothingYet.size(), 1u);
    EXPECT_TRUE(nothingYet[0].empty());

    // The editor sends what its controller remembers; the host saves it with the plug-in.
    first.addObject(5, lv2::controllerStateUri, lv2::controllerStateUri, remembered);
    first.run(block, ignored);
    EXPECT_TRUE(first.notifications(lv2::controllerStateUri, lv2::controllerStateUri).empty());
    EXPECT_EQ(first.saveRaw(lv2::controllerStateUri), remembered);

    // A reopened session hands it to the editor unasked; a factory preset forgets it.
    LilvState* saved = first.saveState();
    ASSERT_NE(saved, nullptr);
    Lv2Plugin second;
    second.restoreState(saved);
    lilv_state_free(saved);
    second.run(block, ignored);
    EXPECT_EQ(second.notifications(lv2::controllerStateUri, lv2::controllerStateUri),
              std::vector<std::vector<uint8_t>>{remembered});
    ASSERT_TRUE(second.loadPreset(2));
    second.run(block, ignored);
    const auto forgotten = second.notifications(lv2::controllerStateUri, lv2::controllerStateUri);
    ASSERT_EQ(forgotten.size(), 1u);
    EXPECT_TRUE(forgotten[0].empty());
    EXPECT_TRUE(second.saveRaw(lv2::controllerStateUri).empty());

    // Too large for a remembered preset: refused, the last one kept.
    first.addObject(0, lv2::controllerStateUri, lv2::controllerStateUri,
                    std::vector<uint8_t>(lv2::maxControllerStateBytes + 1, 7));
    first.run(block, ignored);
    EXPECT_EQ(first.saveRaw(lv2::controllerStateUri), remembered);
}

// Hosts close the editor and open a new one (Ardour's switch to its generic controls and
// back): the plug-in instance keeps the page its last editor showed and hands it to the
// next one beside the controller state, in no saved state and for that instance only.
TEST(Lv2State, KeepsTheEditorsPageForTheNextEditorOfTheInstance) {
    std::vector<float> ignored;
    // What an editor opening on `plugin` learns: the page in the answer to its request.
    auto pageForNewEditor = [&](Lv2Plugin& plugin) {
        plugin.addObject(0, lv2::stateRequestUri, nullptr, {});
        plugin.run(block, ignored);
        const auto pages = plugin.notifications(lv2::controllerStateUri, lv2::finePageUri);
        EXPECT_EQ(pages.size(), 1u);
        int32_t page = -1;
        if (pages.size() == 1 && pages[0].size() == sizeof page)
            std::memcpy(&page, pages[0].data(), sizeof page);
        return page;
    };
    Lv2Plugin plugin;
    Lv2Plugin other;
    ASSERT_TRUE(plugin.valid() && other.valid());
    EXPECT_EQ(pageForNewEditor(plugin), 0);
    const std::vector<uint8_t> componentBefore = plugin.saveRaw(lv2::componentStateUri);
    const std::vector<uint8_t> controllerBefore = plugin.saveRaw(lv2::controllerStateUri);

    // The first editor shows KICK B's page, then MASTER's, and is closed.
    for (const int32_t shown : {1, 2})
        plugin.addIntObject(3, lv2::finePageUri, lv2::finePageUri, shown);
    plugin.run(block, ignored);
    EXPECT_TRUE(plugin.notifications(lv2::controllerStateUri, lv2::finePageUri).empty());
    EXPECT_EQ(pageForNewEditor(plugin), 2);
    // Pages that do not exist are ignored.
    for (const int32_t bad : {3, -1, 1000})
        plugin.addIntObject(0, lv2::finePageUri, lv2::finePageUri, bad);
    plugin.run(block, ignored);
    EXPECT_EQ(pageForNewEditor(plugin), 2);

    EXPECT_EQ(plugin.saveRaw(lv2::componentStateUri), componentBefore);
    EXPECT_EQ(plugin.saveRaw(lv2::controllerStateUri), controllerBefore);
    EXPECT_EQ(pageForNewEditor(other), 0) << "another instance";
}

TEST(Lv2State, DamagedStatesAreRefusedAndKeepTheSound) {
    const std::vector<uint8_t> good = stateBytes(presets()[3].values);
    std::vector<uint8_t> wrongTag = good;
    wrongTag[0] ^= 0xFF;
    std::vector<uint8_t> notFinite = good;
    const double nan = std::nan("");
    std::memcpy(notFinite.data() + 12, &nan, sizeof nan);
    struct Case {
        const char* what;
        const char* key;
        const char* type;
        std::vector<uint8_t> bytes;
        int status;
    };
    const Case cases[] = {
        {"truncated", lv2::componentStateUri, LV2_ATOM__Chunk,
         std::vector<uint8_t>(good.begin(), good.begin() + 20), LV2_STATE_ERR_UNKNOWN},
        {"empty", lv2::componentStateUri, LV2_ATOM__Chunk, {}, LV2_STATE_ERR_UNKNOWN},
        {"wrong tag", lv2::componentStateUri, LV2_ATOM__Chunk, wrongTag, LV2_STATE_ERR_UNKNOWN},
        {"not a number", lv2::componentStateUri, LV2_ATOM__Chunk, notFinite, LV2_STATE_ERR_UNKNOWN},
        {"wrong type", lv2::componentStateUri, LV2_ATOM__String, good, LV2_STATE_ERR_BAD_TYPE},
        {"missing", "urn:hollowfen:tarrabel#other", LV2_ATOM__Chunk, good,
         LV2_STATE_ERR_NO_PROPERTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lv2Plugin plugin;
        ASSERT_TRUE(plugin.valid());
        ASSERT_TRUE(plugin.loadPreset(11));
        Lv2Plugin reference;
        ASSERT_TRUE(reference.loadPreset(11));
        EXPECT_EQ(plugin.restoreRaw(c.key, c.type, c.bytes), c.status);
        plugin.addMidi(0, 0x90, 36, 127);
        reference.addMidi(0, 0x90, 36, 127);
        EXPECT_EQ(firstDifference(renderLv2(plugin, block * 8), renderLv2(reference, block * 8)),
                  -1);
    }
}

}  // namespace
}  // namespace tarrabel::test
