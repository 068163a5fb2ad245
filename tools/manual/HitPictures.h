// The two pictures of a rendered hit that the manual shows beside each factory preset: its
// waveform over time and its spectrum, drawn as SVG from the samples of the render.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel::manual {

struct Hit {
    std::vector<double> samples;  // the first channel
    double sampleRate = 0;
};

// The first channel of a sound file; false with a message when it cannot be read.
bool readHit(const std::filesystem::path& path, Hit& hit, std::string& error);

// The waveform: the span of the samples in each pixel column, with a time axis. `colour` is
// a CSS colour.
std::string waveformSvg(const Hit& hit, const std::string& colour);
// The magnitude spectrum of the hit's first half second (Hann window), 20 Hz to 20 kHz on a
// logarithmic axis, in dB below its peak.
std::string spectrumSvg(const Hit& hit, const std::string& colour);

// The frequency of the strongest spectral peak of the whole hit, in Hz (0 for silence).
double strongestFrequency(const Hit& hit);

}  // namespace tarrabel::manual
