// What this plug-in uses of CLAP that the installed 1.1 headers lack, declared here from the
// format's public documentation (names of our own, the documented layouts and ids): the
// enumeration flag of a parameter (CLAP 1.2), the host's log and its file-descriptor
// support (Linux: the editor's X connection on the host's loop). Included by the wrapper.
#pragma once

#include <cstdint>

#include "clap/plugin.h"

namespace tarrabel::clap {

// clap_param_info.flags: the stepped values are names, so a host may show a menu.
inline constexpr uint32_t paramIsEnum = 1u << 16;

inline constexpr char logExtension[] = "clap.log";
enum LogSeverity : int32_t {
    logDebug = 0,
    logInfo = 1,
    logWarning = 2,
    logError = 3,
    logFatal = 4,
    logHostMisbehaving = 5,
    logPluginMisbehaving = 6,
};
struct HostLog {
    // [thread-safe]
    void(CLAP_ABI* log)(const clap_host_t* host, int32_t severity, const char* message);
};

inline constexpr char posixFdSupportExtension[] = "clap.posix-fd-support";
enum PosixFdFlags : uint32_t {
    fdRead = 1u << 0,
    fdWrite = 1u << 1,
    fdError = 1u << 2,
};
struct PluginPosixFdSupport {
    // [main-thread]
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, uint32_t flags);
};
struct HostPosixFdSupport {
    // [main-thread]
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
};

}  // namespace tarrabel::clap
