// The editor's file dialogs on Linux, all asynchronous: the desktop's own file chooser
// through the XDG desktop portal where it runs, else zenity or kdialog from PATH; the
// answer arrives through a descriptor watched by the host's run loop and the completion
// runs then. User-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Editor/EditorDesktop.h"
#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

// What a dialog needs of the editor's window.
struct ChooserContext {
    EditorRunLoop* runLoop = nullptr;
    unsigned long ownerWindow = 0;  // the host's top-level X window, for the dialog to stay above
    // Tells the user that this desktop has no file dialog at all.
    std::function<void()> noDialog;
};

// A dialog in progress. Destroying it closes the dialog; its completion is then not called.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Called on the window's timer: lets a helper's exit be noticed after its output ended.
    virtual void tick() {}
};

// Called once with the result; the chooser may be destroyed from inside it.
using ChooserDone = std::function<void(const FileDialogResult& result)>;

// Starts the first dialog this desktop offers; null when it offers none (nothing was
// called then). A portal that fails to answer hands over to a helper program; when there is
// none either, `noDialog` and then the completion (cancelled) are called.
std::unique_ptr<FileChooser> startFileChooser(const FileDialogRequest& request,
                                              const ChooserContext& context, ChooserDone done);

// --- the parts, for tests ---------------------------------------------------------------
enum class HelperKind { zenity, kdialog };
// The argument vector for a helper program at `program` (its path).
std::vector<std::string> helperArguments(HelperKind kind, const std::string& program,
                                         const FileDialogRequest& request,
                                         unsigned long ownerWindow);
// A helper's answer: exit code and standard output. Saving, a chosen name without any
// extension gets ".tarrabel", as the desktop dialogs of other systems add the default one.
FileDialogResult helperResult(int exitCode, const std::string& output, bool save);
// The path of a "file://" URI (percent escapes decoded); nullopt for anything else.
std::optional<std::string> pathFromFileUri(const std::string& uri);
// Adds ".tarrabel" to a saved name without an extension.
std::filesystem::path withDefaultExtension(const std::filesystem::path& chosen);

// The portal's dialog; null when no portal answers on the session bus.
std::unique_ptr<FileChooser> startPortalChooser(const FileDialogRequest& request,
                                                const ChooserContext& context, ChooserDone done,
                                                std::function<void()> unavailable);
// zenity or kdialog, whichever PATH has first; null when neither starts.
std::unique_ptr<FileChooser> startHelperChooser(const FileDialogRequest& request,
                                                const ChooserContext& context,
                                                const ChooserDone& done);

}  // namespace tarrabel
