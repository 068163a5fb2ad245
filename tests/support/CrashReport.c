// Preloaded into the hosts the host tests run (Ardour, Qtractor): on a fatal signal it writes the
// shared object of the faulting instruction and of every frame on the crashing thread's
// stack to standard error, one "crash-frame: PATH" line each, and then lets the signal end
// the process as it would have. The tests read these lines to tell a crash inside the host
// from one inside the plug-in. Runs in the signal handler of whichever thread crashed.
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

static void writeFrame(const void* address) {
    Dl_info info;
    const char* name = "?";
    if (dladdr(address, &info) != 0 && info.dli_fname != NULL) name = info.dli_fname;
    static const char prefix[] = "crash-frame: ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, name, strlen(name));
    (void)!write(STDERR_FILENO, "\n", 1);
}

static void report(int signal, siginfo_t* info, void* context) {
    (void)info;
    const ucontext_t* state = context;
    // The faulting instruction: the register holds its address.
    writeFrame(
        (const void*)state->uc_mcontext.gregs[REG_RIP]);  // NOLINT(performance-no-int-to-ptr)
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) writeFrame(frames[i]);
    raise(signal);  // the handler was reset: the default action ends the process
}

__attribute__((constructor)) static void installCrashReport(void) {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not inside a crashing process
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = report;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    const int fatal[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    for (unsigned i = 0; i < sizeof fatal / sizeof fatal[0]; ++i)
        sigaction(fatal[i], &action, NULL);
}
