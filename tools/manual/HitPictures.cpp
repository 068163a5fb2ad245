/*
 * Loads the first channel of a sound file into a Hit and turns it into SVG drawings or a single
 * frequency. The waveform is drawn straight from the samples, while the spectrum drawing and the
 * strongest frequency both go through a windowed FFT. A Hit has to come from a successful
 * readHit(), because the later steps divide by its duration and sample rate and search ranges that
 * must not be empty. Both drawings share one frame, whose plot area starts 4 units below the top
 * and has one unit per pixel column. No state is kept between calls.
 */
#include "HitPictures.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "Html.h"

namespace tarrabel::manual {
namespace {

// All sizes are in SVG units. The margins leave room for the level labels at the left and the time
// or frequency labels below: the drawing is 40 + 440 + 10 = 490 wide and 120 + 22 + 8 = 150 high.
constexpr int plotWidth = 440;
constexpr int plotHeight = 120;
constexpr int marginLeft = 40;
constexpr int marginBottom = 22;
constexpr int svgWidth = marginLeft + plotWidth + 10;
constexpr int svgHeight = plotHeight + marginBottom + 8;
constexpr double lowestFrequency = 20;
constexpr double highestFrequency = 20000;
// The bottom of the spectrum plot. It must stay negative, because yOf divides a negative level by
// it to get a fraction from 0 to 1.
constexpr double floorDb = -90;

// Leaves the svg element open: the caller appends its drawing and then "</svg>". The y="4" of the
// frame is the same 4 that the callers add to their vertical positions, so they must change
// together.
std::string svgOpen(const char* label) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" viewBox=\"0 0 " +
           std::to_string(svgWidth) + " " + std::to_string(svgHeight) + "\" role=\"img\" " +
           "aria-label=\"" + escaped(label) + "\">" + "<rect x=\"" + std::to_string(marginLeft) +
           "\" y=\"4\" width=\"" + std::to_string(plotWidth) + "\" height=\"" +
           std::to_string(plotHeight) + "\" class=\"plot-area\"/>";
}

std::string axisLabel(double x, double y, const std::string& text, const char* anchor) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
           "\" class=\"axis\">" + escaped(text) + "</text>";
}

std::string gridLine(double x1, double y1, double x2, double y2) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
           "\" y2=\"" + number(y2) + "\" class=\"grid\"/>";
}

// In place, size a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Puts the elements in bit-reversed order, which the in-place passes below need. j counts
    // along with i, but with the carry running from the top bit down. For n = 8, i = 1 gives j = 4
    // and i = 3 gives j = 6. The test i < j swaps each pair once; without it the second visit
    // would undo the swap.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of the full length, from
    // 2 up to n.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            // The factor starts again at 1 for each block, so the rounding error of the repeated
            // multiplication does not carry over from block to block.
            std::complex<double> w(1);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

// Power per bin of the Hann-windowed first `seconds` of the hit, zero-padded to a power of
// two of at least 2^15 points.
std::vector<double> powerSpectrum(const Hit& hit, double seconds, std::size_t& size) {
    // A hit shorter than the requested time is used whole.
    const std::size_t count =
        std::min(hit.samples.size(), static_cast<std::size_t>(seconds * hit.sampleRate));
    // The size goes back to the caller, who needs it to turn a bin into Hz (bin * sample rate /
    // size). Half a second at 44100 Hz is 22050 samples and keeps 32768 points; at 96000 Hz it is
    // 48000 samples and takes 65536.
    size = 1u << 15;
    while (size < count) size <<= 1;
    std::vector<std::complex<double>> data(size);
    for (std::size_t i = 0; i < count; ++i) {
        // The window spans only the samples used, not the zero padding. The max keeps the divisor
        // at 1 for a hit of one sample.
        const double window =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                 static_cast<double>(std::max<std::size_t>(count - 1, 1)));
        data[i] = hit.samples[i] * window;
    }
    fft(data);
    // For real input the upper half of the transform mirrors the lower, so only the lower half is
    // kept.
    std::vector<double> power(size / 2);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(data[k]);
    return power;
}

}  // namespace

bool readHit(const std::filesystem::path& path, Hit& hit, std::string& error) {
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle after a failed open, so the message is asked for with a null one.
        error = "cannot read " + path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    // Fewer frames may arrive than the header announces, so the hit is sized by the count actually
    // read. The file is closed at once, before any return below.
    const sf_count_t read = sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    hit.sampleRate = info.samplerate;
    hit.samples.resize(static_cast<std::size_t>(read));
    // Frames are interleaved: in a stereo file the first channel sits at 0, 2, 4 and so on.
    for (std::size_t i = 0; i < hit.samples.size(); ++i)
        hit.samples[i] = frames[i * static_cast<std::size_t>(info.channels)];
    if (hit.samples.empty()) {
        error = path.string() + " holds no samples";
        return false;
    }
    return true;
}

std::string waveformSvg(const Hit& hit, const std::string& colour) {
    std::string svg = svgOpen("waveform");
    const double seconds = static_cast<double>(hit.samples.size()) / hit.sampleRate;
    // The zero line, at 4 + 60 = 64. SVG's y grows downwards, so levels are subtracted: +1 lands
    // on 4, 0.5 on 34 and -1 on 124.
    const double middle = 4 + plotHeight / 2.0;
    for (const double level : {1.0, 0.5, -0.5, -1.0}) {
        const double y = middle - level * plotHeight / 2.0;
        svg += gridLine(marginLeft, y, marginLeft + plotWidth, y);
    }
    svg += axisLabel(marginLeft - 4, 12, "+1", "end");
    svg += axisLabel(marginLeft - 4, middle + 4, "0", "end");
    svg += axisLabel(marginLeft - 4, plotHeight + 4, "-1", "end");
    // Ticks every 100 ms, or every 500 ms for long renders.
    const double tick = seconds > 1.5 ? 0.5 : 0.1;
    // The small tolerance keeps a tick that falls on the end of the hit: adding 0.1 three times
    // gives slightly more than 0.3, which would otherwise drop the 300 ms tick.
    for (double t = 0; t <= seconds + 1e-9; t += tick) {
        const double x = marginLeft + t / seconds * plotWidth;
        svg += gridLine(x, 4, x, 4 + plotHeight);
        svg += axisLabel(x, plotHeight + 18, number(t * 1000, 0) + " ms", "middle");
    }
    // The upper edge left to right, then the lower edge right to left: one closed outline.
    std::string top;
    std::vector<std::string> bottom;
    for (int column = 0; column < plotWidth; ++column) {
        const std::size_t from = hit.samples.size() * column / plotWidth;
        // A column takes at least one sample, even when the hit has fewer samples than the plot
        // has columns. With 100 samples, column 5 would run from 1 to 1; the max makes it 1 to 2,
        // so minmax_element has something to point at.
        const std::size_t to = std::max(from + 1, hit.samples.size() * (column + 1) / plotWidth);
        const auto [low, high] =
            std::minmax_element(hit.samples.begin() + from, hit.samples.begin() + to);
        const double x = marginLeft + column + 0.5;
        top +=
            number(x) + "," + number(middle - std::clamp(*high, -1.0, 1.0) * plotHeight / 2) + " ";
        bottom.push_back(number(x) + "," +
                         number(middle - std::clamp(*low, -1.0, 1.0) * plotHeight / 2) + " ");
    }
    for (auto point = bottom.rbegin(); point != bottom.rend(); ++point) top += *point;
    svg += "<polygon points=\"" + top + "\" fill=\"" + colour + "\" stroke=\"" + colour +
           "\" stroke-width=\"0.6\"/>";
    svg += "</svg>";
    return svg;
}

std::string spectrumSvg(const Hit& hit, const std::string& colour) {
    std::string svg = svgOpen("spectrum");
    std::size_t size = 0;
    const std::vector<double> power = powerSpectrum(hit, 0.5, size);
    const double binWidth = hit.sampleRate / static_cast<double>(size);
    // The lower limit avoids dividing by zero for silence, which is then drawn along the floor.
    const double peak = std::max(*std::max_element(power.begin(), power.end()), 1e-30);
    const double decades = std::log10(highestFrequency / lowestFrequency);
    // Equal frequency ratios get equal widths. The axis covers three decades, so 200 Hz lies a
    // third of the way along, at about 186.7.
    auto xOf = [&](double frequency) {
        return marginLeft + std::log10(frequency / lowestFrequency) / decades * plotWidth;
    };
    // 0 dB is the top of the plot and floorDb the bottom; -30 dB gives 4 + 40 = 44. The clamp
    // keeps weaker levels on the floor line.
    auto yOf = [&](double db) { return 4 + std::clamp(db / floorDb, 0.0, 1.0) * plotHeight; };
    for (const double db : {-30.0, -60.0}) {
        svg += gridLine(marginLeft, yOf(db), marginLeft + plotWidth, yOf(db));
        svg += axisLabel(marginLeft - 4, yOf(db) + 4, number(db, 0), "end");
    }
    svg += axisLabel(marginLeft - 4, 12, "0 dB", "end");
    for (const double frequency : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
        svg += gridLine(xOf(frequency), 4, xOf(frequency), 4 + plotHeight);
        const std::string text =
            frequency >= 1000 ? number(frequency / 1000, 0) + " kHz" : number(frequency, 0) + " Hz";
        svg += axisLabel(xOf(frequency), plotHeight + 18, text, "middle");
    }
    // The outline starts at the lower left corner and ends at the lower right, so that the polygon
    // closes along the floor.
    std::string points = number(marginLeft) + "," + number(yOf(floorDb)) + " ";
    for (int column = 0; column < plotWidth; ++column) {
        const double f0 = lowestFrequency * std::pow(10, decades * column / plotWidth);
        const double f1 = lowestFrequency * std::pow(10, decades * (column + 1) / plotWidth);
        std::size_t from = static_cast<std::size_t>(f0 / binWidth);
        // At the low end a column is narrower than a bin: at 44100 Hz and 32768 points a bin is
        // about 1.35 Hz wide, the first column about 0.3 Hz. Neighbouring columns then show the
        // same bin; higher up, a column shows the strongest of its many bins.
        std::size_t to = std::max(from + 1, static_cast<std::size_t>(f1 / binWidth) + 1);
        // With sample rates below 40 kHz the axis reaches past the last bin. Both ends are then
        // pulled back, so that the range still holds one bin.
        to = std::min(to, power.size());
        from = std::min(from, to - 1);
        const double strongest = *std::max_element(power.begin() + from, power.begin() + to);
        // The values are powers, hence 10 and not 20 times the logarithm. The limit of 1e-12 is
        // -120 dB, below the floor, and keeps the logarithm finite.
        const double db = 10 * std::log10(std::max(strongest / peak, 1e-12));
        points += number(marginLeft + column + 0.5) + "," + number(yOf(db)) + " ";
    }
    points += number(marginLeft + plotWidth) + "," + number(yOf(floorDb));
    svg += "<polygon points=\"" + points + "\" fill=\"" + colour + "\" fill-opacity=\"0.35\" " +
           "stroke=\"" + colour + "\" stroke-width=\"1.2\"/>";
    svg += "</svg>";
    return svg;
}

double strongestFrequency(const Hit& hit) {
    std::size_t size = 0;
    const std::vector<double> power =
        powerSpectrum(hit, static_cast<double>(hit.samples.size()) / hit.sampleRate, size);
    // Bin 0 is skipped so that a constant offset in the samples cannot win. The result is a bin's
    // own frequency, without interpolation: bin 37 at 44100 Hz and 32768 points gives about 49.8
    // Hz.
    const auto strongest = std::max_element(power.begin() + 1, power.end());
    if (*strongest <= 0) return 0;
    return static_cast<double>(strongest - power.begin()) * hit.sampleRate /
           static_cast<double>(size);
}

}  // namespace tarrabel::manual
