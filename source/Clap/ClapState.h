// The plug-in's CLAP state: the component-state bytes every build stores (so a state saved
// by the VST 3 or LV2 build loads here, and this one's component part loads there), followed
// by the edit controller's state when the editor remembers a user preset. The plug-in's
// state calls (main thread) read and write it here; the parts are checked by the shared
// readers, and a state that is damaged anywhere is refused as a whole.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/Parameters.h"
#include "clap/stream.h"

namespace tarrabel::clap {

// Component state with 51 values, then a controller state with the largest preset.
std::size_t maxStateBytes() noexcept;

// Component bytes of `sound`, then `controller` (empty: none).
std::vector<uint8_t> encodeState(const SoundValues& sound, const std::vector<uint8_t>& controller);

// True for an acceptable state: its sound, and its controller part (empty when it has
// none). On false both are left alone.
bool decodeState(const uint8_t* bytes, std::size_t size, SoundValues& sound,
                 std::vector<uint8_t>& controller);

// The host's whole stream, up to maxStateBytes() (false for a read error or more).
bool readStream(const clap_istream_t& stream, std::vector<uint8_t>& bytes);
// All of `bytes` through the host's stream, in as many writes as it takes.
bool writeStream(const clap_ostream_t& stream, const std::vector<uint8_t>& bytes);

}  // namespace tarrabel::clap
