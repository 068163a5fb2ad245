#include "Core/ParamText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Parameters.h"

namespace tarrabel {
namespace {

constexpr std::size_t maxNarrowLength = 127;

// Keeps the low byte of each UTF-16 code unit, as the host's text arrives in an
// 8-bit buffer of 128 bytes; a code unit whose low byte is 0 ends that 8-bit text.
std::string narrow(const char16_t* text) {
    std::string out;
    for (std::size_t i = 0; i < maxNarrowLength && (text[i] & 0xFF) != 0; ++i)
        out += static_cast<char>(text[i] & 0xFF);
    return out;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != word[i]) return false;
    return true;
}

// A number read from the start of the text by the C library's strtod grammar in
// the "C" locale (white space, sign, decimal or hexadecimal notation), without
// depending on the process's locale. `consumed` is 0 when nothing was read.
struct ReadNumber {
    double value = 0.0;
    std::size_t consumed = 0;
};

// Scans digits of the given kind; returns the end position.
template <typename Pred>
std::size_t scanDigits(std::string_view s, std::size_t i, Pred isDigitOfKind) {
    while (i < s.size() && isDigitOfKind(s[i])) ++i;
    return i;
}

// Where the exponent part (marker, optional sign, at least one digit) ends, or
// `i` itself when no complete exponent follows.
std::size_t scanExponent(std::string_view s, std::size_t i, char marker) {
    if (i >= s.size() || lower(s[i]) != marker) return i;
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t end = scanDigits(s, j, isDigit);
    return end > j ? end : i;
}

// Decimal (base 10) or binary (hex) magnitude of a mantissa and exponent, used
// only to tell overflow from underflow when the conversion reports a range error.
bool overflows(std::string_view mantissa, std::string_view exponent, bool hex) {
    long long position = 0;  // digits before the point, counted from the first non-zero one
    bool seenNonZero = false;
    bool afterPoint = false;
    for (char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenNonZero && c == '0') {
            if (afterPoint) --position;
            continue;
        }
        seenNonZero = true;
        if (!afterPoint) ++position;
    }
    if (!seenNonZero) return false;
    long long power = 0;
    bool negative = false;
    for (char c : exponent) {
        if (c == '-') negative = true;
        if (isDigit(c) && power < 1'000'000'000) power = power * 10 + (c - '0');
    }
    if (negative) power = -power;
    return (hex ? position * 4 : position) + power > 0;
}

ReadNumber withSign(ReadNumber number, bool negative) {
    if (negative) number.value = -number.value;
    return number;
}

// An unsigned decimal or (after its "0x") hexadecimal number from `start`: digits with an
// optional point, then an optional complete exponent. Nothing when there is no digit.
std::optional<ReadNumber> readMagnitude(std::string_view s, std::size_t start, bool hex) {
    const auto digit = hex ? isHexDigit : isDigit;
    std::size_t end = scanDigits(s, start, digit);
    const bool intDigits = end > start;
    bool fracDigits = false;
    if (end < s.size() && s[end] == '.') {
        const std::size_t fracEnd = scanDigits(s, end + 1, digit);
        fracDigits = fracEnd > end + 1;
        if (intDigits || fracDigits) end = fracEnd;
    }
    if (!intDigits && !fracDigits) return std::nullopt;
    const std::size_t mantissaEnd = end;
    end = scanExponent(s, end, hex ? 'p' : 'e');
    double value = 0.0;
    const auto result = std::from_chars(s.data() + start, s.data() + end, value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = overflows(s.substr(start, mantissaEnd - start),
                          s.substr(mantissaEnd, end - mantissaEnd), hex)
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    return ReadNumber{value, end};
}

ReadNumber readNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::string_view rest = s.substr(i);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (startsWithNoCase(rest, "infinity")) return {infinity, i + 8};
    if (startsWithNoCase(rest, "inf")) return {infinity, i + 3};
    if (startsWithNoCase(rest, "nan")) return {std::numeric_limits<double>::quiet_NaN(), i + 3};

    const bool hexPrefix = rest.size() > 2 && rest[0] == '0' && lower(rest[1]) == 'x';
    if (hexPrefix) {
        if (const auto hex = readMagnitude(s, i + 2, true)) return withSign(*hex, negative);
        // "0x" without hexadecimal digits: the "0" alone is the number.
    }
    if (const auto decimal = readMagnitude(s, i, false)) return withSign(*decimal, negative);
    return {};
}

std::optional<double> matchStepText(unsigned index, const std::string& text) {
    const ParamSpec& spec = specs[index];
    for (int32_t k = 0; k <= spec.stepCount; ++k) {
        const double candidate = normalized(index, spec.min + k);
        if (display(index, candidate) == text) return candidate;
    }
    return std::nullopt;
}

}  // namespace

bool parseParamText(unsigned index, const char16_t* text, double& normalizedOut) {
    if (index >= paramCount || text == nullptr) return false;
    const std::string narrowed = narrow(text);
    const ParamSpec& spec = specs[index];

    if (spec.stepCount > 0) {
        if (const auto step = matchStepText(index, narrowed)) {
            normalizedOut = *step;
            return true;
        }
    }

    const ReadNumber number = readNumber(narrowed);
    if (number.consumed == 0 || !std::isfinite(number.value)) return false;
    double value = number.value;
    const std::string_view after = std::string_view(narrowed).substr(number.consumed);
    if (std::string_view(spec.unit) == "Hz" && (after.find("kHz") != std::string_view::npos ||
                                                after.find("khz") != std::string_view::npos)) {
        value *= 1000.0;
        if (!std::isfinite(value)) value = spec.defaultValue;
    }
    normalizedOut = normalized(index, value);
    return true;
}

}  // namespace tarrabel
