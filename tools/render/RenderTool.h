// Carries out a parsed job: resolves the starting sound, saves a user preset if
// asked, and renders the requested files. The tool's main thread.
#pragma once

#include <string>

#include "RenderJob.h"

namespace tarrabel {

// False with a one-line `error` if anything failed; nothing partial is left behind.
bool runRenderJob(const RenderJob& job, std::string& error);

}  // namespace tarrabel
