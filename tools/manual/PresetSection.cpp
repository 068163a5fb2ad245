// The factory presets, each with its catalogue data, a line of character and the two
// pictures of its real render.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/FactoryPresets.h"
#include "HitPictures.h"
#include "Html.h"
#include "ManualNotes.h"
#include "ManualSections.h"

namespace tarrabel::manual {
namespace {

constexpr const char* waveformColour = "#2f8f5b";
constexpr const char* spectrumColour = "#c4661b";

// The render of preset `number` (1..20) in the kit folder: the file whose name starts with
// its two digits and a blank.
std::filesystem::path renderOf(const std::filesystem::path& kitFolder, int number) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d ", number);
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(kitFolder, code)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && entry.path().extension() == ".wav") return entry.path();
    }
    return {};
}

double peakDb(const Hit& hit) {
    double peak = 0;
    for (const double x : hit.samples) peak = std::max(peak, std::abs(x));
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

}  // namespace

bool presetSection(const std::filesystem::path& kitFolder, std::string& html, std::string& error) {
    html.clear();
    for (int i = 0; i < factoryPresetCount; ++i) {
        const FactoryPreset& preset = presets()[static_cast<unsigned>(i)];
        const std::filesystem::path path = renderOf(kitFolder, i + 1);
        if (path.empty()) {
            error = "no render of preset " + std::to_string(i + 1) + " in " + kitFolder.string();
            return false;
        }
        Hit hit;
        if (!readHit(path, hit, error)) return false;
        const std::string title = preset.name;
        html += "<section class=\"preset\" id=\"preset-" + std::to_string(i + 1) + "\">\n";
        html += "<h3>" + escaped(title) + "</h3>\n";
        html += "<p class=\"character\">" + escaped(presetCharacters[static_cast<unsigned>(i)]) +
                "</p>\n";
        html += "<p class=\"facts\">" + escaped(preset.genre) + " &middot; made at " +
                std::to_string(preset.tempo) + " BPM &middot; one hit at note 36: " +
                number(1000.0 * static_cast<double>(hit.samples.size()) / hit.sampleRate, 0) +
                " ms, peak " + number(peakDb(hit), 1) + " dBFS</p>\n";
        html += "<div class=\"pictures\"><figure>" + waveformSvg(hit, waveformColour) +
                "<figcaption>Waveform</figcaption></figure><figure>" +
                spectrumSvg(hit, spectrumColour) +
                "<figcaption>Spectrum of the first 0.5 s</figcaption></figure></div>\n";
        html += "</section>\n";
    }
    return true;
}

}  // namespace tarrabel::manual
