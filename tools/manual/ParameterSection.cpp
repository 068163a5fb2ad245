// The parameter reference, straight from the parameter table: names, ranges, defaults,
// units and steps as the plug-in shows them, with the manual's words on each.
#include <array>
#include <string>

#include "Core/ParamRoles.h"
#include "Core/Parameters.h"
#include "Editor/Layout.h"
#include "Html.h"
#include "ManualNotes.h"
#include "ManualSections.h"

namespace tarrabel::manual {
namespace {

struct Group {
    const char* title;
    unsigned first;
    unsigned last;  // inclusive
};

constexpr std::array<Group, 5> groups{{
    {"Kick A", layerBaseA, layerBaseA + layerParamCount - 1},
    {"Kick B", layerBaseB, layerBaseB + layerParamCount - 1},
    {"Master, drive and crusher", masterDriveIndex, crusherMixIndex},
    {"Rumble", rumbleMixIndex, rumbleDuckingIndex},
    {"Performance and host controls", velocitySensitivityIndex, bypassIndex},
}};

// The label the editor draws for the parameter, or "" where the editor has no control.
std::string editorLabel(unsigned index) {
    for (const Control& row : controlTable())
        if (row.param == index) return row.label;
    return "";
}

const char* whenHeard(unsigned index) {
    switch (takesEffect(index)) {
        case TakesEffect::live:
            return "live";
        case TakesEffect::nextHit:
            return "next hit";
        case TakesEffect::command:
            return "at once (an action)";
    }
    return "";
}

// "SINE, TRIANGLE, SQUARE, SAW" for a stepped parameter with named steps; "" for one whose
// steps are plain numbers or that has none.
std::string stepTexts(unsigned index) {
    const int steps = specs[index].stepCount;
    if (steps == 0 || steps > 4) return "";
    std::string out;
    for (int k = 0; k <= steps; ++k) {
        if (k != 0) out += ", ";
        out += display(index, static_cast<double>(k) / steps);
    }
    return out;
}

std::string row(unsigned index) {
    const ParamSpec& spec = specs[index];
    const std::string label = editorLabel(index);
    std::string range = display(index, 0.0) + " to " + display(index, 1.0);
    const std::string steps = stepTexts(index);
    if (!steps.empty()) range = steps;
    std::string html = "<tr id=\"param-" + std::to_string(index) + "\" data-param=\"" +
                       std::to_string(index) + "\">";
    html += "<td class=\"label\">" + (label.empty() ? std::string("&mdash;") : escaped(label)) +
            "</td>";
    html += "<td class=\"title\">" + escaped(paramTitle(index)) + "</td>";
    html += "<td class=\"range\">" + escaped(range) + "</td>";
    html += "<td class=\"unit\">" + escaped(spec.unit) + "</td>";
    html += "<td class=\"default\">" +
            escaped(display(index, normalized(index, spec.defaultValue))) + "</td>";
    html += "<td class=\"when\">" + std::string(whenHeard(index)) + "</td>";
    html +=
        "<td class=\"automation\">" + std::string(hiddenFromHosts(index) ? "no" : "yes") + "</td>";
    html += "</tr>\n<tr class=\"what\"><td class=\"what\" colspan=\"7\">" +
            escaped(parameterNote(index)) + "</td></tr>\n";
    return html;
}

}  // namespace

std::string parameterSection() {
    std::string html;
    for (const Group& group : groups) {
        html += "<h3 id=\"" + anchorOf("parameters " + std::string(group.title)) + "\">" +
                escaped(group.title) + "</h3>\n";
        html +=
            "<table class=\"parameters\"><thead><tr><th>Editor</th><th>Host name</th>"
            "<th>Range</th><th>Unit</th><th>Default</th><th>Heard</th>"
            "<th>Automatable</th></tr></thead>\n";
        // Each parameter's rows as one body, so that a page break never parts them.
        for (unsigned index = group.first; index <= group.last; ++index)
            html += "<tbody>" + row(index) + "</tbody>";
        html += "</table>\n";
    }
    return html;
}

}  // namespace tarrabel::manual
