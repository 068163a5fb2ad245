#include "EditorModel/EditorModel.h"

#include <cstddef>

#include "Core/FactoryPresets.h"

namespace tarrabel {

SoundValues currentSound(const EditorModel& model) {
    SoundValues values = defaultSound();
    for (unsigned i = 0; i < soundParamCount; ++i) values[i] = model.value(i);
    return values;
}

int currentFactoryPreset(const EditorModel& model) {
    return model.session().currentFactoryPreset(currentSound(model));
}

std::string presetTitle(const EditorModel& model) {
    return model.session().title(currentSound(model));
}

void applySound(EditorModel& model, const SoundValues& values) {
    model.startGroupEdit();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        model.beginEdit(i);
        model.performEdit(i, values[i]);
        model.endEdit(i);
    }
    model.finishGroupEdit();
    model.sessionChanged();
}

void loadFactoryPreset(EditorModel& model, int index) {
    if (index < 0 || index >= factoryPresetCount) return;
    model.session().forget();
    applySound(model, presets()[static_cast<std::size_t>(index)].values);
}

bool loadUserPreset(EditorModel& model, const UserPreset& preset) {
    std::string error;
    if (!validatePreset(preset, error)) return false;
    model.session().remember(preset);
    applySound(model, preset.values);
    return true;
}

void rememberUserPreset(EditorModel& model, const UserPreset& preset) {
    model.session().remember(preset);
    model.sessionChanged();
}

}  // namespace tarrabel
