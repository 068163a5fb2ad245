// The master bit crusher: quantises to 2^(bits - 1) steps per unit and mixes the
// quantisation error in. Pure functions; real-time (called by Engine::tick).
#pragma once

#include <cmath>

namespace tarrabel {

// Quantisation steps per unit of full scale for a bit depth (4..16): 8 to 32768.
inline double crushSteps(double bitDepth) noexcept { return std::pow(2.0, bitDepth - 1.0); }

// x moved by `mix` (0..1) of the way to its nearest step, halves rounded away from zero.
inline double crush(double x, double steps, double mix) noexcept {
    return x + (std::round(steps * x) / steps - x) * mix;
}

}  // namespace tarrabel
