// The editor's registrations with the host's run loop (Steinberg::Linux::IRunLoop): a
// timer or a file-descriptor watch that calls a function, undone by stop() or the
// destructor. Each registration is its own counted handler object, so a host that keeps a
// reference after unregistering, or calls once more, reaches a handler that does nothing.
// Watches started or stopped from inside a watch's call reach the host only at the next
// timer call, since hosts walk their watches while calling them (RunLoopHandlers.cpp).
// User-interface thread (the host calls its handlers there).
#pragma once

#include <functional>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

class RunLoopCallback;

class HostTimer {
public:
    HostTimer() = default;
    ~HostTimer() { stop(); }
    HostTimer(const HostTimer&) = delete;
    HostTimer& operator=(const HostTimer&) = delete;

    // False when the run loop refuses; nothing is registered then. Started and stopped
    // outside the host's timer calls (the editor's window does so when it opens and closes).
    bool start(Steinberg::Linux::IRunLoop& runLoop, unsigned milliseconds,
               std::function<void()> onTimer);
    void stop();
    bool running() const { return handler != nullptr; }

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop;
    RunLoopCallback* handler = nullptr;  // one reference, ours
};

class HostFdWatch {
public:
    HostFdWatch() = default;
    ~HostFdWatch() { stop(); }
    HostFdWatch(const HostFdWatch&) = delete;
    HostFdWatch& operator=(const HostFdWatch&) = delete;

    // Calls `onReadable` whenever the host finds `fd` readable (or closed). False when the
    // run loop refuses at once; a start from inside a watch's call is taken as made.
    bool start(Steinberg::Linux::IRunLoop& runLoop, int fd, std::function<void()> onReadable);
    // May be called from inside the watch's own callback, or any other watch's.
    void stop();
    bool running() const { return handler != nullptr; }

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop;
    RunLoopCallback* handler = nullptr;
};

// Whether watch changes still wait for the next timer call (for tests).
bool runLoopChangesPending();

}  // namespace tarrabel
