// The format's thread rules, checked through the host's thread-check extension in debug
// builds: a call made on the wrong thread is logged through the host's log and stops the
// program there, where the fault is. Release builds check nothing. Any thread.
#pragma once

#include "Clap/ClapExtensions.h"
#include "clap/ext/thread-check.h"

namespace tarrabel::clap {

class ThreadRules {
public:
    // Host extensions looked up in the plug-in's init (main thread); either may be null.
    void use(const clap_host_t* host, const clap_host_thread_check_t* check, const HostLog* log) {
        host_ = host;
        check_ = check;
        log_ = log;
    }

#ifdef NDEBUG
    void mainThread(const char* /*call*/) const noexcept {}
    void audioThread(const char* /*call*/) const noexcept {}
    void notAudioThread(const char* /*call*/) const noexcept {}
#else
    void mainThread(const char* call) const noexcept;
    void audioThread(const char* call) const noexcept;
    void notAudioThread(const char* call) const noexcept;

private:
    [[noreturn]] void fail(const char* call, const char* rule) const noexcept;
#endif

private:
    const clap_host_t* host_ = nullptr;
    const clap_host_thread_check_t* check_ = nullptr;
    const HostLog* log_ = nullptr;
};

}  // namespace tarrabel::clap
