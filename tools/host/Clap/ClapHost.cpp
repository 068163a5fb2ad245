#include "ClapHost.h"

#include <algorithm>
#include <cstring>

#include "Clap/ClapExtensions.h"
#include "clap/ext/gui.h"
#include "clap/ext/latency.h"
#include "clap/ext/note-ports.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/thread-check.h"
#include "clap/ext/timer-support.h"

namespace tarrabel {
namespace {

thread_local bool inAudioCall = false;

}  // namespace

struct ClapHostExtensions {
    static bool isMain(const clap_host_t* host) { return ClapHost::of(host).isMainThread(); }
    static bool isAudio(const clap_host_t* /*host*/) { return ClapHost::isAudioThread(); }
    static constexpr clap_host_thread_check_t threadCheck{isMain, isAudio};

    static void log(const clap_host_t* host, int32_t severity, const char* message) {
        ClapHost& self = ClapHost::of(host);
        const std::lock_guard guard(self.lock);
        self.messages.push_back(std::to_string(severity) + ": " + (message ? message : "(null)"));
    }
    static constexpr clap::HostLog logTable{log};

    static void rescan(const clap_host_t* host, clap_param_rescan_flags /*flags*/) {
        ClapHost::of(host).requireMain("params.rescan");
        ++ClapHost::of(host).rescanCount;
    }
    static void clear(const clap_host_t* host, clap_id /*id*/, clap_param_clear_flags /*flags*/) {
        ClapHost::of(host).requireMain("params.clear");
    }
    static void requestFlush(const clap_host_t* host) {
        ClapHost& self = ClapHost::of(host);
        if (ClapHost::isAudioThread())
            self.violation("params.request_flush", "on the audio thread");
        ++self.flushes;
    }
    static constexpr clap_host_params_t params{rescan, clear, requestFlush};

    static void markDirty(const clap_host_t* host) {
        ClapHost::of(host).requireMain("state.mark_dirty");
        ++ClapHost::of(host).dirty;
    }
    static constexpr clap_host_state_t state{markDirty};

    static void latencyChanged(const clap_host_t* host) {
        ClapHost::of(host).requireMain("latency.changed");
    }
    static constexpr clap_host_latency_t latency{latencyChanged};

    static uint32_t dialects(const clap_host_t* host) {
        ClapHost::of(host).requireMain("note_ports.supported_dialects");
        return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    }
    static void notePortsRescan(const clap_host_t* host, uint32_t /*flags*/) {
        ClapHost::of(host).requireMain("note_ports.rescan");
    }
    static constexpr clap_host_note_ports_t notePorts{dialects, notePortsRescan};

    static void resizeHintsChanged(const clap_host_t* /*host*/) {}
    static bool requestResize(const clap_host_t* host, uint32_t width, uint32_t height) {
        ClapHost& self = ClapHost::of(host);
        ++self.resizes;
        return self.onResizeRequest ? self.onResizeRequest(width, height) : false;
    }
    static bool requestShow(const clap_host_t* /*host*/) { return false; }
    static bool requestHide(const clap_host_t* /*host*/) { return false; }
    static void closed(const clap_host_t* /*host*/, bool /*wasDestroyed*/) {}
    static constexpr clap_host_gui_t gui{resizeHintsChanged, requestResize, requestShow,
                                         requestHide, closed};

    static bool registerTimer(const clap_host_t* host, uint32_t period, clap_id* id) {
        ClapHost& self = ClapHost::of(host);
        self.requireMain("timer_support.register_timer");
        if (id == nullptr) return false;
        *id = self.nextTimer++;
        self.timerList.push_back({*id, period});
        ++self.timersMade;
        return true;
    }
    static bool unregisterTimer(const clap_host_t* host, clap_id id) {
        ClapHost& self = ClapHost::of(host);
        self.requireMain("timer_support.unregister_timer");
        auto& list = self.timerList;
        const auto found =
            std::find_if(list.begin(), list.end(), [id](const ClapTimer& t) { return t.id == id; });
        if (found == list.end()) return false;
        list.erase(found);
        return true;
    }
    static constexpr clap_host_timer_support_t timerSupport{registerTimer, unregisterTimer};

    static bool registerFd(const clap_host_t* host, int fd, uint32_t flags) {
        ClapHost& self = ClapHost::of(host);
        self.requireMain("posix_fd_support.register_fd");
        for (const ClapFd& known : self.fdList)
            if (known.fd == fd) return false;
        self.fdList.push_back({fd, flags});
        return true;
    }
    static bool modifyFd(const clap_host_t* host, int fd, uint32_t flags) {
        ClapHost& self = ClapHost::of(host);
        self.requireMain("posix_fd_support.modify_fd");
        for (ClapFd& known : self.fdList)
            if (known.fd == fd) {
                known.flags = flags;
                return true;
            }
        return false;
    }
    static bool unregisterFd(const clap_host_t* host, int fd) {
        ClapHost& self = ClapHost::of(host);
        self.requireMain("posix_fd_support.unregister_fd");
        auto& list = self.fdList;
        const auto found =
            std::find_if(list.begin(), list.end(), [fd](const ClapFd& f) { return f.fd == fd; });
        if (found == list.end()) return false;
        list.erase(found);
        return true;
    }
    static constexpr clap::HostPosixFdSupport fdSupport{registerFd, modifyFd, unregisterFd};
};

ClapHost::ClapHost(const ClapOffers& offers)
    : mainThread(std::this_thread::get_id()), offers(offers) {
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Tarrabel test host";
    host.vendor = "Hollowfen";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = extension;
    host.request_restart = [](const clap_host_t* h) { ++of(h).restarts; };
    host.request_process = [](const clap_host_t* h) { ++of(h).processes; };
    host.request_callback = [](const clap_host_t* h) { ++of(h).callbacks; };
}

const void* ClapHost::extension(const clap_host_t* host, const char* id) {
    const ClapHost& self = of(host);
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
        return self.offers.threadCheck ? &ClapHostExtensions::threadCheck : nullptr;
    if (std::strcmp(id, clap::logExtension) == 0) return &ClapHostExtensions::logTable;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &ClapHostExtensions::params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &ClapHostExtensions::state;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &ClapHostExtensions::latency;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &ClapHostExtensions::notePorts;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &ClapHostExtensions::gui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return self.offers.timers ? &ClapHostExtensions::timerSupport : nullptr;
#ifndef _WIN32
    if (std::strcmp(id, clap::posixFdSupportExtension) == 0)
        return self.offers.fds ? &ClapHostExtensions::fdSupport : nullptr;
#endif
    return nullptr;
}

ClapHost::AudioCall::AudioCall() : was(inAudioCall) { inAudioCall = true; }
ClapHost::AudioCall::~AudioCall() { inAudioCall = was; }

bool ClapHost::isMainThread() const {
    return std::this_thread::get_id() == mainThread && !inAudioCall;
}

bool ClapHost::isAudioThread() { return inAudioCall; }

void ClapHost::violation(const char* call, const char* rule) {
    const std::lock_guard guard(lock);
    broken.push_back(std::string(call) + " called " + rule);
}

void ClapHost::requireMain(const char* call) {
    if (!isMainThread()) violation(call, "off the main thread");
}

std::vector<std::string> ClapHost::violations() const {
    const std::lock_guard guard(lock);
    return broken;
}

std::vector<std::string> ClapHost::logged() const {
    const std::lock_guard guard(lock);
    return messages;
}

}  // namespace tarrabel
