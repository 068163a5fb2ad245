// Texts as the editor shows them: menus and Pango need valid UTF-8, while preset names made
// from file names are bytes. Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tarrabel {

// `bytes` with every maximal invalid UTF-8 sequence replaced by U+FFFD (as the Unicode
// standard recommends); valid text comes back unchanged.
std::string displayableUtf8(std::string_view bytes);

}  // namespace tarrabel
