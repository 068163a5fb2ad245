/*
 * Splits a name pattern into literal text and fields, then joins the pieces again with one file's
 * values. namePatternProblem and expandNamePattern share the parser pieces(), so a field or brace
 * the first accepts means the same to the second. expandNamePattern drops the parser's message, so
 * a pattern has to pass namePatternProblem first, or a bad one just expands to an empty name. No
 * state is kept between calls.
 */
#include "kit/NamePattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tarrabel {
namespace {

// A new field needs a row in fieldNames, its name in fieldList and a case in fieldValue.
enum class Field { name, preset, number, velocity, note, key, index };

struct FieldName {
    const char* text;
    Field field;
};
constexpr std::array<FieldName, 7> fieldNames{{
    {"name", Field::name},
    {"preset", Field::preset},
    {"number", Field::number},
    {"velocity", Field::velocity},
    {"note", Field::note},
    {"key", Field::key},
    {"index", Field::index},
}};

// Shown when a pattern names an unknown field; kept in step with fieldNames by hand.
constexpr std::string_view fieldList = "{name} {preset} {number} {velocity} {note} {key} {index}";

// Characters that Windows or Linux refuse in a file name.
bool forbidden(char c) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter such as 0xC3 0xA9 would
    // be negative there and count as control characters.
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

// Well-formed UTF-8: no stray continuation byte, overlong form, surrogate or value past
// U+10FFFF.
bool validUtf8(std::string_view text) {
    // The header has no increment: i moves by whole characters at the end of the body.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length. 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could
        // only begin an overlong form, and 0xF5 upwards lies past U+10FFFF, so these get 0.
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        // Tested before the inner loop, which reads up to text[i + length - 1].
        if (length == 0 || i + length > text.size()) return false;
        // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Two-byte overlong forms need no test here, as their lead bytes got length 0.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// The match is exact, so "{Name}" and "{ name}" are unknown. The pointer goes into the constant
// table and stays valid after the call.
const FieldName* findField(std::string_view text) {
    for (const FieldName& f : fieldNames) {
        if (text == f.text) return &f;
    }
    return nullptr;
}

// Pads but does not cut: 7 at width 2 gives "07", 120 stays "120". The max keeps a negative
// difference from turning into a huge unsigned count.
std::string padded(int value, int width) {
    const std::string digits = std::to_string(value);
    const auto missing =
        static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size())));
    return std::string(missing, '0') + digits;
}

// A value the file does not have comes back as empty text, which expandNamePattern treats as a
// missing field.
std::string fieldValue(Field field, const NameFields& f) {
    switch (field) {
        case Field::name:
            return f.name;
        case Field::preset:
            return f.preset;
        case Field::number:
            return f.number ? padded(*f.number, 2) : std::string();
        case Field::velocity:
            return f.velocity ? velocityText(*f.velocity) : std::string();
        case Field::note:
            return f.note ? std::to_string(*f.note) : std::string();
        case Field::key:
            return f.key;
        case Field::index:
            // With 120 files index 7 becomes "007", so names sorted as text keep the order of the
            // run.
            return padded(f.index, static_cast<int>(std::to_string(f.count).size()));
    }
    return {};
}

// The pattern as pieces: literal text, or a field.
struct Piece {
    std::string literal;
    // Null marks a literal piece; otherwise it points into fieldNames.
    const FieldName* field = nullptr;
};

// Pieces of `pattern`, or empty with `problem` set.
std::vector<Piece> pieces(std::string_view pattern, std::string& problem) {
    std::vector<Piece> out;
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are taken before the tests for lone ones, so "{{name}}" is the text
        // "{name}" and not a field.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            literal += c;  // "{{" and "}}" are the braces themselves
            ++i;
            continue;
        }
        if (c == '}') {
            problem = "a '}' without its '{' (write }} for a brace)";
            return {};
        }
        if (c == '/' || c == '\\') {
            problem = "a name pattern names files, not folders: no / or \\";
            return {};
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
            problem = std::string("a control character (") + code + ") in the pattern";
            return {};
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) {
            problem = "a '{' without its '}' (write {{ for a brace)";
            return {};
        }
        const std::string_view name = pattern.substr(i + 1, close - i - 1);
        const FieldName* field = findField(name);
        if (field == nullptr) {
            problem.assign(1, '{').append(name).append("} is not a field; the fields are ");
            problem.append(fieldList);
            return {};
        }
        // The literal goes in even when it is empty, so literals and fields alternate, with a
        // literal at both ends. A pattern without fields is therefore exactly one piece, which
        // namePatternProblem relies on.
        out.push_back({literal, nullptr});
        literal.clear();
        out.push_back({{}, field});
        // The loop's ++i then steps past the closing brace.
        i = close;
    }
    out.push_back({literal, nullptr});
    return out;
}

}  // namespace

std::string defaultNamePattern(bool notes, bool velocities) {
    std::string pattern = "{name}";
    if (notes) pattern += " n{note}";
    if (velocities) pattern += " v{velocity}";
    return pattern;
}

std::string namePatternProblem(std::string_view pattern) {
    if (!validUtf8(pattern)) return "the pattern is not valid UTF-8";
    std::string problem;
    const std::vector<Piece> parts = pieces(pattern, problem);
    // One piece means no field, so the literal alone has to give a name. A pattern with a field
    // passes here, though its expansion can still be empty when the file lacks that value.
    if (problem.empty() && parts.size() == 1 &&
        parts.front().literal.find_first_not_of(' ') == std::string::npos) {
        problem = "the pattern gives no name";
    }
    return problem;
}

// With "{number} {preset} v{velocity}", preset "Deep", velocity 0.75 and no number, the blank
// after {number} is dropped and the name is "Deep v075". With number 7 and no preset, the blank
// already written after "07" is taken back, giving "07 v075".
std::string expandNamePattern(std::string_view pattern, const NameFields& fields) {
    std::string problem;
    std::string out;
    bool dropNextSpace = false;  // an empty field with no space before it to take along
    for (const Piece& piece : pieces(pattern, problem)) {
        if (piece.field == nullptr) {
            std::string_view literal = piece.literal;
            if (dropNextSpace && !literal.empty() && literal.front() == ' ') {
                literal.remove_prefix(1);
            }
            // An empty literal leaves the flag set, so the drop waits for the next text written.
            if (!literal.empty()) dropNextSpace = false;
            out += literal;
            continue;
        }
        std::string value = fieldValue(piece.field->field, fields);
        // Done on the values, so a preset called "A/B" becomes "A-B" and cannot point into a
        // folder.
        for (char& c : value) {
            if (forbidden(c)) c = '-';
        }
        // Trimmed before the test for empty, so a value of blanks alone counts as missing.
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos
                    ? std::string()
                    : value.substr(first, value.find_last_not_of(' ') - first + 1);
        if (!value.empty()) {
            out += value;
            dropNextSpace = false;
        } else if (!out.empty() && out.back() == ' ') {
            out.pop_back();
        } else {
            dropNextSpace = true;
        }
    }
    // Blanks at the ends can still come from the pattern's own literals.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string velocityText(double velocity) {
    char text[32];
    // Width 7 is three digits, the dot and three decimals, so 0.75 prints as "075.000". Stripping
    // zeros stops at the dot, which keeps the zeros of "100". Velocities less than 0.00001 apart
    // can round to the same text.
    std::snprintf(text, sizeof text, "%07.3f", velocity * 100.0);
    std::string out(text);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

}  // namespace tarrabel
