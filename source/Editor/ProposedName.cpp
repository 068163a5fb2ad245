#include "Editor/ProposedName.h"

#include <string_view>

#include "Core/FactoryPresets.h"

namespace tarrabel {
namespace {

constexpr std::string_view refusedInFileNames = "<>:\"/\\|?*";
constexpr const char* untitled = "My Tarrabel";

}  // namespace

std::string proposedPresetFileName(const std::string& userName, int factoryIndex) {
    std::string name;
    if (!userName.empty()) {
        name = userName;
    } else if (factoryIndex < 0 || factoryIndex >= factoryPresetCount) {
        name = untitled;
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
    // One space for every run of them, none at either end: "01  Warehouse 909" is offered
    // as "01 Warehouse 909".
    std::string tidy;
    for (char c : name) {
        if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
        tidy += c;
    }
    if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    if (tidy.empty()) tidy = untitled;
    return tidy + ".tarrabel";
}

}  // namespace tarrabel
