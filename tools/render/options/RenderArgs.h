// Turns tarrabel-render's command line into a RenderJob, checking every value
// and the combination of options, so that main() only has to act on the result.
// Pure: no files are touched here. The tool's main thread.
#pragma once

#include <string>
#include <vector>

#include "options/RenderJob.h"

namespace tarrabel {

enum class ParseOutcome {
    run,     // `job` holds what to do
    help,    // `message` is the help text; exit 0
    failed,  // `message` is a one-line error; exit 2
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::failed;
    RenderJob job;
    std::string message;
};

// `args` are the arguments after the program name.
ParseResult parseRenderArgs(const std::vector<std::string>& args);

}  // namespace tarrabel
