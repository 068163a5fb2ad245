/*
 * Serves descriptor handlers and timers by polling: an idle call asks the watched descriptors
 * without waiting, then runs the timers that are due. Registrations live in two lists whose
 * entries hold a reference to their handler and a number drawn from one shared counter. The
 * numbers let a pass over copies find out whether an entry is still registered after earlier
 * handlers have run.
 */
#include "Lv2Ui/IdleRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace tarrabel::lv2 {

using namespace Steinberg;

void IdleRunLoop::idle() {
    // Copies, so that a handler may change the registrations while they are served; one that
    // was unregistered meanwhile is skipped.
    const std::vector<Watch> watched = watches;
    for (const Watch& w : watched) {
        pollfd entry{w.fd, POLLIN, 0};
        // The zero timeout makes poll return at once, so a quiet descriptor does not hold up the
        // host's thread; a failed poll is passed over too.
        if (::poll(&entry, 1, 0) <= 0) continue;
        const bool still = std::any_of(watches.begin(), watches.end(),
                                       [&w](const Watch& x) { return x.id == w.id; });
        if (still) w.handler->onFDIsSet(w.fd);
    }
    const Clock::time_point now = Clock::now();
    const std::vector<Timer> timed = timers;
    for (const Timer& t : timed) {
        if (t.due > now) continue;
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&t](const Timer& x) { return x.id == t.id; });
        if (it == timers.end()) continue;
        // Set before the call, because the handler may change the timers and leave the iterator
        // invalid. It counts from now, not from the old due time, so missed calls are not made up:
        // a 10 ms timer served every 33 ms runs once a pass.
        it->due = now + it->interval;
        t.handler->onTimer();
    }
}

tresult PLUGIN_API IdleRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd) {
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    watches.push_back({IPtr<Linux::IEventHandler>(handler), fd, nextId++});
    return kResultOk;
}

tresult PLUGIN_API IdleRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    const auto before = watches.size();
    // Drops every descriptor watched for this handler, not just one.
    std::erase_if(watches, [handler](const Watch& w) { return w.handler.get() == handler; });
    return watches.size() != before ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IdleRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval milliseconds) {
    if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
    const std::chrono::milliseconds interval(milliseconds);
    timers.push_back(
        {IPtr<Linux::ITimerHandler>(handler), interval, Clock::now() + interval, nextId++});
    return kResultOk;
}

tresult PLUGIN_API IdleRunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    const auto before = timers.size();
    std::erase_if(timers, [handler](const Timer& t) { return t.handler.get() == handler; });
    return timers.size() != before ? kResultOk : kResultFalse;
}

// No reference is added to the returned pointer, since addRef and release only return a constant.
tresult PLUGIN_API IdleRunLoop::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace tarrabel::lv2
