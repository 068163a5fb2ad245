// The editor's window life as a format sees it, in no format's terms: the editor embedded
// in a native parent the host gives, its size and content-scale handshake, and what the
// host offers it (EditorFrame: resize requests and, on Linux, the run loop). A format's UI
// side (the VST 3 view, the LV2 UI, the CLAP GUI) holds an EmbeddedEditor that the module
// made with an EditorFactory, so that no format names the editor and the editor names no
// format. Every call is made on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tarrabel {

class EditorModel;

// The host's run loop, where the platform's own does not reach the editor (Linux: the
// editor's timers and its X connection's descriptor are served by the host).
class EditorRunLoop {
public:
    virtual ~EditorRunLoop() = default;

    // One timer or descriptor watch; destroying it ends the registration, also from inside
    // its own call (no call follows then).
    class Registration {
    public:
        virtual ~Registration() = default;
    };
    // Calls `onTimer` every `milliseconds`; null when the host refuses.
    virtual std::unique_ptr<Registration> startTimer(unsigned milliseconds,
                                                     std::function<void()> onTimer) = 0;
    // Calls `onReadable` whenever `fd` is readable (or closed); null when the host refuses.
    virtual std::unique_ptr<Registration> watch(int fd, std::function<void()> onReadable) = 0;
};

// What the host's side offers an attached editor.
class EditorFrame {
public:
    // Whether resize requests can reach the host now (a VST 3 view without its frame yet
    // cannot); the editor keeps its request until it can.
    virtual bool canRequestSize() const = 0;
    // Asks the host for a window of width x height device pixels. The host may answer at
    // once (EmbeddedEditor::setSize inside this call), later, or never.
    virtual void requestSize(int width, int height) = 0;
    // The run loop the editor must use, or null where the platform's own serves (Windows).
    virtual EditorRunLoop* runLoop() = 0;

protected:
    ~EditorFrame() = default;
};

struct EditorSize {
    int width = 0;  // device pixels
    int height = 0;
};

// How many of the editor's native resources are alive in this module (for the module's
// tests: each must be back to 0 once every editor is closed).
struct EditorCounts {
    std::int32_t windows = 0;
    std::int32_t timers = 0;
    std::int32_t graphicsSessions = 0;
    std::int32_t framesPainted = 0;
};

class EmbeddedEditor {
public:
    virtual ~EmbeddedEditor() = default;

    // The native parent it embeds in: "HWND" (Windows) or "X11EmbedWindowID" (Linux).
    virtual const char* platformType() const = 0;
    // Opens the editor's window in `parent` (of platformType) with the size last agreed;
    // false when it cannot (no display, an unusable parent, no run loop where one is
    // needed) or is attached already. `frame` stays valid until detach.
    virtual bool attach(void* parent, EditorFrame& frame) = 0;
    // Closes the window (an open drag ends its gesture first); nothing when not attached.
    virtual void detach() = 0;
    virtual bool attached() const = 0;

    // The size handshake. The host reads the size (which counts as agreeing it) and decides
    // a size; a content scale from the host changes the size the editor asks for: before
    // the host has read or set any size, at once; after, by a request to the frame once
    // attached. Until the host answers, the editor draws at the scale that fills its size.
    virtual EditorSize size() = 0;
    virtual void setSize(EditorSize size) = 0;
    // False (nothing changes) for a factor that is not finite and positive; others are
    // kept within 0.5 .. 3.0.
    virtual bool setContentScale(double factor) = 0;
};

// The module's way to make editors for a format's UI side; null `create` or a null result:
// no editor on this platform (no native window), the host then shows its own controls.
struct EditorFactory {
    std::unique_ptr<EmbeddedEditor> (*create)(EditorModel& model) = nullptr;
    // This module's live editor resources.
    EditorCounts (*counts)() = nullptr;
};

}  // namespace tarrabel
