// Carries out a parsed job: reads the starting sound, checks every output against the
// inputs, saves a user preset if asked, and renders the requested files, reporting
// each one written (name, length, peak). The tool's main thread.
#pragma once

#include <ostream>
#include <string>

#include "options/RenderJob.h"

namespace tarrabel {

// One line per file written goes to `report`. False with a one-line `error` if anything
// failed; a failed file leaves nothing behind, and the error says which files of the run
// were written before it.
bool runRenderJob(const RenderJob& job, std::ostream& report, std::string& error);

}  // namespace tarrabel
