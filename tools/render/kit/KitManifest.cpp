#include "kit/KitManifest.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "kit/SamplerFiles.h"

namespace tarrabel {

std::string manifestText(const ManifestHeader& header, const std::vector<KitEntry>& files,
                         const std::filesystem::path& folder) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const KitEntry& f : files) {
        nlohmann::ordered_json entry;
        entry["file"] = samplePath(f.file, folder);
        entry["preset"] = f.preset;
        entry["number"] = f.presetNumber ? nlohmann::ordered_json(*f.presetNumber) : nullptr;
        entry["velocity"] = f.velocity;
        entry["note"] = f.note;
        entry["pitch_hz"] = f.pitchHz ? nlohmann::ordered_json(*f.pitchHz) : nullptr;
        entry["key"] = f.key.empty() ? nullptr : nlohmann::ordered_json(f.key);
        entry["frames"] = f.frames;
        entry["length"] = f.seconds;
        entry["peak"] = f.peak > 0.0 ? nlohmann::ordered_json(20.0 * std::log10(f.peak)) : nullptr;
        entry["true_peak"] = f.truePeak && *f.truePeak > 0.0
                                 ? nlohmann::ordered_json(20.0 * std::log10(*f.truePeak))
                                 : nullptr;
        entry["loudness"] = f.loudness ? nlohmann::ordered_json(*f.loudness) : nullptr;
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json manifest;
    manifest["tool"] = header.software;
    manifest["version"] = header.version;
    manifest["rate"] = header.rate;
    manifest["format"] = header.format;
    manifest["type"] = header.type;
    manifest["channels"] = header.channels;
    manifest["files"] = std::move(list);
    // Names that are not valid UTF-8 are kept readable rather than refused.
    return manifest.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace tarrabel
