// What the editor reads and does, in no plug-in format's terms: the parameters' normalized
// values, edit gestures, the preset session and the audition. Each format implements it
// over its own host calls (the VST 3 controller, the LV2 editor bridge, the CLAP plug-in's
// GUI side); the editor uses nothing else of the plug-in. The preset operations below are
// written once over it. Value texts come from Core (ParamText.h), the same for every format.
// Every call is made on the host's user-interface thread.
#pragma once

#include <string>

#include "Core/Parameters.h"
#include "EditorModel/PresetSession.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel {

class EditorModel {
public:
    // The current normalized value (0..1) of parameter `param` < paramCount, as the host
    // last set it or the last edit left it.
    virtual double value(unsigned param) const = 0;

    // One edit gesture: beginEdit, any number of performEdit, endEdit. performEdit makes
    // `value` the parameter's current value at once and carries it to the host (and through
    // it to the sound). Gestures may nest (a preset loaded while a knob is dragged); the
    // host sees one gesture per parameter at a time.
    virtual void beginEdit(unsigned param) = 0;
    virtual void performEdit(unsigned param, double value) = 0;
    virtual void endEdit(unsigned param) = 0;
    // Around gestures that the host should take as one change (a preset load).
    virtual void startGroupEdit() = 0;
    virtual void finishGroupEdit() = 0;

    // The instance's preset session. After a change the host must store (a preset
    // remembered, a sound applied), the operations below call sessionChanged, which marks
    // the host's project as changed (VST 3: setDirty; LV2: the plug-in keeps the bytes).
    virtual PresetSession& session() = 0;
    virtual const PresetSession& session() const = 0;
    virtual void sessionChanged() = 0;

    // The fine-control page (0..2) the instance's last editor showed, so that a new editor
    // opens on it; kept for the instance's life, in no stored state. Others are ignored.
    virtual int finePage() const = 0;
    virtual void showFinePage(int page) = 0;

    // TRIGGER: ask the instance to play one kick now.
    virtual void audition() = 0;

protected:
    ~EditorModel() = default;
};

// --- the preset operations, on any model ----------------------------------------------
// The current sound: 0..46 as the model holds them, 47..50 always at their defaults.
SoundValues currentSound(const EditorModel& model);
// The factory preset the editor marks as current: -1 with a user preset remembered or
// when no factory preset has the current sound.
int currentFactoryPreset(const EditorModel& model);
std::string presetTitle(const EditorModel& model);
// Parameters 0..46 of `values` as one group of gestures; then sessionChanged.
void applySound(EditorModel& model, const SoundValues& values);
// Factory preset 0..19 (any other index is ignored): forgets the user preset, applies it.
void loadFactoryPreset(EditorModel& model, int index);
// Remembers and applies `preset`; false (nothing changes) when validatePreset refuses it.
bool loadUserPreset(EditorModel& model, const UserPreset& preset);
// Remembers `preset` (just saved) without changing the sound; then sessionChanged.
void rememberUserPreset(EditorModel& model, const UserPreset& preset);

}  // namespace tarrabel
