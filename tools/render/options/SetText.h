// --set-text: a parameter's value given as its display reads it ("60 Hz", "-6 dB",
// "Saw"), turned into the normalized value through the parameter's own text parsing,
// as a host does with typed text. The parameter is named by index or by the name
// --list-params shows. Pure; the tool's main thread.
#pragma once

#include <optional>
#include <string>

#include "options/RenderJob.h"

namespace tarrabel {

// The setting for "INDEX=TEXT" or "NAME=TEXT"; none with `error` set (naming the option).
std::optional<ParamSetting> readSetText(const std::string& given, std::string& error);

// The name --list-params shows: "A Pitch", "Master drive".
std::string qualifiedParamName(unsigned index);

}  // namespace tarrabel
