#include "Editor/PresetMenu.h"

#include <utility>

#include "Plugin/FactoryPresets.h"

namespace tarrabel {
namespace {

constexpr const char* emptyUserList = "No presets yet - use SAVE AS...";

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t sequenceLength(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80;  // the range of the second byte
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned b = byte(at + i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return length;
}

MenuItem commandItem(std::string text, int command, bool checked = false, bool grayed = false) {
    MenuItem item;
    item.text = std::move(text);
    item.command = command;
    item.checked = checked;
    item.grayed = grayed;
    return item;
}

MenuItem submenuItem(std::string text) {
    MenuItem item;
    item.text = std::move(text);
    return item;
}

}  // namespace

std::string displayableUtf8(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = sequenceLength(utf8, at);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(utf8, at, length);
            at += length;
        }
    }
    return shown;
}

Menu presetMenuModel(int checkedFactory, const std::string& userName,
                     const std::vector<PresetFile>& entries) {
    MenuItem factory = submenuItem("FACTORY PRESETS");
    for (int i = 0; i < factoryPresetCount; ++i) {
        factory.submenu.push_back(commandItem(presets()[static_cast<std::size_t>(i)].name,
                                              factoryCommandBase + i, i == checkedFactory));
    }
    MenuItem user = submenuItem("USER PRESETS");
    if (entries.empty()) {
        user.submenu.push_back(commandItem(emptyUserList, noPresetCommand, false, true));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        user.submenu.push_back(commandItem(displayableUtf8(entries[i].name),
                                           userCommandBase + static_cast<int>(i),
                                           entries[i].name == userName));
    }
    MenuItem separator;
    separator.separator = true;
    Menu menu;
    menu.items = {std::move(factory),
                  std::move(user),
                  separator,
                  commandItem("Save as...", saveAsCommand),
                  commandItem("Load file...", loadFileCommand),
                  commandItem("Open user preset folder", openFolderCommand)};
    return menu;
}

int ringPosition(const std::string& userName, int factoryIndex,
                 const std::vector<PresetFile>& entries) {
    if (userName.empty())
        return factoryIndex >= 0 && factoryIndex < factoryPresetCount ? factoryIndex : -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == userName) return factoryPresetCount + static_cast<int>(i);
    }
    return -1;
}

int ringStep(int position, int delta, std::size_t userCount) {
    const long long size = factoryPresetCount + static_cast<long long>(userCount);
    const long long moved = (static_cast<long long>(position) + delta) % size;
    return static_cast<int>(moved < 0 ? moved + size : moved);
}

}  // namespace tarrabel
