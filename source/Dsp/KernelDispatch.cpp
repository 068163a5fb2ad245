#include "Dsp/Kernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace tarrabel {

// Defined in the AVX2 translation unit: constant data, reading it runs none of its code.
extern const KernelSet avx2KernelSet;

bool avx2Supported() noexcept {
#if defined(__x86_64__) || defined(_M_X64)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    constexpr unsigned fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;
    if ((c & (fma | osxsave | avx)) != (fma | osxsave | avx)) return false;
    // The operating system saves the SSE and AVX registers on a thread switch.
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6u) != 0x6u) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    constexpr unsigned avx2 = 1u << 5;
    return (b & avx2) != 0;
#else
    return false;
#endif
}

const KernelSet& kernelsFor(SimdPath path) noexcept {
    return path == SimdPath::avx2 && avx2Supported() ? avx2KernelSet : baselineKernels();
}

SimdPath bestSimdPath() noexcept { return avx2Supported() ? SimdPath::avx2 : SimdPath::baseline; }

}  // namespace tarrabel
