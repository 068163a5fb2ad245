// The desktop's services as a test double: it records the menus, dialogs, messages and
// folders the editor asks for and answers menus and dialogs as a test chooses, on the spot
// like the Win32 back end. Everything on the test's thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Editor/EditorDesktop.h"

namespace tarrabel::test {

struct ShownMenu {
    Menu menu;
    int x = 0;
    int y = 0;
};

class ScriptedDesktop final : public EditorDesktop {
public:
    std::vector<ShownMenu> menus;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::string> messages;
    std::vector<std::filesystem::path> openedFolders;

    // The answers: the command chosen in a menu (0: dismissed), a dialog's outcome, and
    // whether the file browser starts.
    std::function<int(const Menu&)> chooseMenu = [](const Menu&) { return 0; };
    std::function<FileDialogResult(const FileDialogRequest&)> answerDialog =
        [](const FileDialogRequest&) { return FileDialogResult{}; };
    bool folderOpens = true;

    void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) override {
        menus.push_back({menu, clientX, clientY});
        done(chooseMenu(menu));
    }
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override {
        dialogs.push_back(request);
        done(answerDialog(request));
    }
    void showMessage(const std::string& utf8) override { messages.push_back(utf8); }
    bool openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
        return folderOpens;
    }
};

}  // namespace tarrabel::test
