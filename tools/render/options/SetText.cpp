/*
 * Turns one KEY=TEXT argument into a parameter index and a normalized value. readSetText splits
 * the argument, finds the parameter, refuses actions, lets parseParamText read the text and last
 * checks a number in the parameter's own unit against its range. Each failure fills error and
 * returns none, so error means something only when there is no result.
 */
#include "options/SetText.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "Core/ParamText.h"
#include "Core/Parameters.h"
#include "render/Schedule.h"

namespace tarrabel {
namespace {

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which bytes above 127 can
        // be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A key that is a number from end to end is taken as an index and never tried as a name, so one
// out of range gives none. "12" is index 12; "12x" goes on to the names.
std::optional<unsigned> findParam(const std::string& key) {
    unsigned index = 0;
    const auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (failure == std::errc{} && end == key.data() + key.size()) {
        return index < paramCount ? std::optional<unsigned>(index) : std::nullopt;
    }
    for (unsigned i = 0; i < paramCount; ++i) {
        if (sameNoCase(key, qualifiedParamName(i))) return i;
    }
    return std::nullopt;
}

// The number of a text in the parameter's own unit ("60 Hz" or "60" for a Hz parameter);
// none for other texts ("6.5 kHz", "Saw"), which the parameter's parsing scales itself.
std::optional<double> numberInOwnUnit(const std::string& text, const char* unit) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    // from_chars accepts a minus but no plus, so a leading plus is skipped by hand.
    if (text[start] == '+') ++start;
    double value = 0.0;
    const auto [end, failure] = std::from_chars(text.data() + start, text.data() + text.size(),
                                                value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan", which are no use in a range check.
    if (failure != std::errc{} || !std::isfinite(value)) return std::nullopt;
    std::string rest(end, text.data() + text.size());
    // For a blank rest the search gives npos and the whole string is erased; the next line then
    // computes npos + 1, which is 0, and erases nothing more.
    rest.erase(0, rest.find_first_not_of(' '));
    rest.erase(rest.find_last_not_of(' ') + 1);
    if (!rest.empty() && !sameNoCase(rest, unit)) return std::nullopt;
    return value;
}

}  // namespace

// The index must be below paramCount; it is not checked here. Indices from layerBaseB up to 2 *
// layerParamCount get "B ", later ones no prefix.
std::string qualifiedParamName(unsigned index) {
    const std::string prefix = index < layerBaseB ? "A " : index < 2 * layerParamCount ? "B " : "";
    return prefix + specs[index].name;
}

std::optional<ParamSetting> readSetText(const std::string& given, std::string& error) {
    // Splits at the first equals sign, so the text may contain more of them but the key cannot.
    const std::size_t equals = given.find('=');
    if (equals == std::string::npos) {
        error = "--set-text " + given + ": expected INDEX=TEXT or NAME=TEXT";
        return std::nullopt;
    }
    const std::string key = given.substr(0, equals);
    const std::string text = given.substr(equals + 1);
    const std::optional<unsigned> index = findParam(key);
    if (!index) {
        error = "--set-text " + given + ": '" + key +
                "' is neither a parameter index (0 to 50) nor a name (see --list-params)";
        return std::nullopt;
    }
    if (!carriedByState(*index)) {
        error = "--set-text " + given + ": " + specs[*index].name +
                " is an action, not part of the sound; play it with --param TIME:" +
                std::to_string(*index) + ":VALUE (and notes with --hit)";
        return std::nullopt;
    }
    // The host's text arrives as UTF-16; each byte of ours is one code unit, as an
    // 8-bit host text is widened.
    std::u16string wide;
    for (const char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    double value = 0.0;
    if (text.empty() || !parseParamText(*index, wide.c_str(), value)) {
        error = "--set-text " + given + ": '" + text + "' is not a value of " +
                qualifiedParamName(*index) + " (it shows as '" +
                display(*index, normalized(*index, specs[*index].defaultValue)) + "')";
        return std::nullopt;
    }
    // A number outside the range would be clamped without a word: refuse it instead.
    const ParamSpec& spec = specs[*index];
    const std::optional<double> number = numberInOwnUnit(text, spec.unit);
    // A billionth of the range absorbs rounding at the limits: for a range 100 wide that is
    // 0.0000001.
    const double slack = 1e-9 * (spec.max - spec.min);
    if (number && (*number < spec.min - slack || *number > spec.max + slack)) {
        error = "--set-text " + given + ": " + qualifiedParamName(*index) + " goes from " +
                display(*index, 0.0) + " to " + display(*index, 1.0);
        return std::nullopt;
    }
    return ParamSetting{*index, value};
}

}  // namespace tarrabel
