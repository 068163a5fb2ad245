// The engine's block kernels, built once per instruction set: the x86-64 baseline (SSE2)
// that every processor has, and AVX2 with FMA in a translation unit of its own. The engine
// picks a set in prepare (never per sample); a set is constant data, so choosing it runs no
// code of the other instruction set and nothing needs initialising at load time.
#pragma once

#include <cstddef>

namespace tarrabel {

struct EngineState;
class KickVoice;
struct RunningExponential;

enum class SimdPath { baseline, avx2 };

// The rumble's delay lines, read out of the engine's vectors for one render call.
struct CombLines {
    double* data[4];
    std::size_t length[4];
};

// The fast functions a kernel set can evaluate over arrays (for tests of each set).
enum class MathFunction { exp, tanh, log, pow, sin2Pi, sinCos2Pi };

struct KernelSet {
    // Renders up to Engine::chunk output samples. Real-time.
    void (*renderChunk)(EngineState& engine, const CombLines& lines, double* out,
                        std::size_t count) noexcept;
    // `count` steps of one voice at `rate`. Real-time.
    void (*renderVoice)(KickVoice& voice, double rate, double* out, int count) noexcept;
    // out[i] = f(in[i]) (pow: in[i]^in2[i]; sinCos2Pi: sin into out, cos into out2).
    void (*evaluate)(MathFunction f, const double* in, const double* in2, double* out, double* out2,
                     std::size_t count) noexcept;
    // A running exponential's next values at the clock readings t[from..to) into out (room
    // for whole batches past `to`), as the voices' stages take them (for tests). Real-time.
    void (*runningExponential)(RunningExponential& e, const double* t, int from, int to,
                               double* out) noexcept;
};

const KernelSet& baselineKernels() noexcept;
// True when the processor and the operating system support AVX2 and FMA. Any thread.
bool avx2Supported() noexcept;
// The set for `path`; the baseline where AVX2 is asked for but not supported. Any thread.
const KernelSet& kernelsFor(SimdPath path) noexcept;
// The fastest path this processor runs. Any thread.
SimdPath bestSimdPath() noexcept;

}  // namespace tarrabel
