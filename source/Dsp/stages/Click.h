// The click: white noise through a band filter (a one-pole lowpass at the click tone, less a
// one-pole lowpass at 350 Hz), under an envelope that fades in over 0.15 ms and falls by 60 dB
// per click length. The noise runs until the click has fallen below 1e-16; the voice sets the
// coefficients in Click.cpp. Real-time.
#pragma once

#include "Dsp/FastMath.h"
#include "Dsp/KernelFrame.h"

namespace tarrabel {

// The click at `t` s from its band-filtered noise `band` and its fall e^(t clickRate)
// (clickRate = -ln 1000 / click length; a running product in the voice): `scale` is the
// click amount times 1.3.
template <class Arch>
[[gnu::always_inline]] inline xsimd::batch<double, Arch> clickAt(
    xsimd::batch<double, Arch> t, xsimd::batch<double, Arch> band, xsimd::batch<double, Arch> scale,
    xsimd::batch<double, Arch> fall) noexcept {
    const xsimd::batch<double, Arch> fadeIn =
        xsimd::min(t * (1.0 / 0.00015), xsimd::batch<double, Arch>(1.0));
    return band * scale * (fall * fadeIn);
}

template <class Arch>
template <int N>
void Kernels<Arch>::clickNoise(VoiceWork* const* w) noexcept {
    uint32_t seed[N];
    double low[N], high[N], tone[N], highCoefficient[N], clickEnd[N];
    bool clicking[N];
    for (int v = 0; v < N; ++v) {
        KickVoice& voice = *w[v]->voice;
        seed[v] = voice.seed;
        low[v] = voice.clickLow;
        high[v] = voice.clickHigh;
        tone[v] = voice.clickTone;
        highCoefficient[v] = voice.clickHighCoefficient;
        clickEnd[v] = voice.clickEnd;
        clicking[v] = !voice.clickDone;
    }
    // Each click runs from the first step to the one where it has fallen below 1e-16.
    int until[N];
    for (int v = 0; v < N; ++v) {
        int s = w[v]->begin;
        if (clicking[v]) {
            // The clock only moves on: before the end at the chunk's last step, all are.
            const int end = w[v]->end;
            if (s < end && w[v]->elapsed[end - 1] < clickEnd[v]) s = end;
            while (s < end && w[v]->elapsed[s] < clickEnd[v]) ++s;
            if (s < w[v]->end) w[v]->voice->clickDone = true;
        }
        until[v] = s;
        w[v]->clicked = s;
    }
    int from[N];
    for (int v = 0; v < N; ++v) from[v] = w[v]->begin;
    eachStep<N>(
        from, until,
        [&](int s, int v) {
            uint32_t x = seed[v];
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            seed[v] = x;
            const double noise = x * 0x1p-31 - 1.0;
            low[v] = mulAdd(noise - low[v], tone[v], low[v]);
            high[v] = mulAdd(low[v] - high[v], highCoefficient[v], high[v]);
            w[v]->band[s] = low[v] - high[v];
        },
        [&]<class B>(int g, int begin, int end) {
            using Seeds = xsimd::batch<uint64_t, typename B::arch_type>;
            const Seeds mask(0xFFFFFFFFull);
            const Seeds exponent(0x4330000000000000ull);  // 2^52: its low bits hold a whole
            const B twoTo52(4503599627370496.0);
            uint64_t seeds[B::size];
            for (int j = 0; j < static_cast<int>(B::size); ++j) seeds[j] = seed[g + j];
            Seeds x = Seeds::load_unaligned(seeds);
            B l = lanes<B>([&](int j) { return low[g + j]; });
            B h = lanes<B>([&](int j) { return high[g + j]; });
            const B c = lanes<B>([&](int j) { return tone[g + j]; });
            const B hc = lanes<B>([&](int j) { return highCoefficient[g + j]; });
            for (int s = begin; s < end; ++s) {
                x ^= (x << 13) & mask;
                x ^= x >> 17;
                x ^= (x << 5) & mask;
                const B whole = xsimd::bitwise_cast<B>(x | exponent) - twoTo52;
                const B noise = fusedMulAdd<B>(whole, B(0x1p-31), B(-1.0));  // an exact product
                l = fusedMulAdd<B>(noise - l, c, l);
                h = fusedMulAdd<B>(l - h, hc, h);
                eachLane(l - h, [&](int j, double value) { w[g + j]->band[s] = value; });
            }
            x.store_unaligned(seeds);
            for (int j = 0; j < static_cast<int>(B::size); ++j)
                seed[g + j] = static_cast<uint32_t>(seeds[j]);
            eachLane(l, [&](int j, double value) { low[g + j] = value; });
            eachLane(h, [&](int j, double value) { high[g + j] = value; });
        });
    for (int v = 0; v < N; ++v) {
        KickVoice& voice = *w[v]->voice;
        voice.seed = seed[v];
        voice.clickLow = low[v];
        voice.clickHigh = high[v];
        fill(w[v]->band, w[v]->clicked, w[v]->end + width, 0.0);
    }
}

}  // namespace tarrabel
