// Reads the kit options of tarrabel-render's command line (--notes, --name-pattern,
// --loudness, --normalize-each, --manifest, --sfz, --dspreset, --midi, --set-text)
// into a job, and checks how they combine with the rest. Touches no file but the MIDI
// file it reads. Called by parseRenderArgs; the tool's main thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "options/RenderJob.h"

namespace tarrabel {

// The command line as parsed: option values and lists by long name, and whether an
// option was given.
struct GivenOptions {
    const std::map<std::string, std::string, std::less<>>& values;
    const std::map<std::string, std::vector<std::string>, std::less<>>& lists;
    std::function<bool(const char*)> given;
};

// Before the hits are checked against the render: fills `job.kit`, the MIDI file's hits
// and the --set-text settings. Empty, or the one-line error.
std::string readKitArgs(const GivenOptions& options, RenderJob& job);

// Once the whole job is read: the combinations the kit options cannot take.
std::string checkKitArgs(const GivenOptions& options, const RenderJob& job);

}  // namespace tarrabel
