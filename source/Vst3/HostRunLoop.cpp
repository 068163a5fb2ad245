#include "Vst3/HostRunLoop.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace tarrabel {

using namespace Steinberg;

// One handler object for either kind of registration; the callback stays alive while it
// runs even when the registration is stopped from inside it.
class RunLoopCallback final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit RunLoopCallback(std::function<void()> callback) : callback(std::move(callback)) {}
    virtual ~RunLoopCallback() = default;

    void detach() { detached = true; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override;
    void PLUGIN_API onTimer() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<Linux::IEventHandler*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
            addRef();
            *obj = static_cast<Linux::ITimerHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --references;
        if (left == 0) delete this;
        return left;
    }

private:
    void call() {
        if (detached) return;
        addRef();  // a stop() inside the callback must not free it while it runs
        callback();
        release();
    }

    std::function<void()> callback;
    bool detached = false;
    std::atomic<uint32> references{1};
};

namespace {

// Hosts walk their list of descriptor watches while they call them, and some break when a
// watch is added or removed during that walk (the SDK's editorhost walks a hash map in
// place and crashes). So a watch started or stopped while one of ours is being called is
// only noted here; the notes are carried out, in order, at the start of our next timer
// call (hosts call timers outside that walk) or with the next change made outside any
// watch's call. A registration the host refuses then is not retried: the callers poll
// their descriptors on their timer as well.
struct PendingWatch {
    // Not counted: some hosts' loops ignore counts, and notes never outlive the timer of the
    // window that made them (stopping it carries them out), which keeps the loop alive.
    Linux::IRunLoop* loop = nullptr;
    IPtr<RunLoopCallback> handler;
    int fd = -1;  // adding; -1 removing
};

std::vector<PendingWatch>& pendingWatches() {
    static std::vector<PendingWatch> pending;
    return pending;
}

int watchCallDepth = 0;  // descriptor callbacks of ours now running

void carryOutPendingWatches() {
    std::vector<PendingWatch> due;
    due.swap(pendingWatches());
    for (const PendingWatch& change : due) {
        if (change.fd >= 0) {
            change.loop->registerEventHandler(change.handler.get(), change.fd);
        } else {
            change.loop->unregisterEventHandler(change.handler.get());
        }
    }
}

}  // namespace

void PLUGIN_API RunLoopCallback::onFDIsSet(Linux::FileDescriptor) {
    ++watchCallDepth;
    call();
    --watchCallDepth;
}

void PLUGIN_API RunLoopCallback::onTimer() {
    if (watchCallDepth == 0) carryOutPendingWatches();
    call();
}

namespace {

class TimerRegistration final : public EditorRunLoop::Registration {
public:
    TimerRegistration(Linux::IRunLoop& loop, RunLoopCallback* handler)
        : loop(&loop), handler(handler) {}
    ~TimerRegistration() override {
        // Without this timer the notes might never be carried out.
        if (watchCallDepth == 0) carryOutPendingWatches();
        handler->detach();
        loop->unregisterTimer(handler);
        handler->release();
    }

private:
    IPtr<Linux::IRunLoop> loop;
    RunLoopCallback* handler;  // one reference, ours
};

class WatchRegistration final : public EditorRunLoop::Registration {
public:
    WatchRegistration(Linux::IRunLoop& loop, RunLoopCallback* handler)
        : loop(&loop), handler(handler) {}
    ~WatchRegistration() override {
        handler->detach();
        std::vector<PendingWatch>& pending = pendingWatches();
        const auto notYetAdded = std::find_if(pending.begin(), pending.end(), [&](const auto& p) {
            return p.handler.get() == handler && p.fd >= 0;
        });
        if (notYetAdded != pending.end()) {
            pending.erase(notYetAdded);
        } else if (watchCallDepth > 0) {
            pending.push_back({loop.get(), handler, -1});
        } else {
            carryOutPendingWatches();
            loop->unregisterEventHandler(handler);
        }
        handler->release();
    }

private:
    IPtr<Linux::IRunLoop> loop;
    RunLoopCallback* handler;  // one reference, ours
};

}  // namespace

HostRunLoop::~HostRunLoop() {
    if (watchCallDepth == 0) {
        carryOutPendingWatches();
        return;
    }
    std::erase_if(pendingWatches(), [this](const PendingWatch& p) { return p.loop == loop.get(); });
}

std::unique_ptr<EditorRunLoop::Registration> HostRunLoop::startTimer(
    unsigned milliseconds, std::function<void()> onTimer) {
    auto* created = new RunLoopCallback(std::move(onTimer));
    if (loop->registerTimer(created, milliseconds) != kResultOk) {
        created->release();
        return nullptr;
    }
    return std::make_unique<TimerRegistration>(*loop, created);
}

std::unique_ptr<EditorRunLoop::Registration> HostRunLoop::watch(int fd,
                                                                std::function<void()> onReadable) {
    if (fd < 0) return nullptr;
    auto* created = new RunLoopCallback(std::move(onReadable));
    if (watchCallDepth > 0) {
        pendingWatches().push_back({loop.get(), created, fd});
    } else {
        carryOutPendingWatches();
        if (loop->registerEventHandler(created, fd) != kResultOk) {
            created->release();
            return nullptr;
        }
    }
    return std::make_unique<WatchRegistration>(*loop, created);
}

bool runLoopChangesPending() { return !pendingWatches().empty(); }

}  // namespace tarrabel
