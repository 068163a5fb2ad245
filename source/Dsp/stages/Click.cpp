// The click's coefficients for one hit at one rate; stages/Click.h renders it.
#include <cmath>

#include "Core/Constants.h"
#include "Dsp/KickVoice.h"

namespace tarrabel {
namespace {

constexpr double clickHighOmega = 2199.114857512855;  // 2 pi 350 Hz
// The click's level falls below 1e-16 after 16 / 3 of its length (60 dB per length): it
// then moves the drive input by less than 1e-14.
constexpr double clickLengths = 16.0 / 3.0;

}  // namespace

void KickVoice::setClickRate(double rate) noexcept {
    clickHighCoefficient = 1.0 - std::exp(-clickHighOmega / rate);
    clickRate = -ln1000 / clickLength;
    clickScale = clickAmount * 1.3;
    clickEnd = clickLength * clickLengths;
}

}  // namespace tarrabel
