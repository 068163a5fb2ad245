// A table of editing steps for the frame cache tests of both back ends: hovers on every kind
// of control and preset-bar element, knob drags (one moving an envelope diagram), every page,
// preset changes and a layer switched off, each acting on a real controller and editor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Vst3/Controller.h"

namespace tarrabel::test {

struct EditingStep {
    std::string name;
    std::function<void(Controller&, Editor&)> act;
};

// The first visible knob row of `page` shown only there, or -1.
inline int firstKnobOf(int page) {
    for (unsigned i = 0; i < controlCount; ++i) {
        const Control& row = controlTable()[i];
        if (!row.choice && row.page == page) return static_cast<int>(i);
    }
    return -1;
}

inline std::vector<EditingStep> editingSteps() {
    auto paramOf = [](int row) { return controlTable()[static_cast<unsigned>(row)].param; };
    std::vector<EditingStep> steps{
        {"first frame", [](Controller&, Editor&) {}},
        {"hover a knob", [](Controller&, Editor& e) { e.setHover(3, 0); }},
    };
    for (int k = 1; k <= 4; ++k) {
        steps.push_back({"drag the pitch " + std::to_string(k), [=](Controller& c, Editor&) {
                             c.setParamNormalized(paramOf(3), 0.15 * k);
                         }});
    }
    steps.push_back({"hover a choice box", [](Controller&, Editor& e) { e.setHover(0, 0); }});
    for (int k = 1; k <= 3; ++k) {
        steps.push_back({"drag the amp decay " + std::to_string(k), [=](Controller& c, Editor& e) {
                             e.setHover(6, 0);
                             c.setParamNormalized(paramOf(6), 0.25 * k);
                         }});
    }
    for (int element = 1; element <= 4; ++element) {
        steps.push_back({"hover preset element " + std::to_string(element),
                         [=](Controller&, Editor& e) { e.setHover(-1, element); }});
    }
    steps.push_back({"hover nothing", [](Controller&, Editor& e) { e.setHover(-1, 0); }});
    for (const int page : {1, 2, 0}) {
        steps.push_back({"page " + std::to_string(page), [=](Controller&, Editor& e) {
                             e.showPage(page);
                             e.setHover(firstKnobOf(page), 0);
                         }});
        steps.push_back({"drag on page " + std::to_string(page), [=](Controller& c, Editor&) {
                             c.setParamNormalized(paramOf(firstKnobOf(page)), 0.9);
                         }});
    }
    steps.push_back({"preset 7", [](Controller& c, Editor&) { c.loadPreset(7); }});
    steps.push_back({"preset 3", [](Controller& c, Editor&) { c.loadPreset(3); }});
    steps.push_back({"Kick A off", [](Controller& c, Editor&) { c.setParamNormalized(0, 0.0); }});
    steps.push_back({"unchanged", [](Controller&, Editor&) {}});
    return steps;
}

}  // namespace tarrabel::test
