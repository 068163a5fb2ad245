/*
 * Asks the host which thread is running and aborts on a wrong answer; a missing extension or
 * function pointer lets the call pass. With NDEBUG defined nothing here is compiled, as the header
 * then supplies empty bodies.
 */
#include "Clap/ThreadRules.h"

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>

namespace tarrabel::clap {

void ThreadRules::mainThread(const char* call) const noexcept {
    if (check_ != nullptr && check_->is_main_thread != nullptr && !check_->is_main_thread(host_))
        fail(call, "the main thread");
}

void ThreadRules::audioThread(const char* call) const noexcept {
    if (check_ != nullptr && check_->is_audio_thread != nullptr && !check_->is_audio_thread(host_))
        fail(call, "an audio thread");
}

void ThreadRules::notAudioThread(const char* call) const noexcept {
    if (check_ != nullptr && check_->is_audio_thread != nullptr && check_->is_audio_thread(host_))
        fail(call, "a thread other than the audio thread");
}

// The message goes out before the abort, to stderr as well because the host may offer no log;
// snprintf cuts it to fit.
void ThreadRules::fail(const char* call, const char* rule) const noexcept {
    char message[256];
    std::snprintf(message, sizeof message, "Tarrabel: %s called outside %s", call, rule);
    if (log_ != nullptr && log_->log != nullptr) log_->log(host_, logHostMisbehaving, message);
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

}  // namespace tarrabel::clap
#endif
