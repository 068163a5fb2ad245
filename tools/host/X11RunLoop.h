// The host's user-interface run loop on Linux, as a DAW offers it to plug-in views through
// Steinberg::Linux::IRunLoop: a poll() loop over the registered descriptors and timers.
// It counts what is registered, so that tests can see a view leave nothing behind.
// Host side, its one thread; handlers may register and unregister from inside their calls,
// unless the loop walks its lists in place as some hosts do (walkInPlace).
// The LV2 editor's loop (source/Lv2Ui/IdleRunLoop.h) is the plug-in's own, served from the
// LV2 host's idle calls; this one is a DAW's stand-in. They answer the calls alike: a null
// handler, a negative descriptor or a zero interval is kInvalidArgument, removing a handler
// that is not registered kResultFalse.
#pragma once

#include <chrono>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

class X11RunLoop final : public Steinberg::Linux::IRunLoop {
public:
    X11RunLoop() = default;
    ~X11RunLoop();
    X11RunLoop(const X11RunLoop&) = delete;
    X11RunLoop& operator=(const X11RunLoop&) = delete;

    // Dispatches descriptors and timers for about `milliseconds`.
    void runFor(int milliseconds);
    // As some hosts do: every descriptor handler is called on every turn, readable or not.
    void callHandlersAlways(bool always) { busy = always; }
    // As the VST 3 SDK's editorhost does: descriptor handlers and timers are called while
    // their lists are walked in place, so a handler registered or unregistered from inside
    // a call of the same kind invalidates the walk (that host crashes). Here such a change
    // is counted and ends the walk of that turn.
    void walkInPlace(bool inPlace) { inPlaceWalk = inPlace; }
    int changesDuringWalk() const { return walkChanges; }

    // What is registered now.
    int eventHandlerCount() const { return static_cast<int>(watches.size()); }
    int timerCount() const { return static_cast<int>(timers.size()); }
    // Registrations ever made (descriptor handlers, timers).
    int eventHandlersRegistered() const { return handlersMade; }
    int timersRegistered() const { return timersMade; }
    // Calls made to descriptor handlers and timers so far.
    long handlerCalls() const { return handlerCallCount; }
    long timerCalls() const { return timerCallCount; }

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by its creator; references are counted but never delete it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    using Clock = std::chrono::steady_clock;
    struct Watch {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
        long id;
    };
    struct Timer {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
        long id;
    };
    bool stillWatched(long id) const;
    bool stillTimed(long id) const;

    std::vector<Watch> watches;
    std::vector<Timer> timers;
    long nextId = 1;
    int handlersMade = 0;
    int timersMade = 0;
    long handlerCallCount = 0;
    long timerCallCount = 0;
    bool busy = false;
    bool inPlaceWalk = false;
    bool walkingWatches = false;
    bool walkingTimers = false;
    bool walkBroken = false;
    int walkChanges = 0;
    void changed(bool timer);
};

}  // namespace tarrabel
