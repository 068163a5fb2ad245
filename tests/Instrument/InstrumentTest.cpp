// The instrument's own rules, which the format scenarios cannot show by comparing formats:
// what a value from the host becomes, what a restored state and an audition request do and
// when, which rates it plays at, and what each MIDI message reaches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Dsp/FlushToZero.h"
#include "Instrument/Instrument.h"

namespace tarrabel {
namespace {

constexpr double rate = 48000.0;

// An instrument as a wrapper sets one up: prepared, active, processing.
struct Playing {
    Instrument instrument;
    Playing() {
        EXPECT_TRUE(instrument.prepare(rate));
        instrument.activate();
        instrument.setProcessing(true);
    }
    // One block of `frames` (after startBlock); the largest magnitude in it.
    double block(std::uint32_t frames = 480) {
        // Flushing lasts only for this call, as in a wrapper's block, and is undone on return, so
        // the checks in the tests run in the normal floating-point mode.
        const ScopedFlushToZero flushToZero;
        // Restored states and audition requests are picked up here, so a test that sets one hears
        // it in the next call of block. The empty transport leaves the last reported state as it
        // is.
        instrument.startBlock(std::nullopt);
        std::vector<float> out(frames);
        instrument.render(out.data(), nullptr, 0, frames);
        double peak = 0.0;
        for (float s : out) peak = std::max(peak, std::fabs(static_cast<double>(s)));
        return peak;
    }
};

TEST(Instrument, ClampsEveryValueFromTheHostOnceAndKeepsWhatItPlays) {
    const double subnormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        double given;
        double kept;
    };
    // Finite values are clamped to 0..1, so 1.5 becomes 1, but infinity becomes 0 like NaN rather
    // than the upper limit. A subnormal is also kept as exactly 0.
    const Case cases[] = {{0.25, 0.25},
                          {1.0, 1.0},
                          {1.5, 1.0},
                          {-0.1, 0.0},
                          {subnormal, 0.0},
                          {std::nan(""), 0.0},
                          {std::numeric_limits<double>::infinity(), 0.0}};
    // Each value is tried with and without denormal flushing. In the flushed mode a subnormal may
    // already compare as zero, so only the run without it shows that the value was really
    // replaced.
    for (const bool audioThread : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.given);
            Playing p;
            // The optional lets the mode be switched on for one run only; it ends with the
            // iteration.
            std::optional<ScopedFlushToZero> flushToZero;
            if (audioThread) flushToZero.emplace();
            p.instrument.setParameter(outputIndex, c.given);
            EXPECT_EQ(p.instrument.value(outputIndex), c.kept);
            EXPECT_EQ(p.instrument.soundEngine().normalizedValue(outputIndex), c.kept);
        }
    }
    Playing p;
    const SoundValues before = p.instrument.values();
    // paramCount is the first index past the table. Setting it has to change nothing, not even a
    // neighbouring value.
    p.instrument.setParameter(paramCount, 0.5);  // no such parameter
    EXPECT_EQ(p.instrument.values(), before);
}

TEST(Instrument, ARestoredStateSoundsFromTheNextBlockOnAsOneChange) {
    Playing p;
    const SoundValues& preset = presets()[9].values;
    p.instrument.restore(preset);
    EXPECT_EQ(p.instrument.values(), preset);  // saved at once, from any thread
    const unsigned decay = layerParam(kickA, decayOffset);
    // If the preset shared the default's decay, the next check could not tell an engine still on
    // the old sound from one that had changed.
    ASSERT_NE(preset[decay], defaultSound()[decay]);
    EXPECT_NE(p.instrument.soundEngine().normalizedValue(decay), preset[decay]);
    {
        const ScopedFlushToZero flushToZero;
        // True reports that a restored state was taken up. The second call returns false because
        // the state is consumed once.
        EXPECT_TRUE(p.instrument.startBlock(std::nullopt));
        EXPECT_FALSE(p.instrument.startBlock(std::nullopt));
    }
    for (unsigned i = 0; i < soundParamCount; ++i)
        EXPECT_EQ(p.instrument.soundEngine().normalizedValue(i), preset[i]) << i;
}

TEST(Instrument, AnAuditionRequestFiresOnceAtTheNextBlockUnlessProcessingStops) {
    Playing p;
    p.instrument.requestAudition(1.0);
    // The request itself makes no sound; the kick begins when block calls startBlock.
    EXPECT_GT(p.block(), 0.05);
    EXPECT_EQ(p.instrument.value(auditionTriggerIndex), 1.0);

    // The same value again, as a host that also carries the parameter sends it: no new kick.
    Playing again;
    again.instrument.requestAudition(1.0);
    // One second lets the first kick die away, so the block after it gives the level with nothing
    // new playing. A repeated request that fired would raise the next peak above it.
    again.block(48000);
    const double quiet = again.block();
    again.instrument.requestAudition(1.0);
    EXPECT_EQ(again.block(), quiet);

    Playing dropped;
    dropped.instrument.requestAudition(1.0);
    // Stopping discards the waiting request, so switching processing on again does not bring it
    // back. Nothing else has played, which is why the peak can be compared with exactly 0.
    dropped.instrument.setProcessing(false);
    dropped.instrument.setProcessing(true);
    EXPECT_EQ(dropped.block(), 0.0);
}

TEST(Instrument, PlaysAtTheSupportedRatesOnly) {
    // Both limits are included: 8000 and 384000 play, while 7999 and 384000.5 do not.
    const struct {
        double rate;
        bool plays;
    } cases[] = {{7999.0, false},   {8000.0, true},
                 {44100.0, true},   {384000.0, true},
                 {384000.5, false}, {std::nan(""), false},
                 {-48000.0, false}, {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(Instrument::supportsSampleRate(c.rate), c.plays);
        Instrument instrument;
        // A valid rate is set first to show that a refused one leaves the instrument as it was,
        // still reporting 96000.
        ASSERT_TRUE(instrument.prepare(96000.0));
        EXPECT_EQ(instrument.prepare(c.rate), c.plays);
        EXPECT_EQ(instrument.sampleRate(), c.plays ? c.rate : 96000.0);
        // The tail follows the rate in force, cut down to whole frames.
        EXPECT_EQ(instrument.tailSamples(),
                  static_cast<std::uint32_t>(Instrument::tailSeconds * instrument.sampleRate()));
    }
}

TEST(Instrument, MapsMidiNotesBendsAndTheStopControllers) {
    const double bendDefault = defaultSound()[pitchBendIndex];
    struct Case {
        const char* what;
        std::vector<std::uint8_t> message;
        bool kicks;
        double bend;          // value of the pitch bend afterwards
        double allSoundsOff;  // value of "All sounds off" afterwards
    };
    // Note-ons count on any channel, but bends and the stop controllers only on the first: 0x9F
    // kicks while 0xE1 leaves the bend alone. A note-on with velocity 0 is a note-off in MIDI and
    // does not kick. The full bend, 0x7F twice, is 16383 and reads back as exactly 1.
    const Case cases[] = {
        {"note-on", {0x90, 36, 100}, true, bendDefault, 0.0},
        {"note-on, other channel", {0x9F, 60, 1}, true, bendDefault, 0.0},
        {"note-on at velocity 0", {0x90, 36, 0}, false, bendDefault, 0.0},
        {"note-off", {0x80, 36, 100}, false, bendDefault, 0.0},
        {"short message", {0x90, 36}, false, bendDefault, 0.0},
        {"bend", {0xE0, 0x7F, 0x7F}, false, 1.0, 0.0},
        {"bend, other channel", {0xE1, 0x7F, 0x7F}, false, bendDefault, 0.0},
        {"all sound off", {0xB0, 120, 127}, false, bendDefault, 1.0},
        {"all notes off", {0xB0, 123, 0}, false, bendDefault, 0.0},
        {"all notes off, other channel", {0xB2, 123, 127}, false, bendDefault, 0.0},
        {"another controller", {0xB0, 121, 127}, false, bendDefault, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playing p;
        p.block();
        {
            const ScopedFlushToZero flushToZero;
            p.instrument.midi(c.message.data(), static_cast<std::uint32_t>(c.message.size()));
        }
        // 4800 frames are 100 ms at this rate, enough for a kick to pass the 0.05 threshold.
        EXPECT_EQ(p.block(4800) > 0.05, c.kicks);
        EXPECT_EQ(p.instrument.value(pitchBendIndex), c.bend);
        EXPECT_EQ(p.instrument.value(allSoundsOffIndex), c.allSoundsOff);
    }
}

TEST(Instrument, AStoppingTransportFadesTheKickOut) {
    // Only the change from playing to stopped may fade. When the transport was already stopped,
    // another stop report has to leave the kick ringing, as for a note played by hand.
    for (const bool wasPlaying : {true, false}) {
        SCOPED_TRACE(wasPlaying);
        Playing p;
        {
            const ScopedFlushToZero flushToZero;
            p.instrument.startBlock(wasPlaying);
            p.instrument.noteOn(36, 1.0f);
        }
        // This block reports no transport, so the state given before the note still holds when the
        // stop arrives.
        p.block(480);
        {
            const ScopedFlushToZero flushToZero;
            p.instrument.startBlock(false);
        }
        // The fade takes 5 ms; the kick itself rings far longer.
        p.block(240);
        // The 240 frames just rendered are the 5 ms of the fade at 48 kHz. From here the signal
        // must be exactly zero after a real stop and nonzero otherwise.
        const double after = p.block(480);
        EXPECT_EQ(after == 0.0, wasPlaying) << after;
        // The fade must not show up as a change of the parameter that the MIDI stop controller
        // sets.
        EXPECT_EQ(p.instrument.value(allSoundsOffIndex), 0.0);
    }
}

TEST(Instrument, RendersTheSameSignalIntoEitherSampleSizeAndAnyChannels) {
    Playing narrow;
    Playing wide;
    Playing unheard;
    // The 7 marks samples that were never written, for the check at the end.
    std::vector<float> left(2000), right(2000, 7.0f);
    std::vector<double> left64(2000), right64(2000);
    for (Playing* p : {&narrow, &wide, &unheard}) p->instrument.noteOn(40, 0.8f);
    narrow.instrument.render(left.data(), right.data(), 0, 1000);
    narrow.instrument.render(left.data(), nullptr, 1000, 2000);
    // An end before the start has to leave the samples already in the buffer alone; the comparison
    // with the 64-bit run would show an overwrite.
    narrow.instrument.render(left.data(), right.data(), 1500, 1000);  // reversed: nothing
    wide.instrument.render(left64.data(), right64.data(), 0, 1000);
    wide.instrument.render(left64.data(), nullptr, 1000, 2000);
    // With no channels the instrument still advances by 1000 frames, so what it renders next has
    // to match the second half of the others. The cast supplies the sample type, which a bare
    // nullptr does not carry.
    unheard.instrument.render(static_cast<float*>(nullptr), nullptr, 0, 1000);
    std::vector<float> tail(1000);
    unheard.instrument.render(tail.data(), nullptr, 0, 1000);

    // Rounding the 64-bit signal to float has to give the float signal exactly, so the two sample
    // sizes may differ only in that last step.
    for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(left[i], static_cast<float>(left64[i])) << i;
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(right[i], left[i]) << i;
        ASSERT_EQ(right64[i], left64[i]) << i;
        ASSERT_EQ(tail[i], left[1000 + i]) << i;
    }
    EXPECT_EQ(right[1000], 7.0f);  // a channel not given is not written
}

}  // namespace
}  // namespace tarrabel
