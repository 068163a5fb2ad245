/*
 * Puts the embedded editor into a window of the host and answers the host's gui, timer and
 * descriptor calls. The C tables at the end find the ClapGui through the plug-in's instance
 * pointer and forward to its methods. An editor is first created, then given a parent, and from
 * then on can be hidden and shown. Outside Windows a HostLoop lends the host's timers and watches
 * to the editor, whose registrations point back into that loop and so must go before it.
 */
#include "Clap/ClapGui.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "Clap/ClapExtensions.h"
#include "clap/ext/gui.h"
#include "clap/ext/timer-support.h"

namespace tarrabel::clap {
namespace {

#if defined(_WIN32)
// The one window system this build accepts: supported and setParent both compare the host's string
// with it.
constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* windowApi = CLAP_WINDOW_API_X11;
#endif

// The editor's 4:3 canvas (1040 x 780 at scale 1): the shape a host's resizing keeps.
constexpr uint32_t aspectWidth = 4;
constexpr uint32_t aspectHeight = 3;
constexpr uint32_t smallestWidth = 520;

class ClapGui;

// The host's timers and descriptor watches as the editor's run loop. A registration's
// function lives in a table by the host's id, so that one undone from inside its own call
// (or a late call for an id already gone) finds nothing to run.
class HostLoop final : public EditorRunLoop {
public:
    // Either extension may be null when the host lacks it; startTimer and watch test for that
    // before they call.
    HostLoop(const clap_host_t* host, const clap_host_timer_support_t* timers,
             const HostPosixFdSupport* fds)
        : host(host), timers(timers), fds(fds) {}

    std::unique_ptr<Registration> startTimer(unsigned milliseconds,
                                             std::function<void()> onTimer) override {
        clap_id id = CLAP_INVALID_ID;
        // Null tells the editor that no timer runs, either because the host has no timer support
        // or because it refused this one.
        if (timers == nullptr || !timers->register_timer(host, milliseconds, &id)) return nullptr;
        timerCalls[id] = std::make_shared<std::function<void()>>(std::move(onTimer));
        // The returned object is the timer's lifetime: destroying it stops the timer. It holds a
        // plain pointer to this loop, so it must not outlive it.
        return std::make_unique<Undo>([this, id] {
            // The table entry goes first, so a call that still arrives while the host unregisters
            // the timer finds nothing to run.
            timerCalls.erase(id);
            timers->unregister_timer(host, id);
        });
    }

    // Gives back a registration even when nothing is watched, unlike startTimer, so null is no
    // sign of a missing watch here.
    std::unique_ptr<Registration> watch(int fd, std::function<void()> onReadable) override {
        // Without the host's watch the editor's timer drains the connection by itself.
        if (fds == nullptr || !fds->register_fd(host, fd, fdRead | fdError))
            return std::make_unique<Undo>([] {});
        fdCalls[fd] = std::make_shared<std::function<void()>>(std::move(onReadable));
        return std::make_unique<Undo>([this, fd] {
            fdCalls.erase(fd);
            fds->unregister_fd(host, fd);
        });
    }

    void onTimer(clap_id id) { call(timerCalls, id); }
    void onFd(int fd) { call(fdCalls, fd); }

private:
    class Undo final : public Registration {
    public:
        explicit Undo(std::function<void()> undo) : undo(std::move(undo)) {}
        // The undo step runs exactly here, once, when the owner drops the registration.
        ~Undo() override { undo(); }

    private:
        std::function<void()> undo;
    };

    template <typename Key>
    static void call(std::map<Key, std::shared_ptr<std::function<void()>>>& table, Key key) {
        const auto found = table.find(key);
        if (found == table.end()) return;
        // The function may drop its own registration, which erases the table entry. This second
        // shared pointer keeps the function alive until it has returned; without it the code would
        // be destroyed while it runs.
        const std::shared_ptr<std::function<void()>> keep = found->second;
        (*keep)();
    }

    const clap_host_t* host;
    const clap_host_timer_support_t* timers;
    const HostPosixFdSupport* fds;
    // Shared pointers rather than plain functions, so that call() can hold one beyond its removal
    // from the table.
    std::map<clap_id, std::shared_ptr<std::function<void()>>> timerCalls;
    std::map<int, std::shared_ptr<std::function<void()>>> fdCalls;
};

class ClapGui final : public Gui, private EditorFrame {
public:
    // Runs inside Plugin::init through the gui factory, the earliest point at which CLAP lets a
    // plug-in ask the host for extensions. The editor factory is kept by reference and has to
    // outlive this object.
    ClapGui(Plugin& plugin, const EditorFactory& editors) : plugin(plugin), editors(editors) {
        const clap_host_t* host = plugin.host();
        auto hostExtension = [host](const char* id) {
            return host->get_extension != nullptr ? host->get_extension(host, id) : nullptr;
        };
        hostGui = static_cast<const clap_host_gui_t*>(hostExtension(CLAP_EXT_GUI));
#if !defined(_WIN32)
        // Made even when the host offers neither extension; the loop then holds null pointers and
        // copes with them itself.
        loop = std::make_unique<HostLoop>(
            host,
            static_cast<const clap_host_timer_support_t*>(hostExtension(CLAP_EXT_TIMER_SUPPORT)),
            static_cast<const HostPosixFdSupport*>(hostExtension(posixFdSupportExtension)));
#endif
    }

    // Takes the editor down while the loop still exists, since the editor's registrations call
    // into the loop as they are undone.
    ~ClapGui() override { destroy(); }

    // Asked by Plugin::extension for ids the plug-in does not answer itself. The timer and
    // descriptor tables are offered only where a loop exists to receive their calls.
    const void* extension(const char* id) override {
        if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &guiTable;
#if !defined(_WIN32)
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timerTable;
        if (std::strcmp(id, posixFdSupportExtension) == 0) return &fdTable;
#endif
        return nullptr;
    }

private:
    // The cast holds because these tables are handed out only by a ClapGui that the plug-in owns.
    // The thread rule is checked here once for the table entries that pass through.
    static ClapGui& of(const clap_plugin_t* p) {
        auto* self = static_cast<Plugin*>(p->plugin_data);
        self->threads().mainThread("a gui call");
        return *static_cast<ClapGui*>(self->gui());
    }

    bool supported(const char* api, bool floating) const {
        return !floating && api != nullptr && std::strcmp(api, windowApi) == 0 &&
               editors.create != nullptr;
    }

    bool create(const char* api, bool floating) {
        // A second create without a destroy between is refused, so a live editor is not replaced
        // under its window.
        if (editor || !supported(api, floating)) return false;
        // No window opens yet: the editor only gets its model here, and attach in setParent gives
        // it a place to appear.
        editor = editors.create(plugin.editorModel());
        return editor != nullptr;
    }

    void destroy() {
        // The window is closed while the editor object is still whole, and only then is the editor
        // deleted.
        if (editor) editor->detach();
        editor.reset();
        // Forgotten so that an editor created later cannot be shown in the old window before it
        // has a parent of its own.
        parent = nullptr;
    }

    bool setScale(double scale) { return editor && editor->setContentScale(scale); }

    bool getSize(uint32_t* width, uint32_t* height) {
        if (!editor || width == nullptr || height == nullptr) return false;
        const EditorSize size = editor->size();
        *width = static_cast<uint32_t>(size.width);
        *height = static_cast<uint32_t>(size.height);
        return true;
    }

    static bool resizeHints(clap_gui_resize_hints_t* hints) {
        // The fields are: resizable across, resizable down, keep the aspect ratio, then the ratio
        // itself.
        if (hints == nullptr) return false;
        *hints = {true, true, true, aspectWidth, aspectHeight};
        return true;
    }

    // The largest 4:3 size within the given one, no smaller than half the canvas.
    bool adjustSize(uint32_t* width, uint32_t* height) const {
        if (!editor || width == nullptr || height == nullptr) return false;
        uint32_t w = *width;
        // The products are taken in 64 bits because a large size would overflow 32. For 1000 x
        // 600, 3000 is more than 2400, so the height decides and the width becomes 600 * 4 / 3 =
        // 800.
        if (static_cast<uint64_t>(w) * aspectHeight > static_cast<uint64_t>(*height) * aspectWidth)
            w = static_cast<uint32_t>(static_cast<uint64_t>(*height) * aspectWidth / aspectHeight);
        // Rounding down to a multiple of 4 keeps the height a whole number: 801 x 700 gives 800 x
        // 600. The lower limit wins over the host's size, so 300 x 300 gives 520 x 390.
        w = std::max(w - w % aspectWidth, smallestWidth);
        *width = w;
        *height = w / aspectWidth * aspectHeight;
        return true;
    }

    bool setSize(uint32_t width, uint32_t height) {
        // The limits also keep both casts to int in range. The shape is not corrected here; that
        // is the part of adjustSize.
        if (!editor || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
        editor->setSize({static_cast<int>(width), static_cast<int>(height)});
        return true;
    }

    bool setParent(const clap_window_t* window) {
        // An editor that is already attached is refused, so moving it to another parent needs a
        // hide or a destroy first.
        if (!editor || window == nullptr || window->api == nullptr ||
            std::strcmp(window->api, windowApi) != 0 || editor->attached())
            return false;
#if defined(_WIN32)
        void* native = window->win32;
#else
        // "X11EmbedWindowID": the window id as a pointer.
        void* native = reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<uintptr_t>(window->x11));
#endif
        if (native == nullptr || !editor->attach(native, *this)) return false;
        // Kept only after a successful attach, so show() fails until a parent has once worked.
        parent = native;
        return true;
    }

    // Hidden, the editor's window is closed (its timer with it); shown, it opens again in the
    // parent it had.
    bool show() {
        if (!editor || parent == nullptr) return false;
        // Showing an editor whose window is open succeeds and changes nothing.
        return editor->attached() || editor->attach(parent, *this);
    }

    // Keeps the editor and its parent, which is what lets show() attach it again.
    bool hide() {
        if (!editor) return false;
        editor->detach();
        return true;
    }

    // --- EditorFrame ---
    bool canRequestSize() const override {
        return hostGui != nullptr && hostGui->request_resize != nullptr;
    }
    void requestSize(int width, int height) override {
        // Tested before the casts, as a negative size would turn into a huge unsigned one.
        if (!canRequestSize() || width <= 0 || height <= 0) return;
        const auto w = static_cast<uint32_t>(width);
        const auto h = static_cast<uint32_t>(height);
        // An accepted size is the window's: the host need not call set_size.
        if (hostGui->request_resize(plugin.host(), w, h) && editor)
            editor->setSize({width, height});
    }
    // Null on Windows, where no loop is made.
    EditorRunLoop* runLoop() override { return loop.get(); }

    Plugin& plugin;
    const EditorFactory& editors;
    const clap_host_gui_t* hostGui = nullptr;
    std::unique_ptr<HostLoop> loop;          // outlives the editor's window
    std::unique_ptr<EmbeddedEditor> editor;  // goes first
    void* parent = nullptr;

    static const clap_plugin_gui_t guiTable;
    static const clap_plugin_timer_support_t timerTable;
    static const PluginPosixFdSupport fdTable;
};

// The entries are matched to CLAP's struct by position, so their order must stay. The two that
// serve floating windows, the transient parent and the title suggestion, do nothing, since a
// floating editor is refused in supported().
const clap_plugin_gui_t ClapGui::guiTable{
    [](const clap_plugin_t* p, const char* api, bool floating) {
        return of(p).supported(api, floating);
    },
    [](const clap_plugin_t* /*p*/, const char** api, bool* floating) {
        if (api == nullptr || floating == nullptr) return false;
        *api = windowApi;
        *floating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool floating) {
        return of(p).create(api, floating);
    },
    [](const clap_plugin_t* p) { of(p).destroy(); },
    [](const clap_plugin_t* p, double scale) { return of(p).setScale(scale); },
    [](const clap_plugin_t* p, uint32_t* w, uint32_t* h) { return of(p).getSize(w, h); },
    [](const clap_plugin_t* p) { return of(p).editor != nullptr; },
    [](const clap_plugin_t* /*p*/, clap_gui_resize_hints_t* hints) { return resizeHints(hints); },
    [](const clap_plugin_t* p, uint32_t* w, uint32_t* h) { return of(p).adjustSize(w, h); },
    [](const clap_plugin_t* p, uint32_t w, uint32_t h) { return of(p).setSize(w, h); },
    [](const clap_plugin_t* p, const clap_window_t* window) { return of(p).setParent(window); },
    [](const clap_plugin_t* /*p*/, const clap_window_t* /*window*/) { return false; },
    [](const clap_plugin_t* /*p*/, const char* /*title*/) {},
    [](const clap_plugin_t* p) { return of(p).show(); },
    [](const clap_plugin_t* p) { return of(p).hide(); },
};

const clap_plugin_timer_support_t ClapGui::timerTable{[](const clap_plugin_t* p, clap_id id) {
    if (of(p).loop) of(p).loop->onTimer(id);
}};

// The flags are not looked at: an error on the descriptor wakes the same function as readable
// data.
const PluginPosixFdSupport ClapGui::fdTable{[](const clap_plugin_t* p, int fd, uint32_t) {
    if (of(p).loop) of(p).loop->onFd(fd);
}};

}  // namespace

std::unique_ptr<Gui> makeGui(Plugin& plugin, const EditorFactory& editors) {
    // With no gui the plug-in answers null for the gui, timer and descriptor extensions.
    if (editors.create == nullptr) return nullptr;
    return std::make_unique<ClapGui>(plugin, editors);
}

}  // namespace tarrabel::clap
