// tarrabel-render: renders kicks into WAV files. Parsing, scheduling, rendering
// and writing live in their own files; this only wires them together.
#include <iostream>
#include <string>
#include <vector>

#include "RenderArgs.h"
#include "RenderTool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tarrabel::ParseResult parsed = tarrabel::parseRenderArgs(args);
    if (parsed.outcome == tarrabel::ParseOutcome::help) {
        std::cout << parsed.message;
        return 0;
    }
    std::string error;
    if (parsed.outcome == tarrabel::ParseOutcome::failed ||
        !tarrabel::runRenderJob(parsed.job, error)) {
        std::cerr << "tarrabel-render: "
                  << (parsed.outcome == tarrabel::ParseOutcome::failed ? parsed.message : error)
                  << '\n';
        return 2;
    }
    return 0;
}
