// The desktop's services for the editor on Windows: the modal menus, file dialogs, warnings
// and shell calls of Win32Dialogs, owned by the editor's window. Each completion runs right
// after its modal call returns, unless the editor dropped this object meanwhile (a host
// that removes the view from inside the modal loop). User-interface thread.
#pragma once

#include <memory>

#include "Editor/EditorDesktop.h"
#include "Editor/Win32/Win32Window.h"

namespace tarrabel {

class Win32Desktop final : public EditorDesktop {
public:
    // Lives no longer than `window`.
    explicit Win32Desktop(const Win32Window& window) : window(window) {}
    ~Win32Desktop() override { *alive = false; }
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    void showMenu(const Menu& menu, int clientX, int clientY, MenuDone done) override;
    void showFileDialog(const FileDialogRequest& request, FileDialogDone done) override;
    void showMessage(const std::string& utf8) override;
    bool openFolder(const std::filesystem::path& folder) override;

private:
    const Win32Window& window;
    // Cleared on destruction, so a modal call that outlives this object skips its completion.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tarrabel
