// The preset browser: the user preset folder, the preset menu, stepping through the ring
// of factory and user presets, the save and load dialogs and loading one file. It keeps
// nothing between calls: the folder is found and listed afresh on every action, and the
// current preset is whatever the model's preset session says.
#include <cmath>
#include <utility>

#include "Core/FactoryPresets.h"
#include "Editor/DisplayText.h"
#include "Editor/Editor.h"
#include "Editor/PresetMenu.h"
#include "Editor/ProposedName.h"
#include "EditorModel/EditorModel.h"
#include "UserPresets/FileOperations.h"
#include "UserPresets/PresetFiles.h"
#include "UserPresets/PresetFolder.h"

namespace tarrabel {
namespace {

#ifdef _WIN32
constexpr const char* cannotLocateFolder = "Cannot locate your Windows user folder.";
constexpr const char* cannotShowFolder = "Cannot open the preset folder in Explorer.";
#else
constexpr const char* cannotLocateFolder = "Cannot locate your home folder.";
constexpr const char* cannotShowFolder = "Cannot open the preset folder in a file manager.";
#endif
constexpr const char* cannotCreateFolder = "Cannot create your user preset folder.";
constexpr const char* dialogFailed = "The file dialog could not be opened.";
constexpr const char* wrongExtension = "Please use the .tarrabel file extension.";
constexpr const char* presetRejected =
    "Invalid preset name or settings. The current sound was kept.";
constexpr const char* saveTitle = "Save Tarrabel preset - choose a name";
constexpr const char* loadTitle = "Load Tarrabel preset";

// The preset menu opens just below the left end of the preset box.
constexpr double menuAnchorX = 478.0;
constexpr double menuAnchorY = 72.0;

// A preset is known by its file name without the extension. A name without a UTF-8 form
// stays empty, which no preset accepts.
std::string presetNameOf(const std::filesystem::path& path) {
    std::string name;
    if (!utf8FromPath(path.stem(), name)) name.clear();
    return name;
}

// The user presets as listed now; a listing problem is shown, and what was found is used.
std::vector<PresetFile> listUserPresets(Editor& editor) {
    std::filesystem::path folder;
    if (!editor.presetFolder(folder)) return {};
    std::string error;
    std::vector<PresetFile> entries = listPresetFiles(folder, error);
    if (!error.empty()) editor.presetError(error);
    return entries;
}

// One message for a step that passed presets it could not load.
std::string skippedMessage(const std::vector<std::string>& names, const std::string& error) {
    std::string message = "Skipped ";
    if (names.size() > 1) {
        message.append(std::to_string(names.size()));
        message.append(" presets that cannot be loaded. ");
    }
    message.append(1, '"');
    message.append(displayableUtf8(names.front()));
    message.append("\": ");
    message.append(error);
    return message;
}

}  // namespace

bool Editor::presetFolder(std::filesystem::path& path) {
    std::filesystem::path folder;
    std::string unused;  // the browser shows its own wording
    const bool located = platform.locatePresetFolder ? platform.locatePresetFolder(folder, unused)
                                                     : userPresetFolder(folder, unused);
    if (!located) {
        presetError(cannotLocateFolder);
        return false;
    }
    const bool created = platform.createPresetFolder ? platform.createPresetFolder(folder, unused)
                                                     : createUserPresetFolder(folder, unused);
    if (!created) {
        presetError(cannotCreateFolder);
        return false;
    }
    path = std::move(folder);
    return true;
}

void Editor::presetError(const std::string& message) {
    if (desktop) desktop->showMessage(message);
}

void Editor::openPresetFolder() {
    std::filesystem::path folder;
    if (!presetFolder(folder) || !desktop) return;
    if (!desktop->openFolder(folder)) presetError(cannotShowFolder);
}

void Editor::presetMenu() {
    if (!desktop) return;
    std::vector<PresetFile> entries = listUserPresets(*this);
    const std::string& userName = model.session().userPreset().name;
    const int checkedFactory = currentFactoryPreset(model);
    const Menu menu = presetMenuModel(checkedFactory, userName, entries);
    const int x = static_cast<int>(std::trunc(menuAnchorX * scale));
    const int y = static_cast<int>(std::trunc(menuAnchorY * scale));
    // The choice is carried out with the entries listed now, whatever the folder holds by then.
    desktop->showMenu(menu, x, y, [this, entries = std::move(entries)](int command) {
        if (command == saveAsCommand) {
            fileDialog(true);
        } else if (command == loadFileCommand) {
            fileDialog(false);
        } else if (command == openFolderCommand) {
            openPresetFolder();
        } else if (command >= factoryCommandBase &&
                   command < factoryCommandBase + factoryPresetCount) {
            loadFactoryPreset(model, command - factoryCommandBase);
        } else if (command >= userCommandBase &&
                   static_cast<std::size_t>(command - userCommandBase) < entries.size()) {
            loadFile(entries[static_cast<std::size_t>(command - userCommandBase)].path);
        }
        invalidate();
    });
}

void Editor::stepPreset(int delta) {
    const std::vector<PresetFile> entries = listUserPresets(*this);
    const std::string& userName = model.session().userPreset().name;
    int position = ringPosition(userName, currentFactoryPreset(model), entries);
    if (position < 0) {  // nothing to step from: start the ring again
        loadFactoryPreset(model, 0);
        return;
    }
    // Entries that fail to load are stepped over, so that none blocks the way round; the
    // factory presets always load, so this ends within one round.
    std::vector<std::string> skipped;
    std::string firstError;
    for (std::size_t tries = 0; tries < entries.size() + factoryPresetCount; ++tries) {
        position = ringStep(position, delta, entries.size());
        if (position < factoryPresetCount) {
            loadFactoryPreset(model, position);
            break;
        }
        const PresetFile& entry = entries[static_cast<std::size_t>(position - factoryPresetCount)];
        std::string error;
        if (loadFileAs(entry.path, error)) break;
        if (skipped.empty()) firstError = error;
        skipped.push_back(entry.name);
    }
    if (!skipped.empty()) presetError(skippedMessage(skipped, firstError));
}

void Editor::fileDialog(bool save) {
    if (!desktop) return;
    FileDialogRequest request;
    if (!presetFolder(request.folder)) return;
    request.save = save;
    request.title = save ? saveTitle : loadTitle;
    if (save) {
        request.proposedName =
            proposedPresetFileName(model.session().userPreset().name, currentFactoryPreset(model));
    }
    desktop->showFileDialog(request, [this, save](const FileDialogResult& result) {
        if (result.outcome == FileDialogResult::Outcome::cancelled) return;
        if (result.outcome == FileDialogResult::Outcome::failed) {
            presetError(dialogFailed);
            return;
        }
        if (!presetExtension(result.path)) {
            presetError(wrongExtension);
            return;
        }
        if (!save) {
            loadFile(result.path);
            return;
        }
        UserPreset preset;
        preset.name = presetNameOf(result.path);
        preset.values = currentSound(model);
        std::string error;
        if (!writePresetFile(result.path, preset, error)) {
            presetError(error);
            return;
        }
        rememberUserPreset(model, preset);
        invalidate();
    });
}

void Editor::loadFile(const std::filesystem::path& path) {
    std::string error;
    if (!loadFileAs(path, error)) presetError(error);
}

bool Editor::loadFileAs(const std::filesystem::path& path, std::string& error) {
    UserPreset preset;
    if (!readPresetFile(path, preset, error)) return false;  // nothing changed: no repaint
    preset.name = presetNameOf(path);
    const bool loaded = tarrabel::loadUserPreset(model, preset);
    if (!loaded) error = presetRejected;
    invalidate();
    return loaded;
}

}  // namespace tarrabel
