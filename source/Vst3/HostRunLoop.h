// A VST 3 host's Linux run loop (Steinberg::Linux::IRunLoop, from the view's frame) as the
// editor's EditorRunLoop. Each registration is its own counted handler object, so a host
// that keeps a reference after unregistering, or calls once more, reaches a handler that
// does nothing. Watches started or stopped from inside a watch's call reach the host only
// at the next timer call, since hosts walk their watches while calling them (HostRunLoop.cpp).
// User-interface thread (the host calls its handlers there).
#pragma once

#include <functional>
#include <memory>

#include "EditorModel/EmbeddedEditor.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

class HostRunLoop final : public EditorRunLoop {
public:
    explicit HostRunLoop(Steinberg::Linux::IRunLoop& loop) : loop(&loop) {}
    // Watch changes still noted for the host's loop are carried out now (dropped when this
    // happens inside a watch's call): no note outlives the loop it names.
    ~HostRunLoop() override;
    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    std::unique_ptr<Registration> startTimer(unsigned milliseconds,
                                             std::function<void()> onTimer) override;
    // A start from inside a watch's call is taken as made.
    std::unique_ptr<Registration> watch(int fd, std::function<void()> onReadable) override;

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop;
};

// Whether watch changes still wait for the next timer call (for tests).
bool runLoopChangesPending();

}  // namespace tarrabel
