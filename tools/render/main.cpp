// tarrabel-render: renders kicks into WAV files. Parsing, listing, scheduling,
// rendering and writing live in their own files; this only wires them together.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "Listings.h"
#include "RenderArgs.h"
#include "RenderTool.h"

namespace {

int failed(const std::string& message) {
    std::cerr << "tarrabel-render: " << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes a write fail with a message instead of ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tarrabel::ParseResult parsed = tarrabel::parseRenderArgs(args);
    if (parsed.outcome == tarrabel::ParseOutcome::help) {
        std::cout << parsed.message;
        return 0;
    }
    if (parsed.outcome == tarrabel::ParseOutcome::failed) {
        return failed(parsed.message);
    }
    const tarrabel::RenderJob& job = parsed.job;
    std::string error;
    switch (job.listing) {
        case tarrabel::Listing::params:
            std::cout << tarrabel::parameterList();
            return 0;
        case tarrabel::Listing::presets:
            std::cout << tarrabel::presetList(error) << std::flush;
            return error.empty() ? 0 : failed(error);
        case tarrabel::Listing::none:
            break;
    }
    // With the WAV on standard output, the report goes to standard error.
    std::ostream& report = tarrabel::toStandardOutput(job.output) ? std::cerr : std::cout;
    return tarrabel::runRenderJob(job, report, error) ? 0 : failed(error);
}
