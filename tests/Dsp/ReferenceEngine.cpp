/*
 * Turns a set of parameter values into kick samples, one per engine tick, by direct evaluation
 * with no buffering of blocks. Parameter changes land in the plain values, and update() derives
 * smoothed targets and filter coefficients from them, while a trigger copies the voice settings
 * into both layers. Each engine tick runs the voices, crusher, drive and tone filter twice at
 * double rate, averages the pair, then adds the comb-fed rumble, blocks DC, limits and fades.
 * prepare() has to come first, since tick() returns silence until it has sized the delay lines.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

#include "Core/Constants.h"

namespace tarrabel {
namespace {

double flush(double x) { return std::fabs(x) < 1e-18 ? 0.0 : x; }

double blep(double x, double dt) {
    if (x < dt) {
        const double y = x / dt;
        return 2 * y - y * y - 1;
    }
    if (x > 1 - dt) {
        const double y = (x - 1) / dt;
        return y * y + 2 * y + 1;
    }
    return 0;
}

// std::round: floor(x + 0.5) would round 0.49999999999999994 up.
double roundHalfAway(double x) { return std::round(x); }

}  // namespace

// Copies everything the voice needs, so later parameter changes reach only the next hit.
// Coefficients are computed for twice the sample rate because the engine ticks a voice twice per
// output sample.
void ReferenceVoice::start(const std::array<double, paramCount>& plainValues, unsigned base,
                           double velocity, double semitones, double sampleRate) {
    auto p = [&](unsigned k) { return plainValues[base + k]; };
    const double R = 2 * sampleRate;
    time = 0;
    // The same seed for every hit makes the click noise repeat exactly; it must be nonzero, or the
    // xorshift would stay at zero.
    seed = 0x7134AB91u;
    clickLow = clickHigh = tone1 = tone2 = 0;
    active = p(0) >= 0.5;
    frequency = p(2) * std::pow(2.0, semitones / 12);
    sweep = p(3);
    pitchDecay = p(4) * 0.001;
    attack = p(5) * 0.001;
    hold = p(6) * 0.001;
    decay = p(7) * 0.001;
    curve = p(8);
    clickAmount = p(9) * 0.01;
    clickLength = p(10) * 0.001;
    clickTone = 1 - std::exp(-2 * pi * std::min(p(11), 0.43 * R) / R);
    tone = 1 - std::exp(-2 * pi * std::min(p(13), 0.43 * R) / R);
    drive = std::pow(10.0, p(12) / 20);
    waveform = static_cast<int32_t>(p(14));
    offset = p(15) * 0.001;
    const double x = p(16) / 360;
    // Wraps degrees into 0 to 1, negatives included: -90 gives -0.25, then 0.75.
    phase = x - std::floor(x);
    polarity = p(17) > 0.5 ? -1.0 : 1.0;
    const double s = plainValues[44] * 0.01;
    // With sensitivity 0.5 and velocity 0.8 the gain is 0.5 + 0.4 = 0.9.
    velocityGain = (1 - s) + s * velocity;
}

double ReferenceVoice::tick(double rate) {
    if (!active) return 0;
    const double t0 = time;
    time = t0 + 1 / rate;
    const double t = t0 - offset;
    // During the offset only the clock moves; oscillator phase, noise and filters wait for the
    // sound to begin.
    if (t < 0) return 0;

    const double a = attack, h = hold, d = decay;
    double env = 0;
    // A zero attack never enters this branch, so the division by it cannot happen.
    if (t < a) {
        env = t / a;
    } else if (t < a + h) {
        env = 1;
    } else {
        const double u = (t - a - h) / d;
        if (u < 1) {
            // Shifted and scaled to run from exactly 1 at u = 0 to 0 at u = 1; with curve 1, u =
            // 0.5 gives about 0.076.
            env = (std::exp(-5 * std::pow(u, curve)) - std::exp(-5.0)) / (1 - std::exp(-5.0));
            if (!(env > 0)) env = 0;
        } else {
            env = 0;
        }
    }
    if (t > a + h + d + 0.025) {
        active = false;
        return 0;
    }

    const double f = std::min(
        frequency * std::pow(2.0, sweep * std::exp(-std::log(1000.0) * t / pitchDecay) / 12),
        0.42 * rate);
    const double dt = f / rate;
    const double p = phase;
    double o = 0;
    switch (waveform) {
        case 0:
            o = std::sin(2 * pi * p);
            break;
        case 1: {
            const double L = 0.44 * rate;
            double sum = 0;
            if (f < L) sum += std::sin(2 * pi * p);
            for (int k = 3; k <= 15; k += 2) {
                // Harmonics that would alias are dropped: at rate 96000 the limit is 42240 Hz, so
                // a 5000 Hz tone keeps the 7th (35000) and loses the 9th (45000).
                if (k * f < L) {
                    const double sign = (k == 3 || k == 7 || k == 11 || k == 15) ? -1 : 1;
                    sum += sign * std::sin(k * 2 * pi * p) / (k * k);
                }
            }
            o = sum * 8 / (pi * pi);
            break;
        }
        case 2: {
            double q = p + 0.5;
            q -= std::floor(q);
            // The square jumps up at phase 0 and down at 0.5, hence two corrections of opposite
            // sign, the second on the phase shifted by half a cycle.
            o = (p < 0.5 ? 1 : -1) + blep(p, dt) - blep(q, dt);
            break;
        }
        default:
            o = 2 * p - 1 - blep(p, dt);
            break;
    }
    phase = (p + dt) - std::floor(p + dt);

    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    const double n = seed * std::pow(2.0, -31) - 1;
    clickLow += (n - clickLow) * clickTone;
    clickHigh += (1 - std::exp(-2 * pi * 350 / rate)) * (clickLow - clickHigh);
    const double c = std::exp(-std::log(1000.0) * t / clickLength) * std::min(t / 0.00015, 1.0);
    // Dividing by tanh(drive) keeps a full-scale input at full scale whatever the drive.
    const double x = std::tanh(((clickLow - clickHigh) * clickAmount * 1.3 * c + o * env) * drive) /
                     std::tanh(drive);
    tone1 = flush(tone1 + (x - tone1) * tone);
    tone2 = flush(tone2 + (tone1 - tone2) * tone);
    const double e = (t - a - h - d) / 0.025;
    // Once the envelope ends, the filters' remainder is faded linearly over 25 ms, so the voice
    // has reached zero when it is deactivated.
    const double g = e < 0 ? 1 : (e > 1 ? 0 : 1 - e);
    return tone2 * velocityGain * polarity * g;
}

ReferenceEngine::ReferenceEngine() {
    for (unsigned i = 0; i < paramCount; ++i) {
        normalizedValues[i] = normalized(i, specs[i].defaultValue);
        plainValues[i] = plain(i, normalizedValues[i]);
    }
}

// Targets and coefficients stay as they were until update() runs.
void ReferenceEngine::setNormalized(unsigned index, double value) {
    normalizedValues[index] = value;
    plainValues[index] = plain(index, value);
}

void ReferenceEngine::prepare(double sr) {
    sampleRate = sr;
    const double delays[4] = {0.0437, 0.0611, 0.0797, 0.0973};
    for (int i = 0; i < 4; ++i) combs[i].assign(static_cast<std::size_t>(delays[i] * sr) + 1, 0.0);
    highpass = 1 - std::exp(-2 * pi * 30 / sr);
    combIndex.fill(0);
    combLow.fill(0);
    rumbleLow = rumbleHigh = 0;
    // Must be set before update(), which computes the comb feedback and damping only when ready.
    ready = true;
    smoothing = 1 - std::exp(-1 / (0.005 * sr));
    dcPole = std::exp(-2 * pi * 12 / sr);
    update();
}

void ReferenceEngine::update() {
    const auto& P = plainValues;
    const double sr = sampleRate;
    levelTarget[0] = P[0] > 0.5 ? std::pow(10.0, P[1] / 20) : 0;
    levelTarget[1] = P[18] > 0.5 ? std::pow(10.0, P[19] / 20) : 0;
    outputTarget = P[50] > 0.5 ? 0 : std::pow(10.0, P[45] / 20);
    rumbleMixTarget = 0.01 * P[40];
    masterDrive = std::pow(10.0, P[36] / 20);
    masterTone = 1 - std::exp(-2 * pi * std::min(P[37], 0.43 * sr) / (2 * sr));
    if (ready) {
        for (int i = 0; i < 4; ++i) {
            // Feedback that brings the loop down to a thousandth after P[41] seconds: a 0.0437 s
            // line with a time of 0.437 s gets 0.001^0.1, about 0.5.
            combFeedback[i] = std::pow(0.001, static_cast<double>(combs[i].size()) / sr / P[41]);
        }
        damping = 1 - std::exp(-2 * pi * std::min(P[42], 0.4 * sr) / sr);
    }
}

void ReferenceEngine::reset() {
    voices.fill(ReferenceVoice{});
    tails.fill(ReferenceVoice{});
    tailGain.fill(0);
    for (auto& line : combs) std::fill(line.begin(), line.end(), 0.0);
    combIndex.fill(0);
    combLow.fill(0);
    rumbleLow = rumbleHigh = masterTone1 = masterTone2 = dcIn = dcOut = 0;
    fadeStep = 0;
    fade = 1;
    sinceHit = 1000;
    // Smoothed values jump to their targets, so the first samples after a reset do not glide in
    // from old settings.
    output = outputTarget;
    rumbleMix = rumbleMixTarget;
    level = levelTarget;
    normalizedValues[48] = 0;
    plainValues[48] = 0;
    normalizedValues[47] = normalized(47, specs[47].defaultValue);
    plainValues[47] = 0;
}

void ReferenceEngine::trigger(double velocity, double semitones) {
    for (unsigned layer = 0; layer < 2; ++layer) {
        // The sounding voice is moved aside before start() overwrites it, and tick() fades it out
        // over 3 ms to avoid a click. A further hit within that time replaces the older tail.
        tails[layer] = voices[layer];
        tailGain[layer] = 1;
        voices[layer].start(plainValues, layer * 18, velocity, semitones, sampleRate);
    }
    fadeStep = 0;
    sinceHit = 0;
    fade = 1;
}

double ReferenceEngine::tick() {
    if (!ready) return 0;
    const double sr = sampleRate;
    for (int i = 0; i < 2; ++i)
        level[i] = flush(level[i] + (levelTarget[i] - level[i]) * smoothing);
    output = flush(output + (outputTarget - output) * smoothing);
    rumbleMix = flush(rumbleMix + (rumbleMixTarget - rumbleMix) * smoothing);

    double d = 0;
    for (int sub = 0; sub < 2; ++sub) {
        double x = 0;
        for (int layer = 0; layer < 2; ++layer) {
            double v = voices[layer].tick(2 * sr);
            const double g = tailGain[layer];
            if (g > 0) {
                v += tails[layer].tick(2 * sr) * g;
                tailGain[layer] = std::max(0.0, g - 1 / (2 * sr * 0.003));
            }
            x += v * level[layer];
        }
        const double m = 0.01 * plainValues[39];
        if (m > 0) {
            const double q = std::pow(2.0, plainValues[38] - 1);
            // Rounds to steps of 1/q and blends by m: a depth of 4 gives q = 8, so 0.3 becomes
            // 0.25, or 0.275 at half mix.
            x += (roundHalfAway(q * x) / q - x) * m;
        }
        x = std::tanh(x * masterDrive) / std::tanh(masterDrive);
        masterTone1 = flush(masterTone1 + (x - masterTone1) * masterTone);
        const double y = masterTone2 + (masterTone1 - masterTone2) * masterTone;
        if (std::fabs(y) < 1e-18) {
            masterTone2 = 0;
        } else {
            masterTone2 = y;
            d += 0.5 * y;
        }
    }
    sinceHit += 1 / sr;

    const double r = 0.23 * d;
    double c = 0;
    for (int i = 0; i < 4; ++i) {
        auto& line = combs[i];
        if (line.empty()) continue;
        std::size_t& j = combIndex[i];
        // Read before the same slot is rewritten, which makes the delay the full line length.
        const double s = line[j];
        combLow[i] = flush(combLow[i] + (s - combLow[i]) * damping);
        line[j] = flush(combLow[i] * combFeedback[i] + r);
        j = (j + 1) % line.size();
        c += s;
    }
    rumbleLow = flush(rumbleLow + (c - rumbleLow) * damping);
    const double h = rumbleHigh + (rumbleLow - rumbleHigh) * highpass;
    double w = 0;
    if (std::fabs(h) < 1e-18) {
        rumbleHigh = 0;
        w = std::tanh(rumbleLow * 1.8);
    } else {
        rumbleHigh = h;
        w = std::tanh((rumbleLow - h) * 1.8);
    }
    // Ducks the rumble at a hit and lets it recover: at full depth it is back to about 63% after
    // 0.14 s.
    const double k = 1 - 0.01 * plainValues[43] * std::exp(-sinceHit / 0.14);
    const double z = rumbleMix * w * k + d;
    const double y = flush(dcPole * dcOut + (z - dcIn));
    dcIn = z;
    dcOut = y;
    // Stops at zero and stays silent until a trigger or reset restores it.
    fade = fade - fadeStep > 0 ? fade - fadeStep : 0;
    // Small signals pass almost unchanged, while the output never exceeds 0.97 in magnitude.
    return std::tanh(y * output / 0.97) * 0.97 * fade;
}

}  // namespace tarrabel
