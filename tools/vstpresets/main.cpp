// tarrabel-vstpresets: writes the factory presets of a Tarrabel bundle as VST 3 preset files,
// or prints the processor class id those files carry (the name of the bundle's snapshots).
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "FactoryPresetExport.h"
#include "VstPresetFile.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

constexpr const char* usage =
    "Usage: tarrabel-vstpresets --module BUNDLE --out FOLDER\n"
    "       tarrabel-vstpresets --module BUNDLE --class-id\n"
    "Writes every factory preset of the Tarrabel.vst3 BUNDLE into FOLDER as\n"
    "\"<name>.vstpreset\", or prints the processor class id.\n";

int fail(const std::string& message) {
    std::cerr << "tarrabel-vstpresets: " << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string module, out;
    bool classId = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << usage;
            return 0;
        }
        if (args[i] == "--class-id") {
            classId = true;
        } else if (args[i] == "--module" || args[i] == "--out") {
            if (i + 1 == args.size()) return fail(std::string(args[i]) + " needs a value");
            (args[i] == "--module" ? module : out) = args[i + 1];
            ++i;
        } else {
            return fail("unexpected argument '" + std::string(args[i]) + "'\n" + usage);
        }
    }
    if (module.empty() || classId == !out.empty())
        return fail(std::string("give --module and one of --out and --class-id\n") + usage);

    std::string error;
    const auto loaded = tarrabel::Module::load(tarrabel::utf8Path(module), error);
    if (!loaded) return fail(error);
    if (classId) {
        const tarrabel::ClassRecord* record = loaded->findClass(kVstAudioEffectClass);
        if (record == nullptr) return fail("the module has no audio processor class");
        std::cout << tarrabel::classIdText(record->cid) << '\n';
        return 0;
    }
    std::vector<tarrabel::ExportedPreset> written;
    if (!tarrabel::exportFactoryPresets(loaded, tarrabel::utf8Path(out), written, error))
        return fail(error);
    std::cout << "Wrote " << written.size() << " presets into " << out << '\n';
    return 0;
}
