// The parameters as CLAP hosts see them: the 47 sound parameters and the bypass, in table
// order, each under the fixed id of its row (ParamSpec::clapId), with plain ranges and
// defaults, step flags and texts from the parameter table. Pitch bend, the audition and
// "All sounds off" are no host parameters: they arrive as note and MIDI events, or from the
// editor. The lookups are pure and real-time; the texts run on the main thread.
#pragma once

#include <cstdint>

#include "clap/ext/params.h"

namespace tarrabel::clap {

inline constexpr uint32_t paramInfoCount = 48;

// Parameter index of the k-th CLAP parameter, k < paramInfoCount.
unsigned paramAt(uint32_t k) noexcept;

// Parameter index of a host's event or call: from the cookie when the host passes ours
// back, else from the id; paramCount when it names none of ours. Real-time.
unsigned paramOfId(clap_id id, const void* cookie = nullptr) noexcept;

// The info of the k-th parameter; false for k >= paramInfoCount.
bool paramInfo(uint32_t k, clap_param_info_t& info) noexcept;

// A host value (plain, in the parameter's unit) as the normalized value the instrument
// takes, and back. Real-time.
double normalizedOfHost(unsigned index, double hostValue) noexcept;
double hostOfNormalized(unsigned index, double normalizedValue) noexcept;

// The parameter's display text of a plain value into `display` (always terminated when
// size > 0); false for an id not ours, a missing buffer or one too small for the text.
bool valueToText(clap_id id, double hostValue, char* display, uint32_t size);
// Typed UTF-8 text to a plain value by the same rules as the other builds' text entry;
// false, leaving `hostValue` alone, for an id not ours or text that is no value.
bool textToValue(clap_id id, const char* display, double& hostValue);

}  // namespace tarrabel::clap
