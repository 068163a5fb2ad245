// Renders one engine case (EngineCases.h) for a number of seconds on one instruction set,
// for an instruction count from outside: under callgrind with
// --toggle-collect='tarrabel::renderSeconds*' (as in `tarrabel-profile-engine default avx2 10`)
// only the rendering is counted, and its total over the samples printed is the cost per sample.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dsp/Engine.h"
#include "EngineCases.h"

namespace tarrabel {

// The rendering alone, in a function of its own for the profiler's filter.
[[gnu::noinline]] double renderSeconds(Engine& engine, const EngineCase& c, std::size_t samples) {
    std::vector<double> out(4800);
    std::size_t untilHit = 0;
    double sum = 0.0;
    for (std::size_t done = 0; done < samples; done += out.size()) {
        const std::size_t n = std::min(out.size(), samples - done);
        renderCase(engine, c, out.data(), n, untilHit,
                   [](Engine& e, double* to, std::size_t count) { e.render(to, count); });
        for (std::size_t k = 0; k < n; ++k) sum += out[k];
    }
    return sum;
}

}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CASE baseline|avx2 SECONDS\n", argv[0]);
        return 2;
    }
    const EngineCase* chosen = nullptr;
    for (const EngineCase& c : engineCases())
        if (std::strcmp(c.name, argv[1]) == 0) chosen = &c;
    const bool avx2 = std::strcmp(argv[2], "avx2") == 0;
    const double seconds = std::atof(argv[3]);
    if (chosen == nullptr || (!avx2 && std::strcmp(argv[2], "baseline") != 0) ||
        !(seconds > 0.0 && seconds <= 600.0)) {
        std::fprintf(stderr, "%s: unknown case or instruction set, or seconds not in (0, 600]\n",
                     argv[0]);
        return 2;
    }
    if (avx2 && !avx2Supported()) {
        std::fprintf(stderr, "%s: this processor lacks AVX2 with FMA\n", argv[0]);
        return 1;
    }
    Engine engine;
    applyCase(engine, *chosen);
    engine.prepare(chosen->rate, avx2 ? SimdPath::avx2 : SimdPath::baseline);
    engine.reset();
    const auto samples = static_cast<std::size_t>(seconds * chosen->rate);
    const double sum = renderSeconds(engine, *chosen, samples);
    std::printf("%zu samples, sum %.17g\n", samples, sum);
    return 0;
}
