// An editor model without any plug-in format: values in an array, every call recorded.
// Drives the preset operations here and the editor in the editor's tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EditorModel/EditorModel.h"

namespace tarrabel::test {

// Parameters left out stay zero, so a test can write {ModelCall::end, 3} and compare it with a
// recorded call.
struct ModelCall {
    enum Kind { begin, perform, end, startGroup, finishGroup, changed, audition, page };
    Kind kind;
    unsigned param = 0;
    double value = 0;
    // The values compare exactly, without a tolerance: a preset's number has to reach performEdit
    // unaltered for the calls to match.
    bool operator==(const ModelCall& other) const {
        return kind == other.kind && param == other.param && value == other.value;
    }
};

class FakeModel final : public EditorModel {
public:
    FakeModel() {
        for (unsigned i = 0; i < paramCount; ++i) values[i] = defaultSound()[i];
    }

    double value(unsigned param) const override { return values.at(param); }
    void beginEdit(unsigned param) override { calls.push_back({ModelCall::begin, param}); }
    void performEdit(unsigned param, double v) override {
        // The array is written before the call is recorded, and at() throws on an index from
        // paramCount up, so such an edit leaves no perform entry in the log.
        values.at(param) = v;
        calls.push_back({ModelCall::perform, param, v});
    }
    void endEdit(unsigned param) override { calls.push_back({ModelCall::end, param}); }
    void startGroupEdit() override { calls.push_back({ModelCall::startGroup}); }
    void finishGroupEdit() override { calls.push_back({ModelCall::finishGroup}); }
    PresetSession& session() override { return presets; }
    const PresetSession& session() const override { return presets; }
    void sessionChanged() override { calls.push_back({ModelCall::changed}); }
    int finePage() const override { return presets.finePage(); }
    void showFinePage(int shown) override {
        presets.showFinePage(shown);
        // The page is recorded as it was asked for, even when the session refuses it. With page 2
        // shown, asking for 3 logs 3 while finePage() still answers 2.
        calls.push_back({ModelCall::page, 0, static_cast<double>(shown)});
    }
    void audition() override { calls.push_back({ModelCall::audition}); }

    // Tests may write here directly to change the sound without leaving a call in the log.
    std::array<double, paramCount> values{};
    PresetSession presets;
    std::vector<ModelCall> calls;
};

}  // namespace tarrabel::test
