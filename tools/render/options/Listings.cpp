/*
 * Builds both listings as one string for the caller to print. The parameter table comes from
 * `specs`; the preset list joins the built-in presets with the files in the user's folder. Trouble
 * with that folder does not drop the presets already listed: the text is returned and `error` set
 * beside it.
 */
#include "options/Listings.h"

#include <cstdio>
#include <system_error>

#include "Core/FactoryPresets.h"
#include "Core/Parameters.h"
#include "UserPresets/PresetFiles.h"
#include "UserPresets/PresetFolder.h"
#include "options/RenderJob.h"
#include "options/SetText.h"

namespace tarrabel {

std::string parameterList() {
    std::string text;
    char line[256];
    // The column widths must match those of the rows below, or the headings drift off their
    // columns.
    std::snprintf(line, sizeof line, "%-5s  %-22s %-4s %8s %8s  %-13s %-10s %-5s %s\n", "index",
                  "name", "unit", "min", "max", "default", "normalized", "scale", "steps");
    text += line;
    for (unsigned i = 0; i < paramCount; ++i) {
        const ParamSpec& spec = specs[i];
        const double normal = normalized(i, spec.defaultValue);
        char normalText[32];
        std::snprintf(normalText, sizeof normalText, "%.6g", normal);
        std::snprintf(line, sizeof line, "%-5u  %-22s %-4s %8s %8s  %-13s %-10s %-5s %d\n", i,
                      qualifiedParamName(i).c_str(), spec.unit, shortestText(spec.min).c_str(),
                      shortestText(spec.max).c_str(), display(i, normal).c_str(), normalText,
                      spec.logarithmic ? "log" : "lin", spec.stepCount);
        text += line;
    }
    return text;
}

std::string presetList(std::string& error) {
    error.clear();
    std::string text;
    for (int k = 0; k < factoryPresetCount; ++k) {
        // Counted from 1, as readBlockAndPreset takes --preset: the entry at index 0 is printed as
        // 1.
        text += std::to_string(k + 1) + '\t' + presets()[static_cast<std::size_t>(k)].name + '\n';
    }
    std::filesystem::path folder;
    if (!userPresetFolder(folder, error)) {
        error = "cannot list your user presets: " + error;
        return text;
    }
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing)) {
        return text;
    }
    std::string message;
    // The name stored inside, which the editor shows; a file it cannot load is marked.
    for (const PresetFile& file : listPresetFiles(folder, message)) {
        UserPreset preset;
        std::string damage;
        // readPresetFile runs first and fills either `preset` or `damage`, so a file that fails
        // still gets its line and the loop goes on.
        text += file.path.string() + '\t' +
                (readPresetFile(file.path, preset, damage) ? preset.name : "damaged: " + damage) +
                '\n';
    }
    if (!message.empty()) {
        error = folder.string() + ": " + message;
    }
    return text;
}

}  // namespace tarrabel
