// The host a CLAP plug-in sees, as the project's host offers it: clap_host_t with the
// extensions DAWs offer (thread-check, log, params, state, gui, timer-support and on Linux
// posix-fd-support). It knows which thread is the main thread (the one that made it) and
// which call is an audio call (the instance marks them), records every request the plug-in
// makes, and checks the format's thread rules for the plug-in's calls into it: a call on
// the wrong thread is kept as a violation that tests require to stay empty.
// Host side; the plug-in may call it from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clap/host.h"

namespace tarrabel {

// The extensions a host offers besides the ones every host here has (log, params, state, gui,
// latency, note ports); tests leave some out as hosts do.
struct ClapOffers {
    bool threadCheck = true;
    bool timers = true;
    bool fds = true;  // posix-fd-support (Linux)
};

struct ClapTimer {
    uint32_t id;
    uint32_t periodMs;
};
struct ClapFd {
    int fd;
    uint32_t flags;
};

class ClapHost {
public:
    explicit ClapHost(const ClapOffers& offers = {});
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const clap_host_t* clapHost() const { return &host; }

    // The calling thread makes audio calls for the lifetime of this guard.
    class AudioCall {
    public:
        AudioCall();
        ~AudioCall();
        AudioCall(const AudioCall&) = delete;
        AudioCall& operator=(const AudioCall&) = delete;

    private:
        bool was;
    };
    bool isMainThread() const;
    static bool isAudioThread();

    // What the plug-in asked for.
    int flushRequests() const { return flushes.load(); }
    int processRequests() const { return processes.load(); }
    int callbackRequests() const { return callbacks.load(); }
    int restartRequests() const { return restarts.load(); }
    int dirtyMarks() const { return dirty; }
    int rescans() const { return rescanCount; }
    std::vector<std::string> violations() const;
    std::vector<std::string> logged() const;

    // The gui's requests and registrations (main thread).
    const std::vector<ClapTimer>& timers() const { return timerList; }
    const std::vector<ClapFd>& fds() const { return fdList; }
    int timersEverRegistered() const { return timersMade; }
    std::function<bool(uint32_t width, uint32_t height)> onResizeRequest;
    int resizeRequests() const { return resizes; }

private:
    void violation(const char* call, const char* rule);
    void requireMain(const char* call);
    static ClapHost& of(const clap_host_t* host) {
        return *static_cast<ClapHost*>(host->host_data);
    }
    static const void* extension(const clap_host_t* host, const char* id);

    clap_host_t host{};
    std::thread::id mainThread;
    ClapOffers offers;
    std::atomic<int> flushes{0};
    std::atomic<int> processes{0};
    std::atomic<int> callbacks{0};
    std::atomic<int> restarts{0};
    int dirty = 0;
    int rescanCount = 0;
    int resizes = 0;
    mutable std::mutex lock;
    std::vector<std::string> broken;
    std::vector<std::string> messages;
    std::vector<ClapTimer> timerList;
    std::vector<ClapFd> fdList;
    uint32_t nextTimer = 1;
    int timersMade = 0;
    friend struct ClapHostExtensions;
};

}  // namespace tarrabel
