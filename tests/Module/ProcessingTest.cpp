// The processor's blocks as a host delivers them: sample-accurate points and note-ons,
// the audition trigger, all-sounds-off and the transport's stop, note filtering, key
// tracking and pitch bend, 32- and 64-bit output, and blocks with parts missing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "ModuleFixture.h"
#include "StereoBlock.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Default render length and the end of the stream for these tests. Script positions count samples
// from the start of the whole render, not of a block, so a point at 7777 still falls inside it.
constexpr std::size_t length = 9600;      // 200 ms
// 0.005 s * 48000 = 240. The silence checks start at event + fadeSamples + 1, so a fade may still
// be non-zero on its 240th sample, but not after it.
constexpr std::size_t fadeSamples = 240;  // 5 ms at 48 kHz

using Script = std::function<void(PluginInstance&)>;

// Runs a script on a new processor, so no parameter, voice or trigger value carries over from one
// render to the next, and two renders can be compared with exact equality. The script queues its
// points and notes before the first block is rendered. If no processor could be made, the failure
// is already recorded and the result is empty.
std::vector<double> renderScript(const Script& script, std::size_t frames = length,
                                 std::size_t block = 64) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    if (!plugin) return {};
    script(*plugin);
    return renderMono(*plugin, frames, block);
}

// Exact zeros. Comparing a render with this vector also checks its length.
std::vector<double> silence(std::size_t frames = length) {
    return std::vector<double>(frames, 0.0);
}

// The reference hit of these tests: pitch 36 at full velocity. The list is captured by copy
// because callers pass temporaries such as notesAt({0}). A sample listed twice gives two note-ons,
// and an empty list gives a render without notes.
Script notesAt(const std::vector<std::int64_t>& samples) {
    return [samples](PluginInstance& p) {
        for (std::int64_t s : samples) p.addNoteOn(s, 36, 1.0f);
    };
}

// The events land at different offsets for each block size. The note at 5003 is offset 395 of a
// 512 block, 11 of a 64 block, 3 of a 500 block and 5 of a 7 block. With blocks of 1 every event
// is at offset 0, so timing rounded to a block boundary would show up here.
TEST(Processing, IsSampleAccurateWhateverTheBlockSize) {
    const Script script = [](PluginInstance& p) {
        p.addNoteOn(37, 36, 0.8f);
        p.addParameterPoint(1001, outputIndex, 0.7);
        p.addParameterPoint(1001, crusherMixIndex, 0.5);
        p.addParameterPoint(3333, layerParam(kickA, levelOffset), 0.2);
        p.addNoteOn(5003, 40, 1.0f);
        p.addParameterPoint(7777, bypassIndex, 1.0);
    };
    const std::vector<double> reference = renderScript(script, length, 512);
    // Without this check, two silent renders would compare equal and the test would prove nothing.
    ASSERT_GT(peak(reference, 0, length), 0.05);
    for (std::size_t block : {1u, 7u, 64u, 500u}) {
        SCOPED_TRACE(block);
        // The comparison is exact, so splitting a block must not change even the last bit.
        // Smoothing or filter state that advances per block instead of per sample would fail.
        EXPECT_EQ(renderScript(script, length, block), reference);
    }
}

TEST(Processing, NoteStartsAtItsSampleOffset) {
    const std::vector<double> atZero = renderScript(notesAt({0}));
    const std::vector<double> later = renderScript(notesAt({100}));
    EXPECT_EQ(peak(later, 0, 100), 0.0);
    // Sample i of the late render is matched with i - 100 of the early one. Starting at 100 keeps
    // the unsigned subtraction from wrapping.
    for (std::size_t i = 100; i < length; ++i) ASSERT_NEAR(later[i], atZero[i - 100], 1e-12) << i;
}

// A host can send changes in a block of zero samples. The offsets here lie past its end, yet the
// changes must take effect before the next block's first sample, with the last point of each
// parameter winning.
TEST(Processing, EmptyBlockAppliesEveryPointAndNoteAndWritesNothing) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    // Offsets past the block's end, since an empty block has none.
    HostParameterChanges changes;
    // Two points on one parameter: the comparison run below sets only 0.9, so 0.5 must leave no
    // trace.
    changes.add(outputIndex, 10, 0.5);
    changes.add(outputIndex, 500, 0.9);
    // This point has offset 300 and the note has 100, yet the result must match a run where both
    // fall on sample 0. The note must therefore start with the new pitch.
    changes.add(layerParam(kickA, pitchOffset), 300, 0.25);
    HostEventList events;
    Event note = noteOnAt(100, 36, 1.0f);
    events.addEvent(note);
    // The pointers are valid although the block has no samples, so a write would overwrite the 7.0
    // and be seen.
    double untouched[2] = {7.0, 7.0};
    StereoBlock<double> block(&untouched[0], &untouched[1], 0);
    block.data.inputParameterChanges = &changes;
    block.data.inputEvents = &events;
    EXPECT_EQ(plugin->processor()->process(block.data), kResultOk);
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(untouched[1], 7.0);

    // Continues on the same instance, with nothing new queued. The sound heard here comes from the
    // note in the empty block.
    const std::vector<double> after = renderMono(*plugin, length);
    const std::vector<double> direct = renderScript([](PluginInstance& p) {
        p.addParameterPoint(0, outputIndex, 0.9);
        p.addParameterPoint(0, layerParam(kickA, pitchOffset), 0.25);
        p.addNoteOn(0, 36, 1.0f);
    });
    EXPECT_EQ(after, direct);
}

// In a block of 64 samples the valid offsets are 0 to 63. Offset 64 is dropped rather than clamped
// to 63 or kept for the next block, unlike in an empty block, where late offsets do apply.
TEST(Processing, PointsAndNotesAtOrPastTheBlockEndAreNeverApplied) {
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    std::vector<std::uint8_t> before;
    ASSERT_EQ(plugin->getState(before), kResultOk);
    HostParameterChanges changes;
    changes.add(outputIndex, 64, 0.1);
    HostEventList events;
    Event note = noteOnAt(64, 36, 1.0f);
    events.addEvent(note);
    std::vector<double> left(64), right(64);
    StereoBlock<double> block(left.data(), right.data(), 64);
    block.data.inputParameterChanges = &changes;
    block.data.inputEvents = &events;
    EXPECT_EQ(plugin->processor()->process(block.data), kResultOk);
    std::vector<std::uint8_t> after;
    ASSERT_EQ(plugin->getState(after), kResultOk);
    // The stored state would differ if the output point of 0.1 had been taken over.
    EXPECT_EQ(after, before);
    // Rendering on shows that the note was discarded and not merely delayed into a later block.
    EXPECT_EQ(peak(renderMono(*plugin, length), 0, length), 0.0);
}

TEST(Processing, WritesBothChannelsOrNeitherAndClearsTheSilenceFlags) {
    struct Case {
        const char* what;
        bool first;
        bool second;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"first missing", false, true},
                          Case{"second missing", true, false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PluginInstance> plugin = makeProcessor(testRate, 512, kSample32);
        ASSERT_TRUE(plugin);
        HostEventList events;
        Event note = noteOnAt(0, 36, 1.0f);
        events.addEvent(note);
        // 5.0 marks samples that were not written. The checks read index 255, so a written channel
        // must have been filled up to the last sample of the block.
        std::vector<float> left(256, 5.0f), right(256, 5.0f);
        StereoBlock<float> block(c.first ? left.data() : nullptr, c.second ? right.data() : nullptr,
                                 256);
        // One bit per channel: 3 marks both channels as silent. Setting it first makes the
        // clearing visible, and the flags must be cleared even when a channel is missing and
        // nothing is written.
        block.bus.silenceFlags = 3;
        block.data.inputEvents = &events;
        EXPECT_EQ(plugin->processor()->process(block.data), kResultOk);
        EXPECT_EQ(block.bus.silenceFlags, 0u);
        // With one channel pointer null, the other channel must stay untouched as well. Half a
        // stereo pair is not rendered.
        const bool written = c.first && c.second;
        EXPECT_EQ(left[255] != 5.0f, written);
        EXPECT_EQ(right[255] != 5.0f, written);
    }
}

// The program change has id 51, so 52 is the first unknown id. The large values would be far out
// of range if an id were used as an array index unchecked.
TEST(Processing, IgnoresParameterIdsAboveTheProgramChange) {
    const Script valid = [](PluginInstance& p) {
        p.addParameterPoint(0, outputIndex, 0.5);
        p.addNoteOn(0, 36, 1.0f);
    };
    const std::vector<double> reference = renderScript(valid);
    std::vector<std::uint8_t> referenceState;
    {
        std::unique_ptr<PluginInstance> p = makeProcessor();
        ASSERT_TRUE(p);
        valid(*p);
        // The point and note reach the processor only when a block runs, so a block is rendered
        // before the state is read. This run is 64 samples long and the other 9600, so the states
        // can match only if they do not depend on how much was rendered.
        renderMono(*p, 64);
        ASSERT_EQ(p->getState(referenceState), kResultOk);
    }
    std::unique_ptr<PluginInstance> plugin = makeProcessor();
    ASSERT_TRUE(plugin);
    for (ParamID id : {52u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) plugin->addParameterPoint(0, id, 1.0);
    valid(*plugin);
    // These arrive in the middle of the render, in a block with no valid change beside them.
    for (ParamID id : {52u, 99u}) plugin->addParameterPoint(2000, id, 0.0);
    EXPECT_EQ(renderMono(*plugin, length), reference);
    std::vector<std::uint8_t> state;
    ASSERT_EQ(plugin->getState(state), kResultOk);
    EXPECT_EQ(state, referenceState);
}

// A host's program change (parameter 51, program 7 of 20) plays that factory preset, as
// its 47 values would; the state stores those values, nothing of the program.
TEST(Processing, AProgramChangePlaysAndStoresTheFactoryPresetsSound) {
    // Presets are indexed from 0, so program 7 is entry 6.
    const SoundValues& preset = presets()[6].values;
    const Script asValues = [&](PluginInstance& p) {
        for (unsigned i = 0; i < soundParamCount; ++i) p.addParameterPoint(0, i, preset[i]);
        p.addNoteOn(0, 36, 1.0f);
    };
    const Script asProgram = [](PluginInstance& p) {
        // Twenty programs span 19 steps, so the normalized value of entry 6 is 6 / 19, about
        // 0.316. Dividing by 20 would give 0.3, which is no exact step.
        p.addParameterPoint(0, 51, 6 / 19.0);
        p.addNoteOn(0, 36, 1.0f);
    };
    EXPECT_EQ(renderScript(asProgram), renderScript(asValues));
    // states[0] comes from the single values and states[1] from the program change. Equal bytes
    // mean that a session saved after a program change holds the sound itself.
    std::vector<std::uint8_t> states[2];
    for (int k = 0; k < 2; ++k) {
        std::unique_ptr<PluginInstance> p = makeProcessor();
        ASSERT_TRUE(p);
        (k == 0 ? asValues : asProgram)(*p);
        renderMono(*p, 64);
        ASSERT_EQ(p->getState(states[k]), kResultOk);
    }
    EXPECT_EQ(states[1], states[0]);
}

TEST(Processing, UnsafeValuesAreLimitedToTheUnitRange) {
    struct Case {
        double given;
        double applied;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite become 0, including positive infinity, which is not clamped to 1.
    // Finite values are clamped to the nearer end: -0.5 gives 0 and 1.5 gives 1. The 0.25 case
    // shows that a valid value passes unchanged.
    for (const Case& c : {Case{nan, 0.0}, Case{inf, 0.0}, Case{-inf, 0.0}, Case{-0.5, 0.0},
                          Case{1.5, 1.0}, Case{0.25, 0.25}}) {
        SCOPED_TRACE(c.given);
        const std::vector<double> given = renderScript([&](PluginInstance& p) {
            p.addParameterPoint(0, layerParam(kickA, pitchOffset), c.given);
            p.addNoteOn(0, 36, 1.0f);
        });
        const std::vector<double> applied = renderScript([&](PluginInstance& p) {
            p.addParameterPoint(0, layerParam(kickA, pitchOffset), c.applied);
            p.addNoteOn(0, 36, 1.0f);
        });
        // NaN never equals itself, so this would also fail if a NaN got through to the output in
        // both renders.
        EXPECT_EQ(given, applied);
    }
}

// A point fires when its value differs from the previous one and is above 0. A falling value fires
// too (0.75 to 0.25), a repeated one does not, and a 0 in between lets the same value fire again.
TEST(Processing, AuditionTriggerFiresOnEveryNewValueAboveZero) {
    struct Point {
        std::int64_t sample;
        double value;
    };
    struct Case {
        const char* what;
        std::vector<Point> points;
        // Samples at which a plain note must sound the same as the trigger.
        std::vector<std::int64_t> kicks;
    };
    const Case cases[] = {
        {"0.3 then 0.3: one kick", {{0, 0.3}, {2400, 0.3}}, {0}},
        {"0.3 then 0.6: two kicks", {{0, 0.3}, {2400, 0.6}}, {0, 2400}},
        {"0: nothing", {{0, 0.0}}, {}},
        {"0.75, 0.25, 0.75: three kicks", {{0, 0.75}, {2400, 0.25}, {4800, 0.75}}, {0, 2400, 4800}},
        {"back to 0 and up again", {{0, 0.3}, {1200, 0.0}, {2400, 0.3}}, {0, 2400}},
        {"same sample twice", {{100, 0.3}, {100, 0.6}}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> auditioned = renderScript([&](PluginInstance& p) {
            for (const Point& point : c.points)
                p.addParameterPoint(point.sample, auditionTriggerIndex, point.value);
        });
        // The reference uses notes at full velocity, so the trigger's value sets no level: 0.25
        // must sound exactly like 0.75. For two points on sample 100 the reference has two notes
        // there, so the points must not be merged into one hit.
        EXPECT_EQ(auditioned, renderScript(notesAt(c.kicks)));
    }
}

TEST(Processing, AllSoundsOffFadesOutWithinFiveMillisecondsForAnyValue) {
    // Arrival of the point is the command, so even 0.0 has to start the fade.
    for (double value : {0.0, 1.0, 0.5}) {
        SCOPED_TRACE(value);
        const std::vector<double> out = renderScript([&](PluginInstance& p) {
            p.addNoteOn(0, 36, 1.0f);
            p.addParameterPoint(2400, allSoundsOffIndex, value);
        });
        const std::vector<double> ringing = renderScript(notesAt({0}));
        // Up to the sample before the point, the render must be bit-identical to a note left
        // ringing, so the fade may not begin early.
        for (std::size_t i = 0; i < 2400; ++i) ASSERT_EQ(out[i], ringing[i]) << i;
        EXPECT_GT(peak(out, 2400, 2400 + 20), 0.01) << "the fade takes 5 ms, it does not cut";
        EXPECT_EQ(peak(out, 2400 + fadeSamples + 1, length), 0.0);
    }
}

TEST(Processing, NextNoteAfterAllSoundsOffPlaysAtFullLevel) {
    const std::vector<double> out = renderScript([](PluginInstance& p) {
        p.addNoteOn(0, 36, 1.0f);
        p.addParameterPoint(1000, allSoundsOffIndex, 0.0);
        p.addNoteOn(4800, 36, 1.0f);
    });
    const std::vector<double> single = renderScript(notesAt({0}));
    EXPECT_EQ(peak(out, 1000 + fadeSamples + 1, 4800), 0.0);
    // Only the peaks are compared, within 0.05. A fade gain left at zero after all-sounds-off
    // would make the second hit silent and fail here.
    EXPECT_NEAR(peak(out, 4800, 4800 + 2400), peak(single, 0, 2400), 0.05);
}

TEST(Processing, TransportStopFadesOutAndStartDoesNothing) {
    // Four parts of 50 ms, each with its playing state and whether it carries a context.
    const auto transport = [](std::vector<bool> playing,
                              std::vector<bool> context = {true, true, true, true}) {
        std::unique_ptr<PluginInstance> plugin = makeProcessor();
        std::vector<double> out;
        if (!plugin) return out;
        plugin->addNoteOn(0, 36, 1.0f);
        for (std::size_t part = 0; part < playing.size(); ++part) {
            // Both settings are made before a part is rendered and hold for all its blocks. Four
            // parts of 2400 samples make up 9600, so a state change falls exactly on a multiple of
            // 2400.
            plugin->setPlaying(playing[part]);
            plugin->layout().processContext = context[part];
            const std::vector<double> rendered = renderMono(*plugin, 2400);
            out.insert(out.end(), rendered.begin(), rendered.end());
        }
        return out;
    };
    // The baseline never plays, yet the note rings on. Being stopped does not silence anything;
    // only the change from playing to stopped does.
    const std::vector<double> stopped = transport({false, false, false, false});
    // Proves that there is still sound in the range where the stop must later produce silence.
    ASSERT_GT(peak(stopped, 2400, 9600), 0.01);

    EXPECT_EQ(transport({false, true, true, true}), stopped) << "start";
    EXPECT_EQ(transport({true, true, true, true}), stopped) << "playing throughout";

    const std::vector<double> stop = transport({true, false, false, false});
    for (std::size_t i = 0; i < 2400; ++i) ASSERT_EQ(stop[i], stopped[i]) << i;
    // The first samples after the stop are not yet zero, so the sound fades and is not cut.
    EXPECT_GT(peak(stop, 2400, 2410), 0.0);
    EXPECT_EQ(peak(stop, 2400 + fadeSamples + 1, 9600), 0.0);

    // Without a process context nothing is known of the transport.
    EXPECT_EQ(transport({true, false, false, false}, {true, false, false, false}), stopped);
}

TEST(Processing, PlaysOnlyNoteOnsOnBusZeroWithAPitchAndAVelocity) {
    struct Case {
        const char* what;
        int16 pitch;
        float velocity;
        int32 bus;
        bool plays;
        float playsAs;  // velocity it plays like
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite velocity is rejected, while the finite 1.5 is limited to 1.0. Pitches 0 and 127 are
    // the outermost accepted ones and, with fixed tuning, sound exactly like note 36. In rows that
    // do not play, the last value is unused.
    const Case cases[] = {
        {"velocity 0", 36, 0.0f, 0, false, 0},
        {"negative velocity", 36, -0.5f, 0, false, 0},
        {"NaN velocity", 36, nan, 0, false, 0},
        {"infinite velocity", 36, inf, 0, false, 0},
        {"pitch -1", -1, 1.0f, 0, false, 0},
        {"pitch 128", 128, 1.0f, 0, false, 0},
        {"bus 1", 36, 1.0f, 1, false, 0},
        {"velocity 1.5", 36, 1.5f, 0, true, 1.0f},
        {"velocity 0.5", 36, 0.5f, 0, true, 0.5f},
        {"pitch 0, fixed tuning", 0, 1.0f, 0, true, 1.0f},
        {"pitch 127, fixed tuning", 127, 1.0f, 0, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> out =
            renderScript([&](PluginInstance& p) { p.addNoteOn(0, c.pitch, c.velocity, c.bus); });
        if (!c.plays) {
            // Exact zeros are required, so a rejected note may not leave even a very quiet hit.
            EXPECT_EQ(out, silence());
            continue;
        }
        EXPECT_EQ(out, renderScript([&](PluginInstance& p) { p.addNoteOn(0, 36, c.playsAs); }));
    }
}

// Note 36 is the reference key: the pitch factor is 2^((note - 36) / 12), which gives 2 for note
// 48 and 0.5 for note 24. With fixed tuning the factor stays 1 for every note tried.
TEST(Processing, KeyTrackingPlaysNoteFortyEightAnOctaveUp) {
    const double pitchA = specs[layerParam(kickA, pitchOffset)].defaultValue;
    const double pitchB = specs[layerParam(kickB, pitchOffset)].defaultValue;
    struct Case {
        const char* what;
        double tuning;  // normalized "MIDI tuning"
        int16 note;
        double ratio;  // of the layers' pitch that plays like it at note 36
    };
    const Case cases[] = {
        {"tracking, note 48", 1.0, 48, 2.0}, {"tracking, note 24", 1.0, 24, 0.5},
        {"tracking, note 36", 1.0, 36, 1.0}, {"fixed, note 48", 0.0, 48, 1.0},
        {"fixed, note 24", 0.0, 24, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> played = renderScript([&](PluginInstance& p) {
            p.addParameterPoint(0, midiTuningIndex, c.tuning);
            p.addNoteOn(0, c.note, 1.0f);
        });
        const std::vector<double> tuned = renderScript([&](PluginInstance& p) {
            // Builds the expected sound without key tracking by scaling both layers' default pitch
            // and playing note 36. The two routes compute the pitch differently, hence the small
            // tolerance below.
            setLayerPlain(p, pitchOffset, pitchA * c.ratio, pitchB * c.ratio);
            p.addNoteOn(0, 36, 1.0f);
        });
        ASSERT_GT(peak(played, 0, length), 0.05);
        EXPECT_LT(maxDifference(played, tuned), 1e-6);
    }
    // Control: if tuning had no effect at all, note 48 would equal the plain note 36.
    EXPECT_GT(maxDifference(renderScript([](PluginInstance& p) {
                                p.addParameterPoint(0, midiTuningIndex, 1.0);
                                p.addNoteOn(0, 48, 1.0f);
                            }),
                            renderScript(notesAt({0}))),
              0.01)
        << "an octave is audible";
}

TEST(Processing, PitchBendChangesOnlyLaterHits) {
    const double pitchA = specs[layerParam(kickA, pitchOffset)].defaultValue;
    const double pitchB = specs[layerParam(kickB, pitchOffset)].defaultValue;
    // Normalized 1.0 is +2 semitones.
    const std::vector<double> bentWhileSounding = renderScript([](PluginInstance& p) {
        p.addNoteOn(0, 36, 1.0f);
        p.addParameterPoint(2400, pitchBendIndex, 1.0);
    });
    // Exact equality: a bend that arrives 2400 samples into the hit may not alter a single sample
    // of it.
    EXPECT_EQ(bentWhileSounding, renderScript(notesAt({0})));

    const std::vector<double> bentThenHit = renderScript([](PluginInstance& p) {
        p.addNoteOn(0, 36, 1.0f);
        p.addParameterPoint(2400, pitchBendIndex, 1.0);
        p.addNoteOn(4800, 36, 1.0f);
    });
    // Two semitones are a factor of 2^(2/12), about 1.1225.
    const double up = std::pow(2.0, 2.0 / 12.0);
    const std::vector<double> raised = renderScript([&](PluginInstance& p) {
        p.addNoteOn(0, 36, 1.0f);
        // The first hit keeps the layers' pitch; only the second one starts raised.
        setLayerPlain(p, pitchOffset, pitchA, pitchB);
        // The pitch points share sample 4800 with the second note, so points must take effect
        // before a note on the same sample.
        p.addParameterPoint(4800, layerParam(kickA, pitchOffset),
                            normalized(layerParam(kickA, pitchOffset), pitchA * up));
        p.addParameterPoint(4800, layerParam(kickB, pitchOffset),
                            normalized(layerParam(kickB, pitchOffset), pitchB * up));
        p.addNoteOn(4800, 36, 1.0f);
    });
    EXPECT_LT(maxDifference(bentThenHit, raised), 1e-6);
    // Control: the bend must make the second hit clearly differ from an unbent one.
    EXPECT_GT(maxDifference(bentThenHit, renderScript(notesAt({0, 4800}))), 0.01);
}

// Exact equality after one cast to float means that both sizes run the same double-precision
// signal path and round only when writing the output. An engine running in float would drift away
// from this.
TEST(Processing, ThirtyTwoBitOutputIsTheSixtyFourBitOutputRounded) {
    const auto render = [](int32 size) {
        std::unique_ptr<PluginInstance> plugin = makeProcessor(testRate, 512, size);
        std::vector<double> out;
        if (!plugin) return out;
        plugin->addNoteOn(0, 36, 1.0f);
        plugin->addParameterPoint(3000, crusherMixIndex, 0.8);
        return renderMono(*plugin, length, 100);
    };
    const std::vector<double> wide = render(kSample64);
    const std::vector<double> narrow = render(kSample32);
    // Guards the indexing in the loop below.
    ASSERT_EQ(wide.size(), narrow.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        ASSERT_EQ(narrow[i], static_cast<double>(static_cast<float>(wide[i]))) << i;
}

TEST(Processing, BlocksWithPartsMissingStillRun) {
    struct Case {
        const char* what;
        // Edits the layout of an otherwise complete block before the first one is processed.
        std::function<void(BlockLayout&)> change;
        bool outputWritten;
        // False only where the event list is left out. Without outputs the note must still start,
        // although nothing can be heard of it yet.
        bool notesArrive;
    };
    const Case cases[] = {
        {"complete", [](BlockLayout&) {}, true, true},
        {"no parameter changes", [](BlockLayout& l) { l.parameterChanges = false; }, true, true},
        {"no events", [](BlockLayout& l) { l.events = false; }, true, false},
        {"no process context", [](BlockLayout& l) { l.processContext = false; }, true, true},
        {"no outputs", [](BlockLayout& l) { l.outputs = false; }, false, true},
        {"no channels", [](BlockLayout& l) { l.outputChannels = 0; }, false, true},
        {"one channel", [](BlockLayout& l) { l.outputChannels = 1; }, false, true},
        {"no channel-buffer array", [](BlockLayout& l) { l.channelBuffers = false; }, false, true},
        {"eight channels", [](BlockLayout& l) { l.outputChannels = 8; }, true, true},
    };
    const std::vector<double> reference = renderScript(notesAt({0}));
    for (int32 size : {kSample32, kSample64}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", size " << size);
            std::unique_ptr<PluginInstance> plugin = makeProcessor(testRate, 512, size);
            ASSERT_TRUE(plugin);
            // The fill value marks output that the processor did not write.
            plugin->layout().fill = 3.0;
            c.change(plugin->layout());
            plugin->addNoteOn(0, 36, 1.0f);
            // Ten blocks of 64 samples advance the engine by 640, which is where the comparison
            // with the reference resumes.
            for (int block = 0; block < 10; ++block) {
                ASSERT_EQ(plugin->processBlock(64), kResultOk);
                for (int32 channel = 0; channel < 2; ++channel) {
                    const double first = plugin->output(channel, 0);
                    EXPECT_EQ(first == 3.0, !c.outputWritten) << "channel " << channel;
                }
            }
            if (plugin->layout().outputChannels > 2) {
                EXPECT_EQ(plugin->output(2, 0), 3.0) << "further channels are never written";
            }
            // The engine ran on in every case: restore the layout and compare the rest.
            plugin->layout() = BlockLayout{};
            const std::vector<double> rest = renderMono(*plugin, length - 640);
            // The reference from sample 640 on matches only if the engine kept exact time while it
            // had nowhere to write. A block skipped for lack of outputs would shift the sound.
            const std::vector<double> expected =
                c.notesArrive ? std::vector<double>(reference.begin() + 640, reference.end())
                              : silence(length - 640);
            // The reference is a 64-bit render. 32-bit output is rounded to float, so it gets a
            // tolerance.
            if (size == kSample64) {
                EXPECT_EQ(rest, expected);
            } else {
                EXPECT_LT(maxDifference(rest, expected), 1e-6);
            }
        }
    }
}

}  // namespace
}  // namespace tarrabel::test
