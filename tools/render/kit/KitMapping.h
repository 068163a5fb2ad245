// Lays a sound's rendered files out on a sampler's keyboard: each rendered note owns
// the keys nearest to it, each velocity layer the MIDI velocities from the layer
// below's up to its own (the top layer up to 127), so every note 0..127 and velocity
// 1..127 plays exactly one file. Shared by the SFZ and DecentSampler writers. Pure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kit/KitEntry.h"

namespace tarrabel {

struct KitRegion {
    std::filesystem::path file;
    int loKey, hiKey, rootKey;  // 0..127
    int loVel, hiVel;           // 1..127
};

// The MIDI velocity (1..127) a layer of velocity `v` (above 0 up to 1) answers to.
int midiVelocity(double v);

// The regions of one sound's files (one group). Empty with `error` set when two files
// share a note and a MIDI velocity.
std::vector<KitRegion> mapRegions(const std::vector<KitEntry>& files, std::string& error);

}  // namespace tarrabel
