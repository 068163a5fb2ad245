#include "render/Schedule.h"

#include <algorithm>
#include <cmath>

#include "Core/Parameters.h"

namespace tarrabel {

double sampleAt(double seconds, int rate) noexcept { return std::floor(seconds * rate + 0.5); }

std::int64_t framesIn(double seconds, int rate) noexcept {
    return static_cast<std::int64_t>(sampleAt(seconds, rate));
}

std::int64_t lastSoundingSample(const RenderJob& job) noexcept {
    double last = 0.0;
    for (const Hit& h : job.hits) last = std::max(last, sampleAt(h.time, job.rate));
    for (const ParamPoint& p : job.points) {
        if (p.index == auditionTriggerIndex) last = std::max(last, sampleAt(p.time, job.rate));
    }
    return static_cast<std::int64_t>(std::min(last, 0x1p62));  // far past any WAV file
}

bool carriedByState(unsigned index) noexcept {
    return index != pitchBendIndex && index != auditionTriggerIndex && index != allSoundsOffIndex;
}

std::vector<ScheduledEvent> schedule(const RenderJob& job, std::int64_t frames) {
    std::vector<ScheduledEvent> events;
    if (frames <= 0) {
        return events;
    }
    for (const ParamSetting& s : job.settings) {
        if (!carriedByState(s.index)) {
            events.push_back({0, ScheduledEvent::Kind::point, s.index, s.value, 0, 0.0f});
        }
    }
    const auto inRange = [&job, frames](double time, double& sample) {
        if (sample == static_cast<double>(frames) && job.length && time < *job.length) {
            sample -= 1.0;
        }
        return sample >= 0.0 && sample < static_cast<double>(frames);
    };
    std::vector<ScheduledEvent> timed;
    for (const ParamPoint& p : job.points) {
        double sample = sampleAt(p.time, job.rate);
        if (inRange(p.time, sample)) {
            timed.push_back({static_cast<std::int64_t>(sample), ScheduledEvent::Kind::point,
                             p.index, p.value, 0, 0.0f});
        }
    }
    for (const Hit& h : job.hits) {
        double sample = sampleAt(h.time, job.rate);
        if (inRange(h.time, sample)) {
            timed.push_back({static_cast<std::int64_t>(sample), ScheduledEvent::Kind::noteOn, 0,
                             0.0, h.note, h.velocity});
        }
    }
    // Points were added before hits, so a stable sort by sample alone keeps points
    // first at each sample and the command line's order within each kind.
    std::stable_sort(
        timed.begin(), timed.end(),
        [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.sample < b.sample; });
    events.insert(events.end(), timed.begin(), timed.end());
    return events;
}

}  // namespace tarrabel
