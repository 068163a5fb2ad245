// The coefficient of a one-pole lowpass, y += c (x - y), from a cutoff in Hz: the voice's
// click band and tone filter, the master tone and the rumble's damping. Computed when a hit
// starts or a parameter changes; pure, safe on every thread.
#pragma once

#include <algorithm>
#include <cmath>

#include "Core/Constants.h"

namespace tarrabel {

// c = 1 - e^(-2 pi f / rate) for the cutoff `hz` held at or below `limitHz` (a share of the
// rate, so that the filter stays a lowpass near Nyquist); `rate` is the rate it runs at.
inline double onePoleCoefficient(double hz, double limitHz, double rate) noexcept {
    return 1.0 - std::exp(-twoPi * std::min(hz, limitHz) / rate);
}

}  // namespace tarrabel
