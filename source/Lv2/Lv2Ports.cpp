/*
 * Works out each control port's parameter and symbol, keeps the finished table for all callers,
 * and converts port values in both directions, where only the bypass is turned round so that its
 * port can say enabled.
 */
#include "Lv2/Lv2Ports.h"

namespace tarrabel::lv2 {
namespace {

// "a_" / "b_" for the layers, then the name in lower case with blanks as underscores.
ControlPort rowFor(unsigned param) {
    // The empty braces zero the whole symbol, so no end mark has to be written; the copy loop
    // further down stops one character short of the array to keep that last zero.
    ControlPort port{param, {}};
    if (param == bypassIndex) {
        const char* name = "enabled";
        for (unsigned k = 0; name[k] != '\0'; ++k) port.symbol[k] = name[k];
        return port;
    }
    unsigned length = 0;
    if (param < 2 * layerParamCount) {
        port.symbol[length++] = param < layerParamCount ? 'a' : 'b';
        port.symbol[length++] = '_';
    }
    for (const char* c = specs[param].name; *c != '\0' && length + 1 < sizeof port.symbol; ++c) {
        const char ch = *c;
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (ch >= 'A' && ch <= 'Z')
            port.symbol[length++] = static_cast<char>(ch - 'A' + 'a');
        else
            port.symbol[length++] = alnum ? ch : '_';
    }
    return port;
}

std::array<ControlPort, controlPortCount> buildPorts() {
    std::array<ControlPort, controlPortCount> ports{};
    for (unsigned k = 0; k < controlPortCount; ++k) ports[k] = rowFor(portParam(k));
    return ports;
}

}  // namespace

const std::array<ControlPort, controlPortCount>& controlPorts() {
    // Built once, on the first call (the plug-in makes it at instantiation).
    static const std::array<ControlPort, controlPortCount> ports = buildPorts();
    return ports;
}

double portValue(unsigned param, double normalizedValue) noexcept {
    const double p = plain(param, normalizedValue);
    return param == bypassIndex ? 1.0 - p : p;
}

double normalizedFromPort(unsigned param, double value) noexcept {
    // The threshold settles values between the two states: 0.7 counts as enabled and gives bypass
    // 0.0, while exactly 0.5 gives bypass 1.0.
    if (param == bypassIndex) return value > 0.5 ? 0.0 : 1.0;
    return normalized(param, value);
}

}  // namespace tarrabel::lv2
