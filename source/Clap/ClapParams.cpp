/*
 * Maps the parameter table to what a CLAP host asks for: a count-based position, a fixed id, plain
 * values and texts. paramAt and paramOfId turn the host's position or id into a table index, with
 * paramCount as the answer for none, and the other functions build on them. Host values are plain
 * while the instrument's are normalized, so the texts and values pass through that conversion
 * here.
 */
#include "Clap/ClapParams.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "Clap/ClapExtensions.h"
#include "Core/ParamText.h"
#include "Core/Parameters.h"

namespace tarrabel::clap {
namespace {

// The parameter groups as the hosts' module paths (the VST 3 build's unit names).
constexpr std::array<const char*, 5> groupPaths{"", "Kick A", "Kick B", "Drive and crusher",
                                                "Rumble"};

bool isHostParam(unsigned index) noexcept { return specs[index].clapId != noClapId; }

// Stepped rows whose steps are names rather than numbers (Bit depth counts bits).
bool isEnumeration(unsigned index) noexcept {
    return specs[index].stepCount > 0 && index != bitDepthIndex && index != bypassIndex;
}

// Cuts the text to size - 1 bytes and always adds the terminator, so size must be at least 1.
void copyText(char* to, std::size_t size, const std::string& text) noexcept {
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

}  // namespace

// Counts only the rows a host may see. If rows 0 and 2 are host parameters and row 1 is not, k = 1
// gives row 2.
unsigned paramAt(uint32_t k) noexcept {
    uint32_t seen = 0;
    for (unsigned i = 0; i < paramCount; ++i)
        if (isHostParam(i) && seen++ == k) return i;
    return paramCount;
}

unsigned paramOfId(clap_id id, const void* cookie) noexcept {
    const auto* row = static_cast<const ParamSpec*>(cookie);
    // The cookie saves the search, but is read only if it points into the table, and counts only
    // if its row has the same id. Otherwise, as with null, the id decides.
    if (row >= specs.data() && row < specs.data() + paramCount && row->clapId == id)
        return static_cast<unsigned>(row - specs.data());
    // Rows hidden from hosts carry this value as their id, so the search below would return the
    // first of them.
    if (id == noClapId) return paramCount;
    for (unsigned i = 0; i < paramCount; ++i)
        if (specs[i].clapId == id) return i;
    return paramCount;
}

bool paramInfo(uint32_t k, clap_param_info_t& info) noexcept {
    const unsigned index = paramAt(k);
    if (index >= paramCount) return false;
    const ParamSpec& spec = specs[index];
    info = clap_param_info_t{};
    info.id = spec.clapId;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (spec.stepCount > 0) info.flags |= CLAP_PARAM_IS_STEPPED;
    if (isEnumeration(index)) info.flags |= paramIsEnum;
    if (index == bypassIndex) info.flags |= CLAP_PARAM_IS_BYPASS;
    // Picks the phase row in each of the two layers. The second test is needed because a later row
    // could leave the same remainder.
    if (index % layerParamCount == phaseOffset && index < 2 * layerParamCount)
        info.flags |= CLAP_PARAM_IS_PERIODIC;
    info.cookie = const_cast<ParamSpec*>(&spec);
    copyText(info.name, sizeof info.name, paramTitle(index));
    copyText(info.module, sizeof info.module, groupPaths[static_cast<std::size_t>(spec.unitId)]);
    info.min_value = spec.min;
    info.max_value = spec.max;
    info.default_value = spec.defaultValue;
    return true;
}

double normalizedOfHost(unsigned index, double hostValue) noexcept {
    return normalized(index, hostValue);
}

double hostOfNormalized(unsigned index, double normalizedValue) noexcept {
    return plain(index, normalizedValue);
}

bool valueToText(clap_id id, double hostValue, char* display, uint32_t size) {
    const unsigned index = paramOfId(id);
    if (index >= paramCount || display == nullptr || size == 0) return false;
    const std::string text = tarrabel::display(index, normalizedOfHost(index, hostValue));
    // The terminator needs a byte too: a text of 5 bytes needs a size of 6. A text that does not
    // fit is dropped whole rather than shown cut.
    if (text.size() >= size) {
        display[0] = '\0';
        return false;
    }
    copyText(display, size, text);
    return true;
}

bool textToValue(clap_id id, const char* display, double& hostValue) {
    const unsigned index = paramOfId(id);
    if (index >= paramCount || display == nullptr) return false;
    // The text entry reads the low byte of each code unit: UTF-8 bytes widened one by one
    // read back as themselves.
    std::u16string wide;
    // Reading stops at 128 bytes, and the rest is ignored. Without the step through unsigned char,
    // a byte such as 0xC3 would widen to 0xFFC3 where char is signed.
    for (const char* c = display; *c != '\0' && wide.size() < 128; ++c)
        wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    double n = 0.0;
    if (!parseParamText(index, wide.c_str(), n)) return false;
    hostValue = hostOfNormalized(index, n);
    return true;
}

}  // namespace tarrabel::clap
