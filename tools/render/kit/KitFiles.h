// Writes a kit's description files once its WAV files are in place: the manifest and,
// per sound, the SFZ and DecentSampler instruments. Each appears only when complete,
// as the WAV files do (see TemporaryFile). The tool's main thread.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kit/KitEntry.h"
#include "kit/KitPlan.h"
#include "options/RenderJob.h"

namespace tarrabel {

// The description files `job` asks for, in the order they are written.
std::vector<std::filesystem::path> kitFileTargets(const RenderJob& job,
                                                  const std::vector<FileJob>& files);

// Empty when the mapping files can be made for `files`; otherwise why not (names a format
// cannot hold, layers on one MIDI velocity). Checked before anything is rendered.
std::string kitFilesProblem(const RenderJob& job, const std::vector<FileJob>& files);

// Writes them for the files written (`written[i]` is `files[i]`), with a line each on
// `report`, each appended to `made` once in place. `tracksKeys[g]` says whether sound g
// follows the keys. False with `error` set at the first that fails.
bool writeKitFiles(const RenderJob& job, const std::vector<FileJob>& files,
                   const std::vector<KitEntry>& written, const std::vector<bool>& tracksKeys,
                   std::ostream& report, std::vector<std::filesystem::path>& made,
                   std::string& error);

}  // namespace tarrabel
