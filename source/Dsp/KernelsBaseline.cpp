// The engine's kernels for the x86-64 baseline (SSE2), which every processor runs.
#include "Dsp/EngineKernels.h"

namespace tarrabel {

namespace {
constexpr KernelSet baselineKernelSet = kernelSetOf<xsimd::sse2>();
}  // namespace

const KernelSet& baselineKernels() noexcept { return baselineKernelSet; }

}  // namespace tarrabel
