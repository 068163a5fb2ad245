// The benchmarks' command line with random interleaving of the repetitions switched on, so
// that the cases they compare meet the same neighbours on a shared machine. Main thread.
#pragma once

#include <vector>

namespace tarrabel {

// argv with the interleaving option in front of the user's options.
inline std::vector<char*> interleavedArguments(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    return args;
}

}  // namespace tarrabel
