// The gain smoothers: the two layer levels, the output gain and the rumble mix each move a
// 5 ms one-pole step towards their targets once per output sample; one that has settled
// stays where it is and writes only its first entry. (A first entry at the target means
// every entry is: once there, a smoother stays.) Real-time.
#pragma once

#include "Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
void Kernels<Arch>::smoothers(EngineState& e, int n, double (*levels)[chunk], double* outputGain,
                              double* mix) noexcept {
    auto smooth = [n, c = e.smoothing](double& value, double target, double* to) {
        if (value == target) {
            to[0] = value;
            return;
        }
        for (int k = 0; k < n; ++k) {
            const double next = value + (target - value) * c;
            value = next == value ? target : flushed(next);
            to[k] = value;
        }
    };
    smooth(e.level[0], e.levelTarget[0], levels[0]);
    smooth(e.level[1], e.levelTarget[1], levels[1]);
    smooth(e.outputGain, e.outputGainTarget, outputGain);
    smooth(e.rumbleMix, e.rumbleMixTarget, mix);
}

}  // namespace tarrabel
