// Puts the x86 floating-point unit into flush-to-zero / denormals-are-zero mode for
// one scope and restores the caller's mode afterwards, so that no subnormal number
// slows the audio loops. Used around each process call; real-time (no system call,
// only the MXCSR register).
#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TARRABEL_HAS_MXCSR 1
#endif

namespace tarrabel {

class ScopedFlushToZero {
public:
#if TARRABEL_HAS_MXCSR
    static constexpr unsigned flushToZero = 0x8000;       // FTZ: subnormal results become 0
    static constexpr unsigned denormalsAreZero = 0x0040;  // DAZ: subnormal inputs read as 0

    ScopedFlushToZero() noexcept : saved(_mm_getcsr()) {
        _mm_setcsr(saved | flushToZero | denormalsAreZero);
    }
    ~ScopedFlushToZero() { _mm_setcsr(saved); }

private:
    unsigned saved;
#else
    ScopedFlushToZero() noexcept = default;
#endif

public:
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;
};

}  // namespace tarrabel
