// The envelope diagrams: their curves' shapes, the time axis both layers share, the shift of
// a layer's start offset, and how each diagram is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Dsp/EnvelopeCurve.h"
#include "EditorFixture.h"
#include "FrameQuery.h"

namespace tarrabel::test {
namespace {

constexpr Argb muted = 0xFF97AAB0;
constexpr Argb line = 0xFF303E43;

TEST(EnvelopeCurve, AmplitudeRisesHoldsAndDecaysToZero) {
    const EnvelopeShape shape{0.002, 0.010, 0.100, 1.0, 0.050, 36};
    struct Case {
        double t;
        double e;
    };
    for (const Case& c : {Case{0, 0}, Case{0.001, 0.5}, Case{0.002, 1}, Case{0.011, 1},
                          Case{0.012, 1}, Case{0.112, 0}, Case{1.0, 0}}) {
        EXPECT_NEAR(envelopeAmplitude(shape, c.t), c.e, 1e-12) << c.t;
    }
    // Strictly falling through the decay, never below zero.
    double previous = 1;
    for (double t = 0.0121; t < 0.112; t += 0.001) {
        const double e = envelopeAmplitude(shape, t);
        EXPECT_LT(e, previous) << t;
        EXPECT_GE(e, 0) << t;
        previous = e;
    }
}

TEST(EnvelopeCurve, DecayCurveBelowOnePlucksAboveOneFills) {
    EnvelopeShape pluck{0.001, 0, 0.100, 0.4, 0.050, 36};
    EnvelopeShape linear = pluck;
    linear.decayCurve = 1;
    EnvelopeShape full = pluck;
    full.decayCurve = 3;
    const double middle = 0.051;
    EXPECT_LT(envelopeAmplitude(pluck, middle), envelopeAmplitude(linear, middle));
    EXPECT_LT(envelopeAmplitude(linear, middle), envelopeAmplitude(full, middle));
}

TEST(EnvelopeCurve, PitchSweepFallsToAThousandthAtItsDecayTime) {
    const EnvelopeShape shape{0.001, 0, 0.1, 1, 0.050, 36};
    EXPECT_DOUBLE_EQ(envelopePitch(shape, 0), 0.6);
    EXPECT_NEAR(envelopePitch(shape, 0.050), 0.0006, 1e-15);
    EXPECT_EQ(envelopePitch(EnvelopeShape{0.001, 0, 0.1, 1, 0.050, 0}, 0), 0);
}

class EnvelopeDiagramTest : public EditorTest {
protected:
    struct Diagram {
        StrokeLine base;
        StrokePolyline amplitude;
        StrokePolyline pitch;
        TextBox title;
        TextBox span;
        TextBox legend;
    };

    // The six operations of one layer's diagram, found by their base line's left end.
    static Diagram diagram(const Frame& frame, float left) {
        for (std::size_t i = 0; i + 5 < frame.ops.size(); ++i) {
            const auto* base = std::get_if<StrokeLine>(&frame.ops[i]);
            if (!base || base->from != Point{left, 490}) continue;
            return {*base,
                    std::get<StrokePolyline>(frame.ops[i + 1]),
                    std::get<StrokePolyline>(frame.ops[i + 2]),
                    std::get<TextBox>(frame.ops[i + 3]),
                    std::get<TextBox>(frame.ops[i + 4]),
                    std::get<TextBox>(frame.ops[i + 5])};
        }
        ADD_FAILURE() << "no diagram at " << left << "\n" << dump(frame);
        return {};
    }

    // One layer's envelope in plain units.
    void setLayer(unsigned base, double offsetMs, double attackMs, double holdMs, double decayMs) {
        set(base + startDelayOffset, normalized(base + startDelayOffset, offsetMs));
        set(base + attackOffset, normalized(base + attackOffset, attackMs));
        set(base + holdOffset, normalized(base + holdOffset, holdMs));
        set(base + decayOffset, normalized(base + decayOffset, decayMs));
    }
};

TEST_F(EnvelopeDiagramTest, EachDiagramIsDrawnWithItsPensAndTexts) {
    struct Case {
        float left;
        Argb accent;
    };
    setLayer(0, 0, 0.1, 0, 3000);
    const Frame frame = paint();
    for (const Case& c : {Case{44, 0xFF94EDAE}, Case{551, 0xFFFFA75C}}) {
        SCOPED_TRACE(c.left);
        const Diagram d = diagram(frame, c.left);
        EXPECT_EQ(d.base, (StrokeLine{{c.left, 490}, {c.left + 444, 490}, {line, 1}}));
        EXPECT_EQ(d.amplitude.pen, (Pen{c.accent, 2, false}));
        EXPECT_EQ(d.pitch.pen, (Pen{muted, 1, true}));
        ASSERT_EQ(d.amplitude.points.size(), 160u);
        ASSERT_EQ(d.pitch.points.size(), 160u);
        for (unsigned i = 0; i < 160; ++i) {
            const float x = c.left + static_cast<float>(i) * 444.0f / 159.0f;
            EXPECT_EQ(d.amplitude.points[i].x, x);
            EXPECT_EQ(d.pitch.points[i].x, x);
        }
        EXPECT_EQ(d.amplitude.points.back().x, c.left + 444);
        EXPECT_EQ(d.title, (TextBox{"AMP / PITCH", {c.left, 423, 125, 20}, 9, muted, true, false}));
        EXPECT_EQ(d.span,
                  (TextBox{"0 - 3000 ms", {c.left + 334, 423, 110, 20}, 9, muted, false, true}));
        EXPECT_EQ(d.legend, (TextBox{"Solid: amplitude    Dashed: pitch sweep",
                                     {c.left, 490, 444, 17},
                                     9,
                                     muted,
                                     false,
                                     true}));
    }
}

// The longer layer fills both diagrams' width; the shorter one ends early on the same axis.
TEST_F(EnvelopeDiagramTest, BothDiagramsShareTheLongerLayersTimeAxis) {
    for (unsigned longLayer = 0; longLayer < 2; ++longLayer) {
        SCOPED_TRACE(longLayer);
        const unsigned shortLayer = 1 - longLayer;
        setLayer(longLayer * 18, 0, 0.1, 0, 3000);  // 3000.1 ms
        setLayer(shortLayer * 18, 0, 0.1, 0, 35);   // 35.1 ms: done by the second step (37.7 ms)
        const Frame frame = paint();
        const Diagram longer = diagram(frame, longLayer == 0 ? 44.0f : 551.0f);
        const Diagram shorter = diagram(frame, shortLayer == 0 ? 44.0f : 551.0f);
        EXPECT_EQ(longer.span.text, "0 - 3000 ms");
        EXPECT_EQ(shorter.span.text, "0 - 3000 ms");

        EXPECT_LT(shorter.amplitude.points[1].y, 490.0f);
        for (unsigned i = 2; i < 160; ++i) EXPECT_EQ(shorter.amplitude.points[i].y, 490.0f) << i;
        EXPECT_LT(longer.amplitude.points[158].y, 490.0f);
        EXPECT_EQ(longer.amplitude.points[159].y, 490.0f);
    }
}

// An offset of 30 ms moves the curves 30 ms to the right on the shared axis; before it both
// lie on the base line.
TEST_F(EnvelopeDiagramTest, OffsetShiftsTheLayersCurvesRight) {
    // Kick B sets the axis to 477 ms, so 30 ms is exactly ten of the 159 steps of 3 ms.
    setLayer(18, 0, 0.1, 0, 476.9);
    setLayer(0, 0, 0.1, 10, 200);
    const Frame early = paint();
    setLayer(0, 30, 0.1, 10, 200);
    const Frame late = paint();

    const Diagram before = diagram(early, 44);
    const Diagram after = diagram(late, 44);
    EXPECT_EQ(before.span.text, "0 - 477 ms");
    EXPECT_EQ(after.span.text, "0 - 477 ms");
    // Held at full height from 0.1 to 10.1 ms.
    for (unsigned i = 1; i <= 3; ++i) EXPECT_EQ(before.amplitude.points[i].y, 447.0f) << i;
    EXPECT_NEAR(before.pitch.points[0].y, 490 - 43 * 0.6, 1e-4);  // the sweep of 36 st, at onset

    constexpr unsigned shift = 10;
    for (unsigned i = 0; i < shift; ++i) {
        EXPECT_EQ(after.amplitude.points[i].y, 490.0f) << i;
        EXPECT_EQ(after.pitch.points[i].y, 490.0f) << i;
    }
    for (unsigned i = shift + 1; i < 160; ++i) {
        EXPECT_NEAR(after.amplitude.points[i].y, before.amplitude.points[i - shift].y, 1e-3) << i;
        EXPECT_NEAR(after.pitch.points[i].y, before.pitch.points[i - shift].y, 1e-3) << i;
    }
    // Kick B is untouched by Kick A's offset.
    EXPECT_EQ(diagram(late, 551).amplitude, diagram(early, 551).amplitude);
}

}  // namespace
}  // namespace tarrabel::test
