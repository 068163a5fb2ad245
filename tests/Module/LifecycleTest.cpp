// Host lifecycles as DAWs drive them: repeated set-up and tear-down, doubled or
// missing calls, random block sizes, every rate, a rate change while active, another
// processing thread, and output that is always a finite normal number or zero.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Parameters.h"
#include "ModuleFixture.h"
#include "StereoBlock.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Every sample of the last block: finite, within the soft clip, never subnormal.
void expectCleanBlock(const PluginInstance& plugin, int32 numSamples) {
    // The assertions end only this helper on failure, not the test that called it; callers look at
    // HasFatalFailure() afterwards.
    for (int32 channel = 0; channel < 2; ++channel) {
        for (int32 i = 0; i < numSamples; ++i) {
            const double x = plugin.output(channel, i);
            ASSERT_TRUE(std::isfinite(x)) << "sample " << i;
            ASSERT_LE(std::fabs(x), 0.97) << "sample " << i;
            // Subnormal depends on the sample type: 1e-40 is a normal double but a subnormal
            // float. A 32-bit sample, widened by output(), is therefore narrowed again before it
            // is classified.
            if (plugin.sampleSize() == kSample32) {
                ASSERT_NE(std::fpclassify(static_cast<float>(x)), FP_SUBNORMAL) << "sample " << i;
            } else {
                ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL) << "sample " << i;
            }
        }
    }
}

// The note is placed at the current position, not at 0, so the helper also works on an instance
// that has already rendered.
std::vector<double> renderNote(PluginInstance& plugin, std::size_t frames = 4800) {
    plugin.addNoteOn(plugin.position(), 36, 1.0f);
    return renderMono(plugin, frames);
}

// One instance goes through the whole cycle four times, down to terminate and initialize. Each
// later round is compared sample for sample with the first, so any state that outlives the
// tear-down and changes the sound shows up.
TEST(Lifecycle, FullCycleRepeatedFourTimesSoundsTheSame) {
    std::string error;
    // Created without makeProcessor, because the set-up calls are themselves under test and are
    // made one by one in each round.
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(loadedModule(), error);
    ASSERT_TRUE(plugin) << error;
    IComponent& component = *plugin->component();
    std::vector<double> first;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(plugin->setupProcessing(testRate, 512, kSample64), kResultOk);
        ASSERT_EQ(plugin->setActive(true), kResultOk);
        ASSERT_EQ(plugin->setProcessing(true), kResultOk);
        const std::vector<double> out = renderNote(*plugin);
        if (round == 0)
            first = out;
        else
            EXPECT_EQ(out, first);
        ASSERT_EQ(plugin->setProcessing(false), kResultOk);
        ASSERT_EQ(plugin->setActive(false), kResultOk);
        EXPECT_EQ(component.activateBus(kEvent, kInput, 0, false), kResultOk);
        EXPECT_EQ(component.activateBus(kAudio, kOutput, 0, false), kResultOk);
        ASSERT_EQ(component.terminate(), kResultOk);
        // Terminating must drop the buses and initializing must bring back exactly one of each;
        // buses added without being removed would count up from round to round.
        EXPECT_EQ(component.getBusCount(kAudio, kOutput), 0);
        ASSERT_EQ(component.initialize(plugin->hostContext()), kResultOk);
        EXPECT_EQ(component.getBusCount(kEvent, kInput), 1);
        EXPECT_EQ(component.getBusCount(kAudio, kOutput), 1);
    }
    // Four silent rounds would also be equal to each other, so the first must be shown to sound.
    ASSERT_GT(peak(first, 0, first.size()), 0.05);
}

TEST(Lifecycle, ActivatingTwiceOrSettingUpWhileActiveKeepsWorking) {
    std::unique_ptr<PluginInstance> reference = makeProcessor();
    ASSERT_TRUE(reference);
    const std::vector<double> expected = renderNote(*reference);

    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    // Sent straight to the component, which makeProcessor has already made ready to render. The
    // repeated call must be accepted and leave the sound identical to the reference.
    EXPECT_EQ(plugin->component()->setActive(true), kResultOk);
    EXPECT_EQ(renderNote(*plugin), expected);

    // A new rate while active and processing: the tail follows and sound still comes.
    ASSERT_EQ(plugin->setupProcessing(96000.0, 512, kSample64), kResultOk);
    // The tail is 15 seconds in samples: 15 * 96000 = 1440000.
    EXPECT_EQ(plugin->processor()->getTailSamples(), 1440000u);
    const std::vector<double> faster = renderNote(*plugin, 9600);
    EXPECT_GT(peak(faster, 0, faster.size()), 0.05);
    // Cut to 4800 samples, the length of expected, because maxDifference also fails on unequal
    // sizes.
    EXPECT_LT(maxDifference(std::vector<double>(faster.begin(), faster.begin() + 4800), expected),
              1.0)
        << "finite and bounded";
}

// Uses the bare interfaces instead of a PluginInstance, so that the test alone decides which calls
// are made before the release.
TEST(Lifecycle, ReleasedWhileStillActiveAndProcessing) {
    std::shared_ptr<Module> module = loadedModule();
    ASSERT_TRUE(module);
    const ClassRecord* record = module->findClass(std::string_view("Audio Module Class"));
    ASSERT_NE(record, nullptr);
    IPtr<IComponent> component = module->createInstance<IComponent>(record->cid);
    ASSERT_TRUE(component);
    FUnknownPtr<IAudioProcessor> processor(component.get());
    ASSERT_TRUE(processor);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 64, 44100.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);
    // The buffers hold 64 samples, the same as the largest block announced in the setup above.
    std::vector<float> left(64), right(64);
    StereoBlock<float> block(left.data(), right.data(), 64);
    EXPECT_EQ(processor->process(block.data), kResultOk);
    // Both pointers hold a reference to the plug-in, so both must be cleared before it can be
    // destroyed, which then happens here in the active state.
    processor = nullptr;
    component = nullptr;  // no setProcessing(false), setActive(false) or terminate
}

TEST(Lifecycle, EveryRateFromTwentyTwoToThreeHundredEightyFourKilohertzSounds) {
    for (double rate : {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                        352800.0, 384000.0}) {
        SCOPED_TRACE(rate);
        for (int32 size : {kSample32, kSample64}) {
            std::unique_ptr<PluginInstance> plugin = makeProcessor(rate, 1024, size);
            ASSERT_TRUE(plugin);
            plugin->addNoteOn(0, 36, 1.0f);
            // The length grows with the rate so that each run covers about 0.3 seconds: 14400
            // frames at 48000 Hz, 115200 at 384000 Hz.
            const auto frames = static_cast<std::size_t>(rate * 0.3);
            const std::vector<double> out = renderMono(*plugin, frames, 1024);
            EXPECT_GT(peak(out, 0, frames), 0.1);
            for (double x : out) ASSERT_TRUE(std::isfinite(x));
            // The tail must follow the rate: 330750 samples at 22050 Hz, 5760000 at 384000 Hz.
            EXPECT_EQ(plugin->processor()->getTailSamples(), static_cast<uint32>(15 * rate));
        }
    }
}

// Random sounds, notes and automation in blocks of random sizes 0..8191, values out of
// range included: every sample must stay clean.
TEST(Lifecycle, ThousandsOfRandomBlocksStayFiniteAndNormal) {
    // A fixed seed makes a failing block come back on the next run of the same build. The
    // generator is not restarted between the two sample sizes, so the second pass gets different
    // sounds from the first.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int32> blockSize(0, 8191);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<unsigned> parameter(0, paramCount - 1);
    std::uniform_int_distribution<int> pitch(0, 127);
    for (int32 size : {kSample64, kSample32}) {
        SCOPED_TRACE(size);
        std::unique_ptr<PluginInstance> plugin = makeProcessor(44100.0, 8192, size);
        ASSERT_TRUE(plugin);
        plugin->addParameterPoint(0, midiTuningIndex, 1.0);
        for (int block = 0; block < 1500; ++block) {
            const int32 n = blockSize(random);
            const std::int64_t start = plugin->position();
            // Gives 0 to 5 points: 0.1 * 6 truncates to 0, 0.95 * 6 to 5.
            const int points = static_cast<int>(unit(random) * 6);
            for (int i = 0; i < points; ++i) {
                unsigned index = parameter(random);
                if (index == allSoundsOffIndex && unit(random) < 0.8)
                    index = outputIndex;  // mostly sound, now and then a fade
                double value = unit(random);
                // About one value in twenty is replaced by one outside the normalized range 0 to
                // 1.
                if (unit(random) < 0.05) value = unit(random) < 0.5 ? -3.0 : 7.0;
                // The truncated offset lies within the block, or is 0 when the block is empty, so
                // points are also queued for blocks of no samples. Times are drawn independently
                // and so come in no particular order.
                plugin->addParameterPoint(start + static_cast<std::int64_t>(unit(random) * n),
                                          index, value);
            }
            // Notes come in about two blocks of five, with a velocity from 0.05 up to 1.05, so
            // slightly above full strength at times.
            if (unit(random) < 0.4)
                plugin->addNoteOn(start + static_cast<std::int64_t>(unit(random) * n),
                                  static_cast<int16>(pitch(random)),
                                  static_cast<float>(0.05 + unit(random)));
            ASSERT_EQ(plugin->processBlock(n), kResultOk) << "block " << block;
            expectCleanBlock(*plugin, n);
            // Stops at the first bad block; without this the loop would run on and report every
            // following one.
            if (HasFatalFailure()) return;
        }
    }
}

// Eight sounds, each on a fresh instance so that nothing rings over from the one before:
// everything at minimum, everything at maximum, and six random mixes.
TEST(Lifecycle, ExtremeSoundsStayFiniteAndNormal) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<SoundValues> sounds;
    SoundValues low{}, high{};
    low.fill(0.0);
    high.fill(1.0);
    sounds.push_back(low);
    sounds.push_back(high);
    for (int i = 0; i < 6; ++i) {
        SoundValues sound{};
        // Roughly three values in ten are rounded to exactly 0 or 1, so that the ends of several
        // ranges meet in one sound.
        for (double& v : sound) v = unit(random) < 0.3 ? std::round(unit(random)) : unit(random);
        sounds.push_back(sound);
    }
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        SCOPED_TRACE(s);
        std::unique_ptr<PluginInstance> plugin = makeProcessor(48000.0, 4096, kSample64);
        ASSERT_TRUE(plugin);
        // Points at time 0 share the first block with the first hit.
        for (unsigned i = 0; i < paramCount; ++i)
            if (i != allSoundsOffIndex && i != auditionTriggerIndex)
                plugin->addParameterPoint(0, i, sounds[s][i]);
        // Hits of every strength, the last one left to decay for three seconds.
        for (int hit = 0; hit < 8; ++hit)
            plugin->addNoteOn(hit * 3001, static_cast<int16>(hit * 16), 0.125f * (hit + 1));
        // 48 * 4096 = 196608 frames, about 4.1 seconds. The last hit comes at 7 * 3001 = 21007,
        // inside the sixth block, so the notes queued above must wait there across several calls.
        for (int block = 0; block < 48; ++block) {
            ASSERT_EQ(plugin->processBlock(4096), kResultOk);
            expectCleanBlock(*plugin, 4096);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Lifecycle, ProcessesFromAThreadOtherThanTheOneThatSetItUp) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor(48000.0, 64, kSample32);
    ASSERT_TRUE(plugin);
    // Plain variables suffice: only the audio thread touches them while it runs, and this thread
    // reads them after join(). The loop counts failures instead of asserting, since an assertion
    // in the lambda would end only the lambda.
    int failures = 0;
    double loudest = 0.0;
    std::thread audio([&] {
        for (int block = 0; block < 9999; ++block) {
            // One note every 100 blocks, at a changing offset that stays inside the coming block:
            // 0 for block 0, 36 for block 100, 8 for block 200.
            if (block % 100 == 0) plugin->addNoteOn(plugin->position() + block % 64, 36, 1.0f);
            if (plugin->processBlock(64) != kResultOk) ++failures;
            for (int32 i = 0; i < 64; ++i) {
                const double x = plugin->output(0, i);
                if (!std::isfinite(x) || x != plugin->output(1, i)) ++failures;
                loudest = std::max(loudest, std::fabs(x));
            }
        }
    });
    audio.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(loudest, 0.1);
    // Each block must have moved the position by its 64 frames, 639936 in all.
    EXPECT_EQ(plugin->position(), 9999 * 64);
}

}  // namespace
}  // namespace tarrabel::test
