// The voices' clocks: each step's time since the voice's start delay ended, the steps still
// waiting for it, and the step where the voice ends (after its decay and end fade). The first
// stage of every voice; real-time.
#pragma once

#include "Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
template <int N>
void Kernels<Arch>::clocks(VoiceWork* const* w) noexcept {
    // Each voice's clock runs on through the chunk (a chain of its own, no test per step),
    // the steps all voices run with the voices side by side, so that their chains of
    // additions overlap; only where its last reading is past the end does a voice look for
    // the ending step and count its clock to there again, so that it stops there.
    double time[N], period[N], offset[N];
    double* readings[N];
    int common = maxSteps;
    for (int v = 0; v < N; ++v) {
        time[v] = w[v]->voice->time;
        period[v] = w[v]->voice->period;
        offset[v] = w[v]->voice->offset;
        readings[v] = w[v]->elapsed;
        common = w[v]->steps < common ? w[v]->steps : common;
    }
    for (int s = 0; s < common; ++s) {
        for (int v = 0; v < N; ++v) {
            readings[v][s] = time[v] - offset[v];
            time[v] += period[v];
        }
    }
    for (int v = 0; v < N; ++v) {
        VoiceWork& work = *w[v];
        const KickVoice& voice = *work.voice;
        const double period = voice.period, offset = voice.offset, endTime = voice.endTime;
        work.end = work.steps;
        double clock = time[v];
#pragma GCC unroll 4
        for (int s = common; s < work.steps; ++s) {
            work.elapsed[s] = clock - offset;
            clock += period;
        }
        if (work.steps > 0 && work.elapsed[work.steps - 1] > endTime) {
            int s = 0;
            while (!(work.elapsed[s] > endTime)) ++s;
            work.voice->active = false;
            work.end = s;
            clock = voice.time;
            for (int k = 0; k <= s; ++k) clock += period;
        }
        time[v] = clock;
    }
    for (int v = 0; v < N; ++v) {
        VoiceWork& work = *w[v];
        work.voice->time = time[v];
        work.firstStep = work.voice->stepCount;
        work.voice->stepCount += static_cast<std::uint32_t>(work.steps);
        work.begin = 0;
        while (work.begin < work.end && work.elapsed[work.begin] < 0.0) ++work.begin;  // waiting
        fill(work.elapsed, work.end, work.end + width, 0.0);
        fill(work.out, 0, work.begin, 0.0);
        fill(work.out, work.end, work.steps, 0.0);
    }
}

}  // namespace tarrabel
