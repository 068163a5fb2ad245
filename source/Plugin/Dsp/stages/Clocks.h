// The voices' clocks: each step's time since the voice's start delay ended, the steps still
// waiting for it, and the step where the voice ends (after its decay and end fade). The first
// stage of every voice; real-time.
#pragma once

#include "Plugin/Dsp/KernelFrame.h"

namespace tarrabel {

template <class Arch>
template <int N>
void Kernels<Arch>::clocks(VoiceWork* const* w) noexcept {
    double time[N], period[N], offset[N], endTime[N];
    bool running[N];
    for (int v = 0; v < N; ++v) {
        const KickVoice& voice = *w[v]->voice;
        time[v] = voice.time;
        period[v] = voice.period;
        offset[v] = voice.offset;
        endTime[v] = voice.endTime;
        running[v] = true;
        w[v]->end = w[v]->steps;
    }
    if constexpr (N == 1) {
        // A lone voice: the clock runs on through the chunk; only where its last reading is
        // past the end does it look for the ending step and count its clock to there again.
        VoiceWork& work = *w[0];
        double clock = time[0];
#pragma GCC unroll 4
        for (int s = 0; s < work.steps; ++s) {
            work.t[s] = clock - offset[0];
            clock += period[0];
        }
        if (work.steps > 0 && work.t[work.steps - 1] > endTime[0]) {
            int s = 0;
            while (!(work.t[s] > endTime[0])) ++s;
            work.voice->active = false;
            work.end = s;
            clock = time[0];
            for (int k = 0; k <= s; ++k) clock += period[0];
        }
        time[0] = clock;
    } else {
        int from[N], to[N];
        for (int v = 0; v < N; ++v) {
            from[v] = 0;
            to[v] = w[v]->steps;
        }
        // A voice's clock stops at the step where it ends.
        eachStep<N>(
            from, to,
            [&](int s, int v) {
                if (!running[v]) return;
                const double t0 = time[v];
                time[v] = t0 + period[v];
                const double t = t0 - offset[v];
                if (t > endTime[v]) {
                    running[v] = false;
                    w[v]->voice->active = false;
                    w[v]->end = s;
                }
                w[v]->t[s] = t;
            },
            [&]<class B>(int g, int begin, int end) {
                B clock = lanes<B>([&](int j) { return time[g + j]; });
                const B step = lanes<B>([&](int j) { return period[g + j]; });
                const B delay = lanes<B>([&](int j) { return offset[g + j]; });
                const B last = lanes<B>([&](int j) { return endTime[g + j]; });
                auto going = typename B::batch_bool_type(
                    lanes<B>([&](int j) { return running[g + j] ? 1.0 : 0.0; }) != B(0.0));
                for (int s = begin; s < end; ++s) {
                    const B t = clock - delay;
                    eachLane(t, [&](int j, double value) { w[g + j]->t[s] = value; });
                    clock = xsimd::select(going, clock + step, clock);
                    const auto ended = going && (t > last);
                    if (xsimd::any(ended)) {
                        eachLane(xsimd::select(ended, B(1.0), B(0.0)), [&](int j, double value) {
                            if (value == 0.0) return;
                            running[g + j] = false;
                            w[g + j]->voice->active = false;
                            w[g + j]->end = s;
                        });
                        going = going && !ended;
                    }
                }
                eachLane(clock, [&](int j, double value) { time[g + j] = value; });
            });
    }
    for (int v = 0; v < N; ++v) {
        VoiceWork& work = *w[v];
        work.voice->time = time[v];
        work.firstStep = work.voice->stepCount;
        work.voice->stepCount += static_cast<std::uint32_t>(work.steps);
        work.begin = 0;
        while (work.begin < work.end && work.t[work.begin] < 0.0) ++work.begin;  // waiting
        fill(work.t, work.end, work.end + width, 0.0);
        fill(work.out, 0, work.begin, 0.0);
        fill(work.out, work.end, work.steps, 0.0);
    }
}

}  // namespace tarrabel
