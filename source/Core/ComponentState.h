// The component state: the 51 normalized values a plug-in instance saves with the host's
// project ("TRBS", version, count, then the values as little-endian doubles). Every format
// stores these bytes: the VST 3 processor and controller read and write them through an
// IBStream adapter, the LV2 instance as its state property, the tools as files. Called on
// whichever thread reads or writes a state, never on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/ByteStream.h"
#include "Core/Parameters.h"

namespace tarrabel {

inline constexpr std::uint32_t componentStateTag = 0x54524253;  // "TRBS", bytes 53 42 52 54
inline constexpr std::uint32_t componentStateVersion = 1;
// Bytes of a state as written: three words and 51 doubles.
inline constexpr std::size_t componentStateSize = 3 * 4 + paramCount * 8;

// True when the stream holds an acceptable state; then `values` holds all 51 values
// (missing ones at their defaults, 47..49 always at their defaults). On false `values` is
// untouched. Refused: a short header, another tag or version, more than 51 values, a
// missing or non-finite value. Values outside 0..1 are clamped (a subnormal reads as 0).
bool readComponentState(ByteReader& stream, SoundValues& values);
// The same for bytes in memory.
bool readComponentState(const std::uint8_t* data, std::size_t size, SoundValues& values);

// Writes tag, version, count 51 and the 51 values, each word and value in one write; false
// at the first write that takes fewer bytes (what was written so far stays).
bool writeComponentState(ByteWriter& stream, const SoundValues& values);
// The bytes of a state, for stores that take memory. Not real-time (allocates).
std::vector<std::uint8_t> componentStateBytes(const SoundValues& values);

}  // namespace tarrabel
