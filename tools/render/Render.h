// One render of a job into one WAV file: the schedule goes to the backend, the
// samples come back in chunks of whole blocks and go straight to the file, so
// memory stays small whatever the length. The tool's main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "RenderBackend.h"
#include "RenderJob.h"

namespace tarrabel {

// The backend must be fresh (nothing rendered, nothing queued). On failure no
// file is left at `output` that was not there before. `beforeCommit`, when given,
// runs once the whole render is written but not yet in place; if it fails, the
// render is thrown away.
using CommitStep = std::function<bool(std::string& error)>;
bool renderToFile(const RenderJob& job, RenderBackend& backend, const std::filesystem::path& output,
                  std::string& error, const CommitStep& beforeCommit = {});

}  // namespace tarrabel
