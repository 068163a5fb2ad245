// The run loop an LV2 host gives the editor: LV2 hosts drive a UI by calling its idle
// function (about 30 times a second), so the editor's descriptor handlers and timers, which
// it registers as with a VST 3 host's Linux run loop, are served from there.
// User-interface thread only; handlers may register and unregister from inside their calls.
// The project's test host has a loop of its own (tools/host/X11RunLoop.h: it waits in poll,
// counts registrations and plays hosts' quirks); both answer the calls alike: a null
// handler, a negative descriptor or a zero interval is kInvalidArgument, removing a handler
// that is not registered kResultFalse (tests/Lv2Ui/RunLoopContractTest.cpp holds both to it).
#pragma once

#include <chrono>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel::lv2 {

class IdleRunLoop final : public Steinberg::Linux::IRunLoop {
public:
    IdleRunLoop() = default;
    IdleRunLoop(const IdleRunLoop&) = delete;
    IdleRunLoop& operator=(const IdleRunLoop&) = delete;

    // Calls the handlers of readable descriptors, then every timer that is due.
    void idle();
    bool empty() const { return watches.empty() && timers.empty(); }

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Owned by the UI instance; references are counted but never delete it.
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
    std::vector<Watch> watches;
    std::vector<Timer> timers;
    long nextId = 1;
};

}  // namespace tarrabel::lv2
