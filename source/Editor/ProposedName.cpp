#include "Editor/ProposedName.h"

#include <string_view>

#include "Plugin/Core/FactoryPresets.h"

namespace tarrabel {
namespace {

constexpr std::string_view refusedInFileNames = "<>:\"/\\|?*";

}  // namespace

std::string proposedPresetFileName(const std::string& userName, int factoryIndex) {
    std::string name;
    if (!userName.empty()) {
        name = userName;
    } else if (factoryIndex < 0 || factoryIndex >= factoryPresetCount) {
        name = "My Tarrabel";
    } else {
        name = presets()[static_cast<std::size_t>(factoryIndex)].name;
    }
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so replacing single
    // bytes replaces exactly the characters below U+0020 and those of the set.
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            refusedInFileNames.find(c) != refusedInFileNames.npos) {
            c = '-';
        }
    }
    return name + ".tarrabel";
}

}  // namespace tarrabel
