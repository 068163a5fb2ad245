// Typed text to a normalized value: what the edit controller does with a value
// the user types into the host. UI thread.
#pragma once

namespace tarrabel {

// `text` is UTF-16, zero-terminated (may be null). Returns false, leaving
// `normalizedOut` alone, for an index above 50, a missing text, or a text that
// is neither a step text nor starts with a finite number.
bool parseParamText(unsigned index, const char16_t* text, double& normalizedOut);

}  // namespace tarrabel
