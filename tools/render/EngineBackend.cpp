#include "EngineBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Plugin/Engine.h"

namespace tarrabel {
namespace {

constexpr int lowestNote = 0;
constexpr int highestNote = 127;
constexpr int baseNote = 36;           // plays each layer at its own pitch
constexpr double fadeSeconds = 0.005;  // "All sounds off"

class EngineBackend final : public RenderBackend {
public:
    EngineBackend(int rate, SampleFormat format) : roundToFloat(format == SampleFormat::f32) {
        engine.prepare(rate);
        engine.reset();
    }

    void addParameterPoint(std::int64_t sample, unsigned index, double value) override {
        queue({sample, true, index, value, 0, 0.0f});
    }

    void addNoteOn(std::int64_t sample, int note, float velocity) override {
        queue({sample, false, 0, 0.0, note, velocity});
    }

    bool render(std::size_t frames, double* left, double* right, std::string&) override {
        // Events are applied per sample, so the result cannot depend on how a
        // caller splits the render.
        for (std::size_t k = 0; k < frames; ++k, ++position) {
            while (next < events.size() && events[next].sample <= position) {
                apply(events[next++]);
            }
            const StereoSample s = engine.tick();
            left[k] = roundToFloat ? static_cast<float>(s.left) : s.left;
            right[k] = roundToFloat ? static_cast<float>(s.right) : s.right;
        }
        return true;
    }

private:
    struct Event {
        std::int64_t sample;
        bool point;  // else a note-on
        unsigned index;
        double value;
        int note;
        float velocity;
    };

    void queue(const Event& event) {
        // Keep sample order; at one sample points before note-ons, then queue order.
        const auto after = std::upper_bound(
            events.begin() + static_cast<std::ptrdiff_t>(next), events.end(), event,
            [](const Event& a, const Event& b) {
                return a.sample != b.sample ? a.sample < b.sample : (a.point && !b.point);
            });
        events.insert(after, event);
    }

    void apply(const Event& event) {
        if (!event.point) {
            if (const auto values = noteOnValues(event.note, event.velocity, engine.plainValues)) {
                engine.trigger(values->velocity, values->semitones);
            }
            return;
        }
        if (event.index >= paramCount) {
            return;
        }
        double v = event.value;
        if (!std::isfinite(v) || v < 0.0) {
            v = 0.0;
        }
        v = std::min(v, 1.0);
        const double previous = engine.normalizedValues[event.index];
        engine.normalizedValues[event.index] = v;
        engine.plainValues[event.index] = plain(event.index, v);
        if (event.index == allSoundsOffIndex) {
            engine.fadeStep = 1.0 / (fadeSeconds * engine.sampleRate);
        } else if (event.index == auditionTriggerIndex) {
            if (v > 0.0 && v != previous) {
                engine.trigger(1.0, engine.plainValues[pitchBendIndex]);
            }
        } else {
            engine.update();
        }
    }

    Engine engine;
    std::vector<Event> events;
    std::size_t next = 0;
    std::int64_t position = 0;
    bool roundToFloat;
};

}  // namespace

std::optional<NoteOnValues> noteOnValues(
    int note, float velocity, const std::array<double, paramCount>& plainValues) noexcept {
    if (note < lowestNote || note > highestNote || !std::isfinite(velocity) || velocity <= 0.0f) {
        return std::nullopt;
    }
    double semitones = plainValues[pitchBendIndex];
    if (plainValues[midiTuningIndex] >= 0.5) {
        semitones += note - baseNote;
    }
    return NoteOnValues{std::min(static_cast<double>(velocity), 1.0), semitones};
}

std::unique_ptr<RenderBackend> makeEngineBackend(int rate, SampleFormat format) {
    return std::make_unique<EngineBackend>(rate, format);
}

}  // namespace tarrabel
