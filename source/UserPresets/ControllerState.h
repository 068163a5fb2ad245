// The edit controller's own state: the remembered user preset behind a "TRBC" header (tag,
// version and payload length N as little-endian 32-bit words, then N bytes of the preset
// codec's encoding; N = 0 when no user preset is remembered). The VST 3 controller keeps it
// through an IBStream adapter, the LV2 editor as the plug-in's second state property.
// User-interface thread, or whichever thread reads or writes a state.
#pragma once

#include <cstdint>

#include "Core/ByteStream.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel {

inline constexpr std::uint32_t controllerStateTag = 0x54524243;  // "TRBC", bytes 43 42 52 54
inline constexpr std::uint32_t controllerStateVersion = 1;

// True when the stream holds an acceptable state; then `preset` is the remembered preset,
// or UserPreset{} for an empty stream or a state that remembers none. On false `preset` is
// untouched. A payload longer than maxPresetBytes is refused before it is read.
bool readControllerState(ByteReader& stream, UserPreset& preset);

// Writes the header (in one write) and, unless `preset` has an empty name, its encoding (in
// a second). False when the preset cannot be encoded (nothing is written) or at the first
// write that takes fewer bytes.
bool writeControllerState(ByteWriter& stream, const UserPreset& preset);

}  // namespace tarrabel
