// A layer's amplitude envelope over a batch of steps: a linear attack, a hold at 1, then the
// decay curve falling to exactly 0 at its end, and the 25 ms fade after it where the voice
// stops. The editor's envelope diagram draws the same curve. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

namespace tarrabel {

// The decay follows e^(decayExponent u^curve) for u = 0..1 over the decay time, rescaled to
// end at exactly 0.
inline constexpr double decayExponent = -5.0;
// After the decay's end the voice fades to 0 over this time and stops, s.
inline constexpr double envelopeEndFade = 0.025;

template <class Arch>
struct Envelope {
    using Doubles = xsimd::batch<double, Arch>;

    // Times in s; `curve` is the decay's exponent (1: a plain exponential fall).
    Envelope(double attack, double hold, double decay, double inverseAttack, double inverseDecay,
             double curve) noexcept
        : attack(attack),
          holdEnd(attack + hold),
          decayEnd(attack + hold + decay),
          inverseAttack(inverseAttack),
          inverseDecay(inverseDecay),
          curve(curve),
          curveOne(curve == 1.0) {}

    // 0..1 at `t` s after the start delay.
    [[gnu::always_inline]] Doubles level(Doubles t) const noexcept {
        const Doubles u = (t - holdEnd) * inverseDecay;
        const Doubles bent = curveOne ? u : fastmath::pow(u, curve);
        return levelWithFall(t, fastmath::exp(bent * decayExponent));
    }
    // The same with the decay's e^(-5 u^curve) given (for curve 1 the kernels' running
    // product; meaningless before the decay, where it is not used).
    [[gnu::always_inline]] Doubles levelWithFall(Doubles t, Doubles fall) const noexcept {
        return xsimd::select(t < attack, t * inverseAttack,
                             xsimd::select(t < holdEnd, Doubles(1.0), decayed(t, fall)));
    }
    // The level from the hold's end on (where it equals levelWithFall).
    [[gnu::always_inline]] Doubles decayed(Doubles t, Doubles fall) const noexcept {
        constexpr double expMinus5 = 0.006737946999085467;  // e^decayExponent
        constexpr double oneMinusExpMinus5 = 0.9932620530009145;
        const Doubles zero(0.0);
        const Doubles u = (t - holdEnd) * inverseDecay;
        const Doubles falling = (fall - expMinus5) * (1.0 / oneMinusExpMinus5);
        return xsimd::select(u < Doubles(1.0) && falling > zero, falling, zero);
    }
    // The decay's e^(-5 u^curve) for a curve other than 1.
    [[gnu::always_inline]] Doubles fall(Doubles t) const noexcept {
        const Doubles u = (t - holdEnd) * inverseDecay;
        return fastmath::exp(fastmath::pow(u, curve) * decayExponent);
    }

    // 1 until the decay's end, then falling to 0 over envelopeEndFade.
    [[gnu::always_inline]] Doubles endFade(Doubles t) const noexcept {
        const Doubles zero(0.0);
        const Doubles one(1.0);
        const Doubles e = (t - decayEnd) * (1.0 / envelopeEndFade);
        return xsimd::select(e < zero, one, xsimd::select(e > one, zero, one - e));
    }

    Doubles attack, holdEnd, decayEnd, inverseAttack, inverseDecay, curve;
    bool curveOne;
};

}  // namespace tarrabel
