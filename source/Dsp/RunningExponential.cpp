#include "Dsp/RunningExponential.h"

#include <cmath>

namespace tarrabel {

void RunningExponential::start(double newRate, double newOrigin, double step) noexcept {
    rate = newRate;
    origin = newOrigin;
    anchor = 1.0;
    steps = 0;
    const double perStep = newRate * step;
    if (perStep == tableStep && tableStep != 0.0) return;  // the last hit's powers still hold
    tableStep = perStep;
    // Products, not exponentials: a hit every few milliseconds must not cost 64 of them.
    const double ratio = std::exp(perStep);
    double power = 1.0;
    for (std::size_t m = pad; m < powers.size(); ++m) {
        powers[m] = power;
        power *= ratio;
    }
}

}  // namespace tarrabel
