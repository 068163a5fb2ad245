#include "X11RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace tarrabel {

using namespace Steinberg;

X11RunLoop::~X11RunLoop() = default;

tresult PLUGIN_API X11RunLoop::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API X11RunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                    Linux::FileDescriptor fd) {
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    changed(false);
    watches.push_back({handler, fd, nextId++});
    ++handlersMade;
    return kResultOk;
}

tresult PLUGIN_API X11RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    changed(false);
    const auto before = watches.size();
    std::erase_if(watches, [handler](const Watch& w) { return w.handler.get() == handler; });
    return watches.size() < before ? kResultOk : kResultFalse;
}

tresult PLUGIN_API X11RunLoop::registerTimer(Linux::ITimerHandler* handler,
                                             Linux::TimerInterval milliseconds) {
    if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
    changed(true);
    const std::chrono::milliseconds interval(milliseconds);
    timers.push_back({handler, interval, Clock::now() + interval, nextId++});
    ++timersMade;
    return kResultOk;
}

tresult PLUGIN_API X11RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    changed(true);
    const auto before = timers.size();
    std::erase_if(timers, [handler](const Timer& t) { return t.handler.get() == handler; });
    return timers.size() < before ? kResultOk : kResultFalse;
}

void X11RunLoop::changed(bool timer) {
    if (!(timer ? walkingTimers : walkingWatches)) return;
    ++walkChanges;
    walkBroken = true;
}

bool X11RunLoop::stillWatched(long id) const {
    return std::any_of(watches.begin(), watches.end(), [id](const Watch& w) { return w.id == id; });
}

bool X11RunLoop::stillTimed(long id) const {
    return std::any_of(timers.begin(), timers.end(), [id](const Timer& t) { return t.id == id; });
}

void X11RunLoop::runFor(int milliseconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Clock::time_point wake = end;
        for (const Timer& timer : timers) wake = std::min(wake, timer.due);
        // Rounded up: a wait cut to 0 ms would spin through the last millisecond before a
        // timer.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();

        // Copies, so that a handler may change the lists while the loop walks them; walking
        // in place reads the lists themselves, as that host does.
        const std::vector<Watch> copied = inPlaceWalk ? std::vector<Watch>{} : watches;
        const std::vector<Watch>& watched = inPlaceWalk ? watches : copied;
        std::vector<pollfd> fds;
        fds.reserve(watched.size());
        for (const Watch& watch : watched) fds.push_back({watch.fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(),
                                 busy ? 0 : static_cast<int>(std::max<long long>(0, wait)));
        if (ready < 0 && errno != EINTR) break;
        walkingWatches = inPlaceWalk;
        walkBroken = false;
        for (std::size_t i = 0; (ready > 0 || busy) && i < fds.size() && !walkBroken; ++i) {
            if (!busy && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            if (!stillWatched(watched[i].id)) continue;
            ++handlerCallCount;
            const IPtr<Linux::IEventHandler> handler = watched[i].handler;
            handler->onFDIsSet(fds[i].fd);
        }
        walkingWatches = false;
        const Clock::time_point now = Clock::now();
        const std::vector<Timer> timed = timers;
        walkingTimers = inPlaceWalk;
        walkBroken = false;
        for (const Timer& timer : timed) {
            if (walkBroken) break;
            if (timer.due > now || !stillTimed(timer.id)) continue;
            for (Timer& live : timers) {
                if (live.id == timer.id) live.due = now + live.interval;
            }
            ++timerCallCount;
            timer.handler->onTimer();
        }
        walkingTimers = false;
        if (Clock::now() >= end) break;
    }
}

}  // namespace tarrabel
