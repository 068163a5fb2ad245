// tarrabel-render: renders kicks into WAV files. Parsing, listing, scheduling,
// rendering and writing live in their own files; this only wires them together and
// makes sure that nothing written to standard output is lost without a failing exit.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "RenderTool.h"
#include "options/Listings.h"
#include "options/RenderArgs.h"
#include "output/StandardOutput.h"
#include "platform/Platform.h"

namespace {

int failed(const std::string& message) {
    std::cerr << "tarrabel-render: " << message << '\n';
    return 2;
}

// std::cout writes through `buffer` while this object lives; it gets its own buffer back
// before the exit flushes it.
class CoutThrough {
public:
    explicit CoutThrough(std::streambuf& buffer) : previous(std::cout.rdbuf(&buffer)) {}
    CoutThrough(const CoutThrough&) = delete;
    CoutThrough& operator=(const CoutThrough&) = delete;
    ~CoutThrough() { std::cout.rdbuf(previous); }

private:
    std::streambuf* previous;
};

// Flushes and closes standard output; a write that failed on the way turns `status`
// into a failure with a message.
int finish(int status, bool outputClosed, tarrabel::StandardOutputBuffer& output) {
    std::cout.flush();
    if (outputClosed) {
        return failed("standard output is closed, so what was written to it is lost");
    }
    if (!output.finish()) {
        return failed("cannot write to standard output: " + output.error());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bool outputClosed = tarrabel::holdClosedStandardDescriptors();
    tarrabel::StandardOutputBuffer output;
    const CoutThrough through(output);
#ifdef SIGXFSZ
    // A file size limit makes a write fail with a message instead of ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tarrabel::ParseResult parsed = tarrabel::parseRenderArgs(args);
    if (parsed.outcome == tarrabel::ParseOutcome::help) {
        std::cout << parsed.message;
        return finish(0, outputClosed, output);
    }
    if (parsed.outcome == tarrabel::ParseOutcome::failed) {
        return failed(parsed.message);
    }
    const tarrabel::RenderJob& job = parsed.job;
    std::string error;
    switch (job.listing) {
        case tarrabel::Listing::params:
            std::cout << tarrabel::parameterList();
            return finish(0, outputClosed, output);
        case tarrabel::Listing::presets: {
            const std::string list = tarrabel::presetList(error);
            std::cout << list;
            return finish(error.empty() ? 0 : failed(error), outputClosed, output);
        }
        case tarrabel::Listing::none:
            break;
    }
    const bool toPipe = tarrabel::toStandardOutput(job.output);
    if (toPipe && outputClosed) {
        return failed("-o -: standard output is closed; send it to a file or a pipe");
    }
    if (toPipe) tarrabel::makeStandardOutputBinary();
    // With the WAV on standard output, the report goes to standard error.
    std::ostream& report = toPipe ? std::cerr : std::cout;
    const int status = tarrabel::runRenderJob(job, report, error) ? 0 : failed(error);
    return toPipe ? status : finish(status, outputClosed, output);
}
