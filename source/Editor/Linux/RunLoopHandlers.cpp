#include "Editor/Linux/RunLoopHandlers.h"

#include <atomic>
#include <utility>

namespace tarrabel {

using namespace Steinberg;

// One handler object for either kind of registration; the callback stays alive while it
// runs even when the registration is stopped from inside it.
class RunLoopCallback final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit RunLoopCallback(std::function<void()> callback) : callback(std::move(callback)) {}
    virtual ~RunLoopCallback() = default;

    void detach() { detached = true; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { call(); }
    void PLUGIN_API onTimer() override { call(); }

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

bool HostTimer::start(Linux::IRunLoop& runLoop, unsigned milliseconds,
                      std::function<void()> onTimer) {
    stop();
    auto* created = new RunLoopCallback(std::move(onTimer));
    if (runLoop.registerTimer(created, milliseconds) != kResultOk) {
        created->release();
        return false;
    }
    loop = &runLoop;
    handler = created;
    return true;
}

void HostTimer::stop() {
    if (handler == nullptr) return;
    handler->detach();
    loop->unregisterTimer(handler);
    handler->release();
    handler = nullptr;
    loop = nullptr;
}

bool HostFdWatch::start(Linux::IRunLoop& runLoop, int fd, std::function<void()> onReadable) {
    stop();
    auto* created = new RunLoopCallback(std::move(onReadable));
    if (runLoop.registerEventHandler(created, fd) != kResultOk) {
        created->release();
        return false;
    }
    loop = &runLoop;
    handler = created;
    return true;
}

void HostFdWatch::stop() {
    if (handler == nullptr) return;
    RunLoopCallback* registered = std::exchange(handler, nullptr);
    IPtr<Linux::IRunLoop> from = loop;
    loop = nullptr;
    registered->detach();
    from->unregisterEventHandler(registered);
    registered->release();
}

}  // namespace tarrabel
