/*
 * Builds the strings from which the manual's HTML and SVG are put together, each function working
 * from its arguments alone and returning a new string.
 */
#include "Html.h"

#include <cctype>
#include <charconv>

namespace tarrabel::manual {

// Goes through the text once, so the & of an entity it has just written is not escaped again. Text
// that is already escaped would be escaped twice. The apostrophe stays as it is, so attribute
// values must stand in double quotes.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string dataAddress(std::string_view mimeType, const std::vector<unsigned char>& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:" + std::string(mimeType) + ";base64,";
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for an empty vector. Three bytes
    // become four characters of six bits each, the highest first.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned triple = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(triple >> shift) & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three and "=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned triple = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        out += alphabet[(triple >> 18) & 63];
        out += alphabet[(triple >> 12) & 63];
        out += two ? alphabet[(triple >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// to_chars ignores the locale, so the decimal point stays a point, as SVG coordinates need.
std::string number(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, result.ptr);
    // A negative value that rounds to zero reads "0", not "-0".
    if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

// Any run of other characters becomes one "-", and none is written at either end: "Kick A / Tone"
// gives "kick-a-tone". Equal titles give equal ids.
std::string anchorOf(std::string_view title) {
    std::string out;
    bool gap = false;
    for (const char c : title) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !out.empty()) out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

}  // namespace tarrabel::manual
