// The voices' running exponentials (the pitch sweep's level, the click's fall, the decay of
// curve 1) over the plug-in's whole 15 s tail on each instruction set: every value close to
// exp at the voice's clock reading, the error bounded by what the clock's own rounding over
// one anchor's steps explains (it does not grow with the steps taken), and the same values
// however the steps are split into calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Dsp/Kernels.h"
#include "Dsp/RunningExponential.h"

namespace tarrabel {
namespace {

constexpr double stepRate = 96000.0;  // a voice's steps at 48 kHz
constexpr double tail = 15.0;         // s

struct Values {
    std::vector<double> values;
    double worst = 0.0;      // relative to exp, over the whole run
    double worstLast = 0.0;  // over its last second
    double overBound = 0.0;  // the largest error over its bound
};

// The run at the voice's clock (advanced by one step at a time from 0), in calls of the sizes
// `split` returns (1 to 64, a chunk's steps at most).
template <class Split>
Values runOf(SimdPath path, double rate, double origin, bool measured, Split&& split) {
    RunningExponential e;
    e.start(rate, origin, 1.0 / stepRate);
    const auto steps = static_cast<std::size_t>(tail * stepRate);
    const auto second = static_cast<std::size_t>(stepRate);  // steps
    Values run;
    run.values.resize(steps);
    double clock = 0.0;
    std::vector<double> t(64 + 4), out(64 + 4);
    for (std::size_t done = 0; done < steps;) {
        const auto count = std::min<std::size_t>(split(), steps - done);
        for (std::size_t k = 0; k < count; ++k) {
            t[k] = clock;
            clock += 1.0 / stepRate;
        }
        kernelsFor(path).runningExponential(e, t.data(), 0, static_cast<int>(count), out.data());
        for (std::size_t k = 0; measured && k < count; ++k) {
            const double exact = std::exp(rate * (t[k] - origin));
            const double error = std::fabs(out[k] - exact) / exact;
            const std::size_t at = done + k;
            run.worst = std::max(run.worst, error);
            if (at + second >= steps) run.worstLast = std::max(run.worstLast, error);
            // Between anchors the products take the clock's steps as exactly one period
            // each: its rounding over 64 steps (half a unit of t each) times the rate, plus a
            // unit in the last place per product.
            const double unit = std::nextafter(t[k], 1e300) - t[k];
            const double bound = std::fabs(rate) * 64 * 0.5 * unit + 65 * 0x1p-52;
            run.overBound = std::max(run.overBound, error / bound);
        }
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count),
                  run.values.begin() + static_cast<std::ptrdiff_t>(done));
        done += count;
    }
    return run;
}

TEST(RunningExponential, StaysCloseToExpOverTheWholeTailHoweverTheStepsAreSplit) {
    std::vector<SimdPath> paths{SimdPath::baseline};
    if (avx2Supported()) paths.push_back(SimdPath::avx2);
    // The slowest falls a voice has: the longest pitch decay (500 ms, a thousandth), and the
    // longest decay (3 s) after a hold.
    const struct {
        double rate;
        double origin;
    } falls[] = {{-6.907755278982137 / 0.5, 0.0}, {-5.0 / 3.0, 0.08}};
    for (const SimdPath path : paths) {
        for (const auto& fall : falls) {
            SCOPED_TRACE((path == SimdPath::avx2 ? "avx2, rate " : "baseline, rate ") +
                         std::to_string(fall.rate));
            const Values whole = runOf(path, fall.rate, fall.origin, true, [] { return 64; });
            std::uint32_t seed = 12345;
            const Values pieces = runOf(path, fall.rate, fall.origin, false, [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return static_cast<std::size_t>(seed >> 26) + 1;
            });
            EXPECT_LE(whole.overBound, 1.0);
            EXPECT_LT(whole.worstLast, 1e-12);  // at the tail's end, about 3e-13 at most
            EXPECT_LT(whole.worst, 1e-12);
            EXPECT_TRUE(pieces.values == whole.values);
        }
    }
}

}  // namespace
}  // namespace tarrabel
