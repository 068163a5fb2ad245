// The master drive: tanh at the master drive gain, scaled back to unit peak, over the
// layers' sum at twice the sample rate. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::masterDrive(const EngineState& e, double* x, int steps) noexcept {
    const Doubles drive(e.masterDrive);
    const Doubles driveNormal(e.masterDriveNormal);
    for (int i = 0; i < steps; i += width) {
        store(x + i, fastmath::tanh(load(x + i) * drive) * driveNormal);
    }
}

}  // namespace tarrabel
