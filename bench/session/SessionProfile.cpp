// Plays a session of COUNT instances (Session.h) at RATE for SECONDS of audio per instance,
// after half as much again to settle, for counts from outside: under callgrind with
// --toggle-collect='tarrabel::measuredPlay*' (and --cache-sim=yes for the misses) only the
// measured part is counted, and its total over the instance-samples printed is the cost of
// one instance per sample, to compare between one instance and many.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Session.h"

namespace tarrabel {

// The measured part, in a function of its own for the profiler's filter.
[[gnu::noinline]] bool measuredPlay(std::vector<std::unique_ptr<Instance>>& session,
                                    std::int64_t blocks, double rate, double* left, double* right,
                                    std::string& error) {
    return playSession(session, blocks, rate, left, right, error);
}

}  // namespace tarrabel

int main(int argc, char** argv) {
    using namespace tarrabel;
    const int count = argc == 4 ? std::atoi(argv[1]) : 0;
    const double rate = argc == 4 ? std::atof(argv[2]) : 0.0;
    const double seconds = argc == 4 ? std::atof(argv[3]) : 0.0;
    if (count < 1 || count > 1024 || !(rate >= 8000.0 && rate <= 384000.0) ||
        !(seconds > 0.0 && seconds <= 600.0)) {
        std::fprintf(stderr, "usage: %s COUNT(1..1024) RATE SECONDS(0..600]\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::shared_ptr<Module> module = loadModule(error);
    std::vector<std::unique_ptr<Instance>> session;
    if (module) session = makeSession(module, count, rate, error);
    std::vector<double> left(sessionBlockSize), right(sessionBlockSize);
    const auto blocksOf = [rate](double s) {
        return static_cast<std::int64_t>(s * rate) / sessionBlockSize;
    };
    const std::int64_t blocks = blocksOf(seconds);
    if (session.empty() ||
        !playSession(session, blocksOf(seconds / 2), rate, left.data(), right.data(), error) ||
        !measuredPlay(session, blocks, rate, left.data(), right.data(), error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    const long long samples = static_cast<long long>(blocks) * sessionBlockSize * count;
    std::printf("%lld instance-samples\n", samples);
    return 0;
}
