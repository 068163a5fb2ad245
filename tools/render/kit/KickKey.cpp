#include "kit/KickKey.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

namespace tarrabel {
namespace {

// The note that plays each layer at its own pitch with MIDI tuning on, as the engine has it.
constexpr int baseNote = 36;

constexpr const char* noteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                     "F#", "G",  "G#", "A",  "A#", "B"};

// Cents within which a pitch is named by its note alone.
constexpr double plainNameCents = 10.0;
// The part of a sweep left when it counts as settled: 10^-4.5 of its semitones.
constexpr double settledDecays = 1.5;
// Where a kick's pitch is looked for: an octave below the lowest layer pitch to well above
// the highest, over the notes a sampler plays.
constexpr double lowestHz = 10.0;
constexpr double highestHz = 2000.0;
// Room for the layers' start offsets (at most 30 ms) before the sweep starts.
constexpr double offsetRoom = 0.03;

double plainOf(const SoundValues& sound, unsigned index) { return plain(index, sound[index]); }

// In place, size a power of two.
void transform(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

}  // namespace

std::string keyName(double midi) {
    const long nearest = std::lround(midi);
    const double cents = (midi - static_cast<double>(nearest)) * 100.0;
    const long inOctave = ((nearest % 12) + 12) % 12;
    const long octave = (nearest - inOctave) / 12 - 1;
    std::string name = noteNames[inOctave] + std::to_string(octave);
    if (std::abs(cents) > plainNameCents) {
        char text[16];
        std::snprintf(text, sizeof text, "%+ld", std::lround(cents));
        name += text;
    }
    return name;
}

std::optional<KickKey> kickKey(const SoundValues& sound, int note) {
    std::optional<unsigned> body;
    double most = 0.0;
    for (const unsigned base : {layerBaseA, layerBaseB}) {
        if (plainOf(sound, base + enabledOffset) < 0.5) continue;
        const double level = std::pow(10.0, plainOf(sound, base + levelOffset) / 20.0);
        const double energy = level * level * plainOf(sound, base + decayOffset);
        if (!body || energy > most) {
            body = base;
            most = energy;
        }
    }
    if (!body) return std::nullopt;
    double semitones = 0.0;  // pitch bend is an action, at rest before a render
    if (plainOf(sound, midiTuningIndex) >= 0.5) semitones += note - baseNote;
    KickKey key;
    key.hz = plainOf(sound, *body + pitchOffset) * std::pow(2.0, semitones / 12.0);
    key.midi = 69.0 + 12.0 * std::log2(key.hz / 440.0);
    const double below = std::clamp(std::floor(key.midi), 0.0, 127.0);
    key.unityNote = static_cast<int>(below);
    const double fraction = std::clamp(key.midi - below, 0.0, 1.0);
    key.pitchFraction = static_cast<std::uint32_t>(std::min(fraction * 4294967296.0, 4294967295.0));
    key.name = keyName(key.midi);
    key.settledSeconds = offsetRoom + plainOf(sound, *body + attackOffset) / 1000.0 +
                         settledDecays * plainOf(sound, *body + pitchDecayOffset) / 1000.0;
    return key;
}

std::optional<double> strongestPitch(const std::vector<double>& samples, int rate,
                                     double fromSeconds) {
    const auto from = static_cast<std::size_t>(std::max(0.0, fromSeconds * rate));
    if (from + 16 >= samples.size()) return std::nullopt;
    // Averaged in groups down to about 6 kHz first: a kick's pitch lies far below, where
    // the averaging barely changes the spectrum's shape.
    const int group = std::max(1, rate / 6000);
    const double groupRate = static_cast<double>(rate) / group;
    std::vector<double> reduced;
    const std::size_t most = from + static_cast<std::size_t>(rate / 2);
    for (std::size_t i = from;
         i + static_cast<std::size_t>(group) <= std::min(samples.size(), most);
         i += static_cast<std::size_t>(group)) {
        double sum = 0.0;
        for (int k = 0; k < group; ++k) sum += samples[i + static_cast<std::size_t>(k)];
        reduced.push_back(sum / group);
    }
    const std::size_t count = reduced.size();
    if (count < 16) return std::nullopt;
    // Zero padded for a fine grid; the peak is placed between bins by a parabola through
    // the logarithms of the three largest.
    std::size_t size = 1;
    while (size < 4 * count || size < (std::size_t{1} << 14)) size <<= 1;
    std::vector<std::complex<double>> x(size);
    for (std::size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(count - 1));
        x[i] = reduced[i] * window;
    }
    transform(x);
    const double binHz = groupRate / static_cast<double>(size);
    const auto low = static_cast<std::size_t>(std::ceil(lowestHz / binHz));
    const auto high = std::min(size / 2 - 1, static_cast<std::size_t>(highestHz / binHz));
    std::size_t best = low;
    for (std::size_t k = low; k <= high; ++k) {
        if (std::abs(x[k]) > std::abs(x[best])) best = k;
    }
    if (!(std::abs(x[best]) > 0.0)) return std::nullopt;
    const double a = std::log(std::abs(x[best - 1]) + 1e-300);
    const double b = std::log(std::abs(x[best]));
    const double c = std::log(std::abs(x[best + 1]) + 1e-300);
    const double curve = a - 2.0 * b + c;
    const double shift = curve < 0.0 ? 0.5 * (a - c) / curve : 0.0;
    return (static_cast<double>(best) + shift) * binHz;
}

}  // namespace tarrabel
