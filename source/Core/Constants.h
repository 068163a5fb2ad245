// Constants and small helpers that the core shares: pi, ln 1000, the supported sample
// rates, the flush limit for filter states, decibels to gain, clamping to 0..1 and the index
// of a layer's parameter. Constant and pure: safe on every thread, the audio thread included.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>

namespace tarrabel {

inline constexpr double pi = std::numbers::pi;
inline constexpr double twoPi = 2.0 * pi;
// ln 1000: e^(-ln1000 t / T) has fallen by 60 dB, to a thousandth, at t = T.
inline constexpr double ln1000 = 6.907755278982137;

// Sample rates the processor accepts, Hz.
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 384000.0;

// Recursive filter states below this magnitude are set to 0 (no subnormal numbers).
inline constexpr double flushLimit = 1e-18;

inline double decibelsToGain(double db) noexcept { return std::pow(10.0, db / 20.0); }

// A value from outside made safe as a normalized value: not finite, negative or below the
// smallest normal number gives 0. The last also under the audio thread's
// denormals-are-zero mode, where a subnormal compares as 0 and would pass through as
// itself, to be clamped differently when the same value is read back on another thread.
inline double clampUnit(double v) noexcept {
    if (!std::isfinite(v) || !(v >= std::numeric_limits<double>::min())) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

// The two kick layers; their parameters are 18 apart.
enum Layer : unsigned { kickA = 0, kickB = 1 };
inline constexpr unsigned layerParamCount = 18;  // Kick A is 0..17, Kick B 18..35

// Parameter index of the layer parameter at `offset` (a LayerOffset) of `layer`.
constexpr unsigned layerParam(Layer layer, unsigned offset) {
    return layer * layerParamCount + offset;
}

}  // namespace tarrabel
