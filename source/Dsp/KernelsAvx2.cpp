// The engine's kernels for AVX2 with FMA, compiled with those instructions enabled for this
// file alone. Nothing here runs unless the dispatch has found both on the processor and the
// operating system; the set is constant data, so loading the module runs none of it.
#include "Dsp/EngineKernels.h"

#if !defined(__AVX2__) || !defined(__FMA__)
#error "KernelsAvx2.cpp must be compiled with AVX2 and FMA enabled"
#endif

namespace tarrabel {

extern const KernelSet avx2KernelSet;
constexpr KernelSet avx2KernelSet = kernelSetOf<xsimd::fma3<xsimd::avx2>>();

}  // namespace tarrabel
