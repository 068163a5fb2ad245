// One render of a job into one WAV file: the samples come from the source in chunks
// of whole blocks and go straight to the file, so memory stays small whatever the
// length. The tool's main thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "RenderJob.h"

namespace tarrabel {

// Fills the next `frames` samples of both channels, continuing where the last call
// stopped; false with `error` set when it cannot.
using SampleSource =
    std::function<bool(std::size_t frames, double* left, double* right, std::string& error)>;

// The source must start at the render's first sample. On failure no file is left at
// `output` that was not there before. `beforeCommit`, when given, runs once the whole
// render is written but not yet in place; if it fails, the render is thrown away.
using CommitStep = std::function<bool(std::string& error)>;
bool renderToFile(const RenderJob& job, const SampleSource& source,
                  const std::filesystem::path& output, std::string& error,
                  const CommitStep& beforeCommit = {});

}  // namespace tarrabel
