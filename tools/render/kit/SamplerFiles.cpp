/*
 * Turns one sound's files into the text of an SFZ or a DecentSampler instrument; writing it to
 * disk is left to the caller. Both formats take their key and velocity ranges from mapRegions and
 * their sample paths from samplePath, and write one entry per region. On failure they return an
 * empty string, so callers test for that and read `error`.
 */
#include "kit/SamplerFiles.h"

#include <algorithm>
#include <cstdio>

#include "VstPresetFile.h"
#include "kit/KitMapping.h"
#include "options/RenderJob.h"

namespace tarrabel {
namespace {

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Gives 0 for a kit without files.
double longest(const SamplerKit& kit) {
    double most = 0.0;
    for (const KitEntry& f : kit.files) most = std::max(most, f.seconds);
    return most;
}

}  // namespace

std::string samplePath(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // A file beside the tool's working folder has an empty folder: ".".
    std::error_code ignored;
    // lexically_relative compares the paths as text, so both are made absolute and normalized
    // first. The error_code overloads report a failure without throwing.
    const std::filesystem::path from =
        std::filesystem::absolute(folder.empty() ? "." : folder, ignored).lexically_normal();
    const std::filesystem::path to = std::filesystem::absolute(file, ignored).lexically_normal();
    // A file /kit/wav/a.wav seen from /kit/map gives "../wav/a.wav". The result is empty when no
    // relative path exists, as between two Windows drives, and the absolute path is used then.
    const std::filesystem::path relative = to.lexically_relative(from);
    return (relative.empty() ? to : relative).generic_string();
}

std::string sfzText(const SamplerKit& kit, std::string& error) {
    const std::vector<KitRegion> regions = mapRegions(kit.files, error);
    if (regions.empty()) return {};
    std::string out = "// " + kit.name + ", rendered by " + kit.software + "\n";
    // pitch_keytrack counts cents per key, so 100 follows the keyboard in semitones and 0 plays
    // each sample at its own pitch. one_shot plays a sample to its end whatever the key does.
    out += "<group> amp_veltrack=0 pitch_keytrack=" + std::string(kit.tracksKeys ? "100" : "0") +
           " loop_mode=one_shot\n";
    for (const KitRegion& r : regions) {
        const std::string path = samplePath(r.file, kit.folder);
        // An opcode's value runs to the next "name=" or the line's end.
        if (path.find_first_of("=\n\r") != std::string::npos) {
            error = printable(path) + ": an SFZ file cannot name a sample with " +
                    (path.find('=') != std::string::npos ? "'='" : "a line break") + " in it";
            return {};
        }
        out += "<region> lokey=" + std::to_string(r.loKey) + " hikey=" + std::to_string(r.hiKey) +
               " pitch_keycenter=" + std::to_string(r.rootKey) +
               " lovel=" + std::to_string(r.loVel) + " hivel=" + std::to_string(r.hiVel) +
               " sample=" + path + "\n";
    }
    return out;
}

std::string dsPresetText(const SamplerKit& kit, std::string& error) {
    const std::vector<KitRegion> regions = mapRegions(kit.files, error);
    if (regions.empty()) return {};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!-- " + xmlEscaped(kit.name) + ", rendered by " + xmlEscaped(kit.software) + " -->\n";
    out += "<DecentSampler minVersion=\"1.0.0\">\n  <groups>\n";
    // The envelope holds each hit at full level until the file ends.
    out += "    <group name=\"" + xmlEscaped(kit.name) + "\" ampVelTrack=\"0\" pitchKeyTrack=\"" +
           (kit.tracksKeys ? "1" : "0") + "\" attack=\"0\" decay=\"0\" sustain=\"1\" release=\"" +
           seconds(longest(kit)) + "\">\n";
    for (const KitRegion& r : regions) {
        // A '=' in the path needs no refusal here as it does in sfzText, because the path sits in
        // a quoted attribute.
        out += "      <sample path=\"" + xmlEscaped(samplePath(r.file, kit.folder)) +
               "\" rootNote=\"" + std::to_string(r.rootKey) + "\" loNote=\"" +
               std::to_string(r.loKey) + "\" hiNote=\"" + std::to_string(r.hiKey) + "\" loVel=\"" +
               std::to_string(r.loVel) + "\" hiVel=\"" + std::to_string(r.hiVel) + "\"/>\n";
    }
    out += "    </group>\n  </groups>\n</DecentSampler>\n";
    return out;
}

}  // namespace tarrabel
