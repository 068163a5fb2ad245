// The preset session of one plug-in instance, as data: the remembered user preset (the one
// last loaded or saved, which the host's project stores) and the fine-control page the
// instance's last editor showed (kept for the instance's life, stored nowhere). From the
// current sound it tells which factory preset is current, the title the editor shows and
// whether the sound was modified. Each format's editor model owns one (EditorModel.h).
// Not shared between threads: the user-interface thread only.
#pragma once

#include <string>

#include "Core/Parameters.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel {

class PresetSession {
public:
    // The remembered user preset; an empty name means none (values then at their defaults).
    const UserPreset& userPreset() const { return user; }
    bool remembersUserPreset() const { return !user.name.empty(); }
    // Remembers `preset` as given (its name and all 51 values); the sound is not changed.
    void remember(const UserPreset& preset) { user = preset; }
    void forget() { user = UserPreset{}; }

    // The first factory preset with the same sound (sameSound), or -1.
    static int factoryPresetOf(const SoundValues& sound);
    // The factory preset the session is on: factoryPresetOf, or -1 while a user preset is
    // remembered (the editor then marks no factory preset).
    int currentFactoryPreset(const SoundValues& sound) const;
    // The remembered preset's name (+ " *" when `sound` differs from it), else the factory
    // preset's name, else "CUSTOM / MODIFIED".
    std::string title(const SoundValues& sound) const;
    // The sound is not the preset the session names: a modified user preset, or a sound no
    // factory preset matches.
    bool modified(const SoundValues& sound) const;

    // The fine-control page 0..2; other pages are ignored.
    int finePage() const { return page; }
    void showFinePage(int shown) {
        if (shown >= 0 && shown < finePageCount) page = shown;
    }

    static constexpr int finePageCount = 3;

private:
    UserPreset user;
    int page = 0;
};

}  // namespace tarrabel
