// The user preset byte format: one encoder and one decoder shared by preset files
// and the controller's own state, plus the sound comparison behind the preset title.
// Pure functions without state: callable from any thread (in practice the UI thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Parameters.h"

namespace tarrabel {

struct UserPreset {
    std::string name;                     // UTF-8, 1..512 bytes when valid
    SoundValues values = defaultSound();  // normalized; only 0..46 belong to the preset
};

inline constexpr std::size_t maxPresetNameBytes = 512;
inline constexpr std::size_t maxPresetBytes = 65536;  // larger inputs are never a preset

// The one rule for preset names, on every system: 1 to 512 bytes of valid UTF-8 without
// control characters (below U+0020, and U+007F), not only spaces. User presets are known
// by their file names, so it also decides which files are listed, loaded and saved.
bool validPresetName(std::string_view name) noexcept;

// True when `preset` can be stored: a valid name and every sound value (0..46) finite and
// within 0..1. Otherwise `error` says what is wrong. `error` is emptied first.
bool validatePreset(const UserPreset& preset, std::string& error);

// Replaces `bytes` with the encoding of `preset`; on failure (validatePreset refuses it)
// `bytes` is untouched and `error` says why. `error` is emptied first.
bool encodePreset(const UserPreset& preset, std::vector<uint8_t>& bytes, std::string& error);

// Replaces `preset` (name and all 51 values) with the decoded preset; on failure `preset`
// is untouched and `error` says why. `error` is emptied first.
bool decodePreset(const std::vector<uint8_t>& bytes, UserPreset& preset, std::string& error);

// How far apart two normalized values may be and still count as one sound.
inline constexpr double presetMatchTolerance = 1e-5;

// True when every sound parameter (0..46) differs by at most presetMatchTolerance;
// 47..50 are ignored.
bool sameSound(const SoundValues& a, const SoundValues& b) noexcept;

}  // namespace tarrabel
