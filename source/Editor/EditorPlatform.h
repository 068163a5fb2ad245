// Where an editor's native parts come from: the platform of the build (one implementation
// file per platform, Win32/ and Linux/), or a test's scripted one. The Editor asks for them
// when it is attached and drops them when it is removed. User-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Editor/EditorDesktop.h"
#include "Editor/EditorWindow.h"
#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

class Editor;

// One attached editor's window and the desktop's services over it. The desktop may use the
// window, so it goes first (members are destroyed in reverse order).
struct NativeParts {
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<EditorDesktop> desktop;
};

struct EditorPlatform {
    // The one platform type `attached` accepts ("HWND" on Windows); null: none at all.
    const char* type = nullptr;
    // Creates the child window of `editor` in `parent`, width x height device pixels, with
    // its 50 ms timer running on `runLoop` (the host's, where the platform needs one), and
    // the desktop's services over it. Both null when it cannot (an unusable parent, no
    // display, no run loop where one is needed); nothing is left behind then.
    std::function<NativeParts(Editor& editor, void* parent, EditorRunLoop* runLoop, int width,
                              int height)>
        open;
    // The user preset folder: where it is (not created), and the same created with every
    // missing parent; both false with a message on failure. Empty: the user's own folder
    // (userPresetFolder and createUserPresetFolder); tests give a folder of their own.
    std::function<bool(std::filesystem::path& folder, std::string& error)> locatePresetFolder;
    std::function<bool(std::filesystem::path& folder, std::string& error)> createPresetFolder;
};

// The native platform of this build.
EditorPlatform nativeEditorPlatform();

// Graphics library start-up for one editor (GDI+ on Windows); 0 when nothing was started.
std::uintptr_t startGraphics();
void stopGraphics(std::uintptr_t token);

}  // namespace tarrabel
