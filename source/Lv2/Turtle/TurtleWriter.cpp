/*
 * Builds the three Turtle texts of the bundle as strings from the parameter specifications, the
 * port table and the factory presets. Small helpers turn numbers, text, bytes and URIs into Turtle
 * tokens, and the public functions join them block by block after a shared set of prefixes. The
 * texts refer to each other by name: preset and editor URIs, the notify symbol and the file names
 * in rdfs:seeAlso must stay the same wherever they occur. The functions here keep nothing between
 * calls, so their order does not matter.
 */
#include "Lv2/Turtle/TurtleWriter.h"

#include <charconv>
#include <string_view>

#include "Core/ComponentState.h"
#include "Core/FactoryPresets.h"
#include "Lv2/Lv2Ports.h"
#include "ProjectVersion.h"

namespace tarrabel::lv2 {
namespace {

constexpr std::string_view prefixes = R"(@prefix atom: <http://lv2plug.in/ns/ext/atom#> .
@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix foaf: <http://xmlns.com/foaf/0.1/> .
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix midi: <http://lv2plug.in/ns/ext/midi#> .
@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix time: <http://lv2plug.in/ns/ext/time#> .
@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
@prefix urid: <http://lv2plug.in/ns/ext/urid#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .

)";

// Gives the shortest text that reads back as the same double, without regard to the locale, so the
// decimal mark is always a point. For example 52.0 comes out as 52 and is returned as 52.0, while
// 0.5 is returned unchanged.
std::string number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    // Turtle reads "52" as an integer: keep every value a decimal.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// Separate from number because the shortest text depends on the type: 0.1f gives 0.1 here, but
// widened to double it would give 0.10000000149011612.
std::string floatNumber(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// A short Turtle string literal. Quotes and backslashes are escaped and other characters go
// through as they are, so the text must hold no line break.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string base64(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each round turns up to three bytes into four digits; bytes past the end count as zero and
    // their digits become padding. The single byte 1 gives bits 0x010000, digits 0 and 16, and so
    // AQ==; the bytes 1, 2, 3 give AQID.
    for (std::size_t i = 0; i < size; i += 3) {
        const unsigned a = data[i];
        const unsigned b = i + 1 < size ? data[i + 1] : 0;
        const unsigned c = i + 2 < size ? data[i + 2] : 0;
        const unsigned bits = (a << 16) | (b << 8) | c;
        out += digits[(bits >> 18) & 63];
        out += digits[(bits >> 12) & 63];
        out += i + 1 < size ? digits[(bits >> 6) & 63] : '=';
        out += i + 2 < size ? digits[bits & 63] : '=';
    }
    return out;
}

std::string uri(std::string_view u) {
    std::string out;
    out.reserve(u.size() + 2);
    out += '<';
    out += u;
    out += '>';
    return out;
}

// Every unit of the parameter table as the plug-in's own LV2 unit, so that hosts print a
// port's value as the VST 3 controller's text does: the same unit symbol, the same decimals
// (LV2's standard units leave the decimals to the host). A value in Hz stays in Hz, where the
// controller shows kHz from 1 kHz on: a port's render is one format for every value. The
// conversion says what the standard unit is, for hosts that convert.
struct UnitRow {
    std::string_view symbol;  // the table's unit text
    std::string_view label;
    std::string_view standard;  // the LV2 unit it equals, or empty
};
constexpr UnitRow unitRows[] = {
    {"dB", "decibel", "units:db"},     {"Hz", "hertz", "units:hz"},
    {"ms", "millisecond", "units:ms"}, {"%", "percent", "units:pc"},
    {"s", "second", "units:s"},        {"st", "semitone", "units:semitone12TET"},
    {"deg", "degree", "units:degree"}, {"bit", "bit", ""},
};

// The unit of a parameter shown as a number (not one whose steps have names).
std::string unitTurtle(unsigned param) {
    std::string render = "%." + std::to_string(displayDecimals(param)) + "f";
    const std::string_view symbol = specs[param].unit;
    // A bare number (the decay curve's exponent) has only its decimals.
    std::string t = "[ a units:Unit ; rdfs:label ";
    if (symbol.empty()) return t + "\"number\" ; units:render " + quoted(render) + " ]";
    for (const UnitRow& row : unitRows) {
        if (row.symbol != symbol) continue;
        render += ' ';
        // The render is a printf format, in which a percent sign must be doubled: with one decimal
        // it becomes %.1f %%, which prints 50 as 50.0 %.
        render += symbol == "%" ? "%%" : symbol;
        t += quoted(row.label);
        t += " ; units:symbol ";
        t += quoted(symbol);
        t += " ; units:render ";
        t += quoted(render);
        if (!row.standard.empty()) {
            t += " ; units:conversion [ units:to ";
            t += row.standard;
            t += " ; units:factor 1.0 ]";
        }
        return t + " ]";
    }
    // A unit without a row gives an empty text, and controlPortTurtle then leaves units:unit out;
    // a unit new to the parameter table needs a row above to be shown.
    return {};
}

// Labels for the steps of a stepped parameter whose texts are words, not numbers.
bool namesItsSteps(unsigned param) {
    // The two layers' parameters lie one after the other in the same order, so the remainder is
    // the offset inside either layer.
    if (param < 2 * layerParamCount) {
        const unsigned offset = param % layerParamCount;
        return offset == enabledOffset || offset == waveformOffset || offset == polarityOffset;
    }
    return param == midiTuningIndex || param == bypassIndex;
}

// One port block, in brackets, for row k of the port table. Each property ends in a space, a
// semicolon and a line break, and the cut at the end relies on exactly those three characters.
std::string controlPortTurtle(unsigned k) {
    const ControlPort& port = controlPorts()[k];
    const unsigned param = port.param;
    const ParamSpec& spec = specs[param];
    const bool enabled = param == bypassIndex;
    std::string t = "[\n        a lv2:InputPort, lv2:ControlPort ;\n";
    t += "        lv2:index " + std::to_string(firstControlPort + k) + " ;\n";
    t += "        lv2:symbol " + quoted(port.symbol) + " ;\n";
    t += "        lv2:name " + quoted(enabled ? enabledPortName : paramTitle(param)) + " ;\n";
    // The default goes through the normalized value because portValue expects one; this also
    // inverts it for the enabled port, where a bypass default of 0 would become 1.
    t += "        lv2:default " + number(portValue(param, normalized(param, spec.defaultValue))) +
         " ;\n";
    t += "        lv2:minimum " + number(spec.min) + " ;\n";
    t += "        lv2:maximum " + number(spec.max) + " ;\n";
    if (enabled) t += "        lv2:designation lv2:enabled ;\n";
    if (!namesItsSteps(param) && !enabled) {
        if (const std::string unit = unitTurtle(param); !unit.empty())
            t += "        units:unit " + unit + " ;\n";
    }
    if (spec.logarithmic) t += "        lv2:portProperty pprops:logarithmic ;\n";
    if (spec.stepCount == 1 && spec.min == 0.0 && spec.max == 1.0)
        t += "        lv2:portProperty lv2:toggled ;\n";
    else if (spec.stepCount != 0)
        t += "        lv2:portProperty lv2:integer ;\n";
    if (spec.stepCount > 1 && namesItsSteps(param))
        t += "        lv2:portProperty lv2:enumeration ;\n";
    if (namesItsSteps(param)) {
        // Steps lie 1 apart from the minimum and both ends count, so a stepCount of 3 gives four
        // scale points. For the enabled port with a minimum of 0, step 0 has port value 1 and
        // reads ON, and step 1 has port value 0 and reads OFF.
        for (int step = 0; step <= spec.stepCount; ++step) {
            const double plainStep = spec.min + step;
            // The port's value for this step, and the text the editor shows for it.
            const double value = enabled ? 1.0 - plainStep : plainStep;
            const std::string label = enabled ? (value != 0.0 ? "ON" : "OFF")
                                              : display(param, normalized(param, plainStep));
            t += "        lv2:scalePoint [ rdfs:label " + quoted(label) + " ; rdf:value " +
                 number(value) + " ] ;\n";
        }
    }
    // The last ";" of the block closes it instead.
    t.erase(t.size() - 3);
    return t + "\n    ]";
}

std::string componentStateBase64(const SoundValues& values) {
    const std::vector<std::uint8_t> bytes = componentStateBytes(values);
    return base64(bytes.data(), bytes.size());
}

}  // namespace

// The manifest and the presets text both take the URI from here, which ties a preset's two entries
// together. Rows count from 0 but names from 01: row 0 ends in preset01, row 9 in preset10.
std::string presetUri(int row) {
    const int number = row + 1;
    return std::string(pluginUri) + "#preset" + (number < 10 ? "0" : "") + std::to_string(number);
}

// Hosts read the manifest of every bundle to find out what is there, so it holds only what
// identifies each item and points with rdfs:seeAlso to the text with the rest.
std::string manifestTurtle(const std::string& binaryName, const std::string& editorBinaryName) {
    std::string t(prefixes);
    t += uri(pluginUri) + "\n    a lv2:Plugin ;\n    lv2:binary <" + binaryName +
         "> ;\n    rdfs:seeAlso <Tarrabel.ttl> .\n\n";
    if (!editorBinaryName.empty()) {
        t += uri(uiUri) + "\n    a ui:X11UI ;\n    ui:binary <" + editorBinaryName + "> ;\n";
        t += "    lv2:requiredFeature ui:parent, urid:map ;\n";
        t += "    lv2:optionalFeature ui:resize, ui:touch ;\n";
        t += "    lv2:extensionData ui:idleInterface ;\n";
        // Subscribes the editor to the plug-in's notify port; without it the host need not pass
        // the controller state on to the editor. The symbol must equal the one that pluginTurtle
        // gives that port.
        t += "    ui:portNotification [\n        ui:plugin " + uri(pluginUri) + " ;\n";
        t += "        lv2:symbol \"notify\" ;\n        ui:protocol atom:eventTransfer\n    ] .\n\n";
    }
    for (int row = 0; row < factoryPresetCount; ++row) {
        t += uri(presetUri(row)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(pluginUri) +
             " ;\n    rdfs:label " + quoted(presets()[static_cast<std::size_t>(row)].name) +
             " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    }
    return t;
}

std::string pluginTurtle(bool withEditor) {
    std::string t(prefixes);
    t += uri(componentStateUri) + "\n    a rdf:Property ;\n    rdfs:label \"component state\" ;\n";
    t += "    rdfs:comment \"The 51 parameter values, as the VST 3 processor stores them.\" ;\n";
    t += "    rdfs:range atom:Chunk .\n\n";
    t +=
        uri(controllerStateUri) + "\n    a rdf:Property ;\n    rdfs:label \"controller state\" ;\n";
    t += "    rdfs:comment \"The remembered user preset, as the VST 3 controller stores it.\" ;\n";
    t += "    rdfs:range atom:Chunk .\n\n";
    t += uri(pluginUri) + "\n    a lv2:InstrumentPlugin, doap:Project ;\n";
    t += "    doap:name \"Tarrabel\" ;\n";
    t += "    doap:maintainer [ foaf:name \"Hollowfen\" ] ;\n";
    t += "    lv2:minorVersion " + std::to_string(2 * versionMinor) + " ;\n";
    t += "    lv2:microVersion " + std::to_string(versionPatch) + " ;\n";
    t += "    lv2:requiredFeature urid:map ;\n";
    t += "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    t += "    lv2:extensionData state:interface ;\n";
    if (withEditor) t += "    ui:ui " + uri(uiUri) + " ;\n";
    t += "    lv2:port [\n        a lv2:InputPort, atom:AtomPort ;\n";
    t += "        atom:bufferType atom:Sequence ;\n";
    t += "        atom:supports midi:MidiEvent, time:Position ;\n";
    t += "        lv2:designation lv2:control ;\n";
    t += "        lv2:index " + std::to_string(eventsPort) + " ;\n";
    t += "        lv2:symbol \"events\" ;\n        lv2:name \"MIDI In\"\n    ] , [\n";
    t += "        a lv2:OutputPort, lv2:AudioPort ;\n        lv2:index " +
         std::to_string(leftPort) + " ;\n        lv2:symbol \"out_left\" ;\n";
    t += "        lv2:name \"Left\"\n    ] , [\n";
    t += "        a lv2:OutputPort, lv2:AudioPort ;\n        lv2:index " +
         std::to_string(rightPort) + " ;\n        lv2:symbol \"out_right\" ;\n";
    t += "        lv2:name \"Right\"\n    ] , [\n";
    t += "        a lv2:OutputPort, atom:AtomPort ;\n";
    t += "        atom:bufferType atom:Sequence ;\n";
    t += "        atom:supports atom:Object ;\n";
    t += "        lv2:index " + std::to_string(notifyPort) + " ;\n";
    t += "        lv2:symbol \"notify\" ;\n        lv2:name \"Editor notifications\"\n    ]";
    for (unsigned k = 0; k < controlPortCount; ++k) t += " , " + controlPortTurtle(k);
    return t + " .\n";
}

// Describes each preset twice: as port values, for hosts that set controls, and as the component
// state, which carries the values that the float ports only show rounded.
std::string presetsTurtle() {
    std::string t(prefixes);
    for (int row = 0; row < factoryPresetCount; ++row) {
        const FactoryPreset& preset = presets()[static_cast<std::size_t>(row)];
        t += uri(presetUri(row)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(pluginUri) +
             " ;\n    rdfs:label " + quoted(preset.name) + " ;\n    lv2:port ";
        for (unsigned k = 0; k < controlPortCount; ++k) {
            const ControlPort& port = controlPorts()[k];
            // Presets hold normalized values while a port carries plain ones, so each goes through
            // portValue; the bypass row comes out inverted.
            const auto value = static_cast<float>(portValue(port.param, preset.values[port.param]));
            if (k != 0) t += " , ";
            t += "[\n        lv2:symbol ";
            t += quoted(port.symbol);
            t += " ;\n        pset:value ";
            t += floatNumber(value);
            t += "\n    ]";
        }
        t += " ;\n    state:state [\n        " + uri(componentStateUri) + " " +
             quoted(componentStateBase64(preset.values)) + "^^xsd:base64Binary\n    ] .\n\n";
    }
    return t;
}

}  // namespace tarrabel::lv2
