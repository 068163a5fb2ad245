// The editor's registrations with the host's run loop (EditorRunLoop): a timer or a
// file-descriptor watch that calls a function, undone by stop() or the destructor, also
// from inside its own call. User-interface thread (the host calls its handlers there).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

class HostTimer {
public:
    HostTimer() = default;
    HostTimer(const HostTimer&) = delete;
    HostTimer& operator=(const HostTimer&) = delete;

    // False when the run loop refuses; nothing is registered then. Started and stopped
    // outside the host's timer calls (the editor's window does so when it opens and closes).
    bool start(EditorRunLoop& runLoop, unsigned milliseconds, std::function<void()> onTimer) {
        stop();
        registration = runLoop.startTimer(milliseconds, std::move(onTimer));
        return registration != nullptr;
    }
    void stop() { registration.reset(); }
    bool running() const { return registration != nullptr; }

private:
    std::unique_ptr<EditorRunLoop::Registration> registration;
};

class HostFdWatch {
public:
    HostFdWatch() = default;
    HostFdWatch(const HostFdWatch&) = delete;
    HostFdWatch& operator=(const HostFdWatch&) = delete;

    // Calls `onReadable` whenever the host finds `fd` readable (or closed). False when the
    // run loop refuses at once.
    bool start(EditorRunLoop& runLoop, int fd, std::function<void()> onReadable) {
        stop();
        if (fd < 0) return false;
        registration = runLoop.watch(fd, std::move(onReadable));
        return registration != nullptr;
    }
    // May be called from inside the watch's own callback, or any other watch's.
    void stop() { registration.reset(); }
    bool running() const { return registration != nullptr; }

private:
    std::unique_ptr<EditorRunLoop::Registration> registration;
};

}  // namespace tarrabel
