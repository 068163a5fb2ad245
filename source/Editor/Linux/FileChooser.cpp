#include "Editor/Linux/FileChooser.h"

#include <utility>

#include "Editor/Linux/ChildProcess.h"
#include "Editor/Linux/RunLoopHandlers.h"

namespace tarrabel {
namespace {

constexpr const char* presetFilterName = "Tarrabel presets (*.tarrabel)";
constexpr const char* presetPattern = "*.tarrabel";

// zenity or kdialog: started once, its output collected until the pipe ends, done when it
// has exited.
class HelperChooser final : public FileChooser {
public:
    HelperChooser(std::unique_ptr<ChildProcess> process, bool save, ChooserDone done)
        : process(std::move(process)), save(save), done(std::move(done)) {}

    bool watch(EditorRunLoop& loop) {
        return output.start(loop, process->outputDescriptor(), [this] { onReadable(); });
    }

    // Also reads the pipe: a host that never calls the watch still gets the answer.
    void tick() override {
        if (outputEnded) {
            finishIfExited();
        } else {
            onReadable();
        }
    }

private:
    void onReadable() {
        if (process->readAvailable()) return;
        outputEnded = true;
        output.stop();
        finishIfExited();
    }

    void finishIfExited() {
        int status = 0;
        if (finished || !process->exited(status)) return;
        finished = true;
        ChooserDone call = std::move(done);
        call(helperResult(status, process->text(), save));  // may destroy this
    }

    std::unique_ptr<ChildProcess> process;
    bool save;
    ChooserDone done;
    HostFdWatch output;
    bool outputEnded = false;
    bool finished = false;
};

// The portal first; if it turns out not to answer, a helper program in its place.
class DesktopChooser final : public FileChooser {
public:
    DesktopChooser(const FileDialogRequest& request, const ChooserContext& context,
                   ChooserDone done)
        : request(request), context(context), done(std::move(done)) {}

    bool start() {
        current = startPortalChooser(
            request, context, [this](const FileDialogResult& result) { finish(result); },
            [this] { fallBack(); });
        if (!current) current = startHelper();
        return current != nullptr;
    }

    void tick() override {
        retired.reset();
        if (current) current->tick();
    }

private:
    std::unique_ptr<FileChooser> startHelper() {
        return startHelperChooser(request, context,
                                  [this](const FileDialogResult& result) { finish(result); });
    }

    void fallBack() {
        retired = std::move(current);  // still running the call that got here
        current = startHelper();
        if (current) return;
        if (context.noDialog) context.noDialog();
        finish(FileDialogResult{FileDialogResult::Outcome::cancelled, {}});
    }

    void finish(const FileDialogResult& result) {
        if (!done) return;
        ChooserDone call = std::move(done);
        call(result);  // may destroy this
    }

    FileDialogRequest request;
    ChooserContext context;
    ChooserDone done;
    std::unique_ptr<FileChooser> current;
    std::unique_ptr<FileChooser> retired;
};

}  // namespace

std::vector<std::string> helperArguments(HelperKind kind, const std::string& program,
                                         const FileDialogRequest& request,
                                         unsigned long ownerWindow) {
    std::string start = request.folder.string();
    if (!start.empty() && start.back() != '/') start += '/';
    if (request.save) start += request.proposedName;
    if (kind == HelperKind::zenity) {
        std::vector<std::string> arguments{
            program,         "--file-selection",
            "--title",       request.title,
            "--filename",    start,
            "--file-filter", std::string(presetFilterName) + " | " + presetPattern};
        if (request.save) {
            arguments.emplace_back("--save");
            arguments.emplace_back("--confirm-overwrite");
        }
        return arguments;
    }
    std::vector<std::string> arguments{program, "--title", request.title};
    if (ownerWindow != 0) {
        arguments.emplace_back("--attach");
        arguments.push_back(std::to_string(ownerWindow));
    }
    arguments.emplace_back(request.save ? "--getsavefilename" : "--getopenfilename");
    arguments.push_back(start);
    arguments.emplace_back(presetFilterName);
    return arguments;
}

std::filesystem::path withDefaultExtension(const std::filesystem::path& chosen) {
    if (chosen.empty() || chosen.filename().empty() || chosen.has_extension()) return chosen;
    std::filesystem::path extended = chosen;
    extended += ".tarrabel";
    return extended;
}

FileDialogResult helperResult(int exitCode, const std::string& output, bool save) {
    std::string path = output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // Another part of the host reaped the helper (-1): its output alone tells.
    const bool chose = exitCode == 0 || (exitCode == -1 && !path.empty());
    if (chose && !path.empty() && path.find('\n') == std::string::npos) {
        std::filesystem::path chosen(path);
        return {FileDialogResult::Outcome::chosen, save ? withDefaultExtension(chosen) : chosen};
    }
    if (exitCode == 1 || exitCode == -1 || (exitCode == 0 && path.empty())) {
        return {FileDialogResult::Outcome::cancelled, {}};
    }
    return {FileDialogResult::Outcome::failed, {}};
}

std::optional<std::string> pathFromFileUri(const std::string& uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string rest = uri.substr(scheme.size());
    // The authority: empty or "localhost" for a local file.
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.erase(0, slash);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const auto hex = [](char c) {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            const int high = hex(rest[i + 1]);
            const int low = hex(rest[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            const char byte = static_cast<char>(high * 16 + low);
            if (byte == '\0') return std::nullopt;
            path += byte;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::unique_ptr<FileChooser> startHelperChooser(const FileDialogRequest& request,
                                                const ChooserContext& context,
                                                const ChooserDone& done) {
    if (context.runLoop == nullptr) return nullptr;
    for (HelperKind kind : {HelperKind::zenity, HelperKind::kdialog}) {
        const std::string program = findOnPath(kind == HelperKind::zenity ? "zenity" : "kdialog");
        if (program.empty()) continue;
        auto process =
            ChildProcess::start(helperArguments(kind, program, request, context.ownerWindow), true,
                                ChildProcess::OnDestroy::terminate);
        if (!process) continue;
        auto chooser = std::make_unique<HelperChooser>(std::move(process), request.save, done);
        if (chooser->watch(*context.runLoop)) return chooser;
    }
    return nullptr;
}

std::unique_ptr<FileChooser> startFileChooser(const FileDialogRequest& request,
                                              const ChooserContext& context, ChooserDone done) {
    auto chooser = std::make_unique<DesktopChooser>(request, context, std::move(done));
    if (!chooser->start()) return nullptr;
    return chooser;
}

}  // namespace tarrabel
