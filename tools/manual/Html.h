// Small pieces of HTML and SVG writing for the manual generator: escaping, data addresses
// and number formatting. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarrabel::manual {

// Text with &, <, > and " escaped, for element content and attribute values alike.
std::string escaped(std::string_view text);
// A "data:" address holding `bytes` as base64, for an image inside the page.
std::string dataAddress(std::string_view mimeType, const std::vector<unsigned char>& bytes);
// A number with `decimals` decimals and "." as the decimal point.
std::string number(double value, int decimals = 1);
// An identifier usable as an element id and in "#" links: lower case, words joined by "-".
std::string anchorOf(std::string_view title);

}  // namespace tarrabel::manual
