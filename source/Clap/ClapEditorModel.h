// The editor model of one CLAP plug-in instance (EditorModel.h), owned by the plug-in for
// its whole life so that the preset session outlives every editor: values as the plug-in
// holds them, gestures and values to the host through the plug-in's queue of edits (one
// gesture per parameter however the editor nests them), the session saved as the
// controller state after the sound, and the audition. Main thread, as every gui call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EditorModel/EditorModel.h"

namespace tarrabel::clap {

class Plugin;

class ClapEditorModel final : public EditorModel {
public:
    explicit ClapEditorModel(Plugin& plugin) : plugin(plugin) {}

    double value(unsigned param) const override;
    void beginEdit(unsigned param) override;
    void performEdit(unsigned param, double value) override;
    void endEdit(unsigned param) override;
    void startGroupEdit() override {}
    void finishGroupEdit() override {}
    PresetSession& session() override { return presets; }
    const PresetSession& session() const override { return presets; }
    void sessionChanged() override;
    int finePage() const override { return presets.finePage(); }
    void showFinePage(int page) override { presets.showFinePage(page); }
    void audition() override;

    // The controller state of the session: empty while no user preset is remembered, so
    // that the whole state is then the component state alone.
    std::vector<uint8_t> controllerState() const;
    // A loaded state's controller part (already checked): the preset it remembers, or none.
    void restoreControllerState(const std::vector<uint8_t>& bytes);

private:
    Plugin& plugin;
    PresetSession presets;
    std::array<int, paramCount> openGestures{};
};

}  // namespace tarrabel::clap
