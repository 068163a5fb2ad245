// Piecewise polynomials for tanh on [0, 20): the fast tanh's data. Constant; any thread.
#pragma once

namespace tarrabel::fastmath {

inline constexpr int tanhIntervals = 320;  // of width 1/16
inline constexpr double tanhIntervalWidth = 0.0625;

// Row k covers [k/16, (k+1)/16): {m, c0, ..., c9} with tanh(a) = sum of c_j (a - m)^j.
extern const double tanhTable[tanhIntervals][11];

}  // namespace tarrabel::fastmath
