// The files of a run: every sound (one, or each factory preset with --all-presets) at
// every note of --notes and every velocity of --velocities, each named by the name
// pattern. Checked here that no two files get one name. The tool's main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/KickKey.h"
#include "kit/NamePattern.h"
#include "options/RenderJob.h"

namespace tarrabel {

// One WAV file of the run.
struct FileJob {
    std::filesystem::path output;
    std::optional<int> factoryPreset;  // 0..19
    std::optional<double> velocity;    // every hit at this velocity
    std::optional<int> note;           // every hit at this note
    int group = 0;                     // the files of one sound share it
    NameFields fields;                 // what the name was made from
    std::optional<KickKey> key;        // the key heard, where the hits share a note
};

// The files in order: sound by sound, then note by note, then velocity by velocity.
// `soundName` is the name of the sound of -o (the factory or user preset's, or empty),
// `userSound` its values without a factory preset. Empty with `error` set when the
// pattern gives two files one name.
std::vector<FileJob> planFiles(const RenderJob& job, const std::string& soundName,
                               const SoundValues& userSound, std::string& error);

// Where a sound's description files go: `folder`/NAME`extension`, NAME as {name} gives it.
std::filesystem::path soundFile(const FileJob& first, const std::string& extension);

}  // namespace tarrabel
