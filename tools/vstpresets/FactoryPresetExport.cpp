#include "FactoryPresetExport.h"

#include <string_view>
#include <system_error>

#include "HostController.h"
#include "PluginInstance.h"
#include "VstPresetFile.h"

namespace tarrabel {
namespace {

constexpr double exportRate = 48000.0;
constexpr Steinberg::int32 exportBlock = 64;

}  // namespace

std::filesystem::path presetFileName(const std::string& title) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    if (title.empty() || title.back() == ' ' || title.back() == '.') return {};
    for (const char c : title)
        if (static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos)
            return {};
    return utf8Path(title + ".vstpreset");
}

bool exportFactoryPresets(const std::shared_ptr<Module>& module,
                          const std::filesystem::path& folder, std::vector<ExportedPreset>& written,
                          std::string& error) {
    error.clear();
    written.clear();
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = "Cannot make " + folder.string() + ": " + failure.message();
        return false;
    }
    for (int index = 0;; ++index) {
        std::unique_ptr<PluginInstance> processor = PluginInstance::create(module, error);
        if (!processor ||
            !processor->setup(exportRate, exportBlock, Steinberg::Vst::kSample32, error))
            return false;
        std::unique_ptr<HostController> host = HostController::create(module, *processor, error);
        if (!host) return false;
        std::string refused;
        if (!host->loadFactoryPreset(index, refused)) {
            if (index > 0) return true;  // past the last preset
            error = refused;
            return false;
        }
        // The edits reach the processor with the next block, as in a DAW.
        if (processor->processBlock(exportBlock) != Steinberg::kResultOk) {
            error = "The processor failed to process preset " + std::to_string(index + 1) + ".";
            return false;
        }
        VstPreset preset;
        if (!host->saveVstPreset(factoryPresetCategory, preset, error)) return false;
        const std::string title = host->presetTitle();
        const std::filesystem::path name = presetFileName(title);
        if (name.empty()) {
            error = "The title \"" + title + "\" of preset " + std::to_string(index + 1) +
                    " cannot be a file name.";
            return false;
        }
        if (!writeVstPresetFile(folder / name, preset, error)) return false;
        written.push_back({title, folder / name});
    }
}

}  // namespace tarrabel
