#include "Editor/PresetMenu.h"

#include <utility>

#include "Core/FactoryPresets.h"
#include "Editor/DisplayText.h"

namespace tarrabel {
namespace {

constexpr const char* emptyUserList = "No presets yet - use SAVE AS...";

MenuItem submenuItem(std::string text) {
    MenuItem item;
    item.text = std::move(text);
    return item;
}

}  // namespace

MenuItem commandItem(std::string text, int command, bool checked, bool grayed) {
    MenuItem item;
    item.text = std::move(text);
    item.command = command;
    item.checked = checked;
    item.grayed = grayed;
    return item;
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
