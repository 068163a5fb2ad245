// The preset session as data, and the preset operations over a model without any format.
#include <gtest/gtest.h>

#include "Core/FactoryPresets.h"
#include "EditorModel/EditorModel.h"
#include "FakeModel.h"

namespace tarrabel::test {
namespace {

UserPreset named(const std::string& name, const SoundValues& values) {
    UserPreset preset;
    preset.name = name;
    preset.values = values;
    return preset;
}

// Works on its own copy, so a row of the factory table can be passed in and stays as it was.
// Nothing is clamped, which lets a test build an invalid value on purpose.
SoundValues changed(SoundValues values, unsigned param, double by) {
    values[param] += by;
    return values;
}

TEST(PresetSession, TitleFactoryIndexAndModifiedFollowTheSound) {
    // Row 4 with parameter 7 moved by 0.1, far beyond the matching tolerance, so no factory preset
    // is recognised in it.
    const SoundValues fat = changed(presets()[4].values, 7, 0.1);
    struct Case {
        const char* what;
        const char* user;  // remembered preset's name, "" for none
        SoundValues sound;
        const char* title;
        int factory;
        bool modified;
    };
    // The tolerance is pinned from both sides: a shift of 0.9e-5 still counts as the factory sound
    // and 2e-5 no longer does. A remembered user preset takes precedence over a factory match, so
    // row 4's own values read "Fat *" with index -1.
    const Case cases[] = {
        {"default sound", "", defaultSound(), "01  Warehouse 909", 0, false},
        {"factory 7", "", presets()[6].values, "07  Industrial Press", 6, false},
        {"within tolerance", "", changed(presets()[6].values, 3, 0.9e-5), "07  Industrial Press", 6,
         false},
        {"beyond tolerance", "", changed(presets()[6].values, 3, 2e-5), "CUSTOM / MODIFIED", -1,
         true},
        {"bypass ignored", "", changed(presets()[6].values, bypassIndex, 1), "07  Industrial Press",
         6, false},
        {"user preset", "Fat", fat, "Fat", -1, false},
        {"user preset on a factory sound", "Fat", presets()[4].values, "Fat *", -1, true},
        {"modified user preset", "Fat", changed(fat, 20, 0.01), "Fat *", -1, true},
    };
    for (const Case& c : cases) {
        PresetSession session;
        // Whatever sound the case plays, the remembered preset holds the values of fat. Cases with
        // another sound therefore compare against fat and come out as modified.
        if (*c.user != 0) session.remember(named(c.user, fat));
        EXPECT_EQ(session.title(c.sound), c.title) << c.what;
        EXPECT_EQ(session.currentFactoryPreset(c.sound), c.factory) << c.what;
        EXPECT_EQ(session.modified(c.sound), c.modified) << c.what;
    }
    // Without the user preset the same sounds are factory presets again.
    EXPECT_EQ(PresetSession::factoryPresetOf(presets()[4].values), 4);
}

TEST(PresetSession, FinePageKeepsOnlyPagesThatExist) {
    PresetSession session;
    EXPECT_EQ(session.finePage(), 0);
    // One session goes through all the pairs, so each expectation depends on the one before: 2 is
    // taken, 3 and -1 are refused and leave 2, then 1 is taken.
    for (const auto& [shown, kept] : {std::pair{2, 2}, {3, 2}, {-1, 2}, {1, 1}}) {
        session.showFinePage(shown);
        EXPECT_EQ(session.finePage(), kept) << shown;
    }
    session.forget();  // the page is not part of the remembered preset
    EXPECT_EQ(session.finePage(), 1);
}

TEST(PresetOperations, LoadingAFactoryPresetIsOneGroupOfGesturesThenAChange) {
    FakeModel model;
    // A user preset is remembered first so that the check further down can show that loading a
    // factory preset forgets it.
    model.session().remember(named("Old", defaultSound()));
    loadFactoryPreset(model, 6);
    // Three calls for each sound parameter, plus the group's start, its finish and the final
    // change. Parameter i fills places 1 + 3i to 3 + 3i, so parameter 2 has its begin at 7,
    // perform at 8 and end at 9.
    ASSERT_EQ(model.calls.size(), 3 * soundParamCount + 3);
    EXPECT_EQ(model.calls.front(), (ModelCall{ModelCall::startGroup}));
    for (unsigned i = 0; i < soundParamCount; ++i) {
        const double v = presets()[6].values[i];
        EXPECT_EQ(model.calls[1 + 3 * i], (ModelCall{ModelCall::begin, i})) << i;
        EXPECT_EQ(model.calls[2 + 3 * i], (ModelCall{ModelCall::perform, i, v})) << i;
        EXPECT_EQ(model.calls[3 + 3 * i], (ModelCall{ModelCall::end, i})) << i;
    }
    EXPECT_EQ(model.calls[model.calls.size() - 2], (ModelCall{ModelCall::finishGroup}));
    EXPECT_EQ(model.calls.back(), (ModelCall{ModelCall::changed}));
    EXPECT_FALSE(model.session().remembersUserPreset());
    EXPECT_EQ(presetTitle(model), "07  Industrial Press");
    EXPECT_EQ(currentFactoryPreset(model), 6);

    model.calls.clear();
    // An index outside the table has to be turned away before the group opens; otherwise a
    // startGroup would already be in the log.
    for (const int outside : {-1, 20}) loadFactoryPreset(model, outside);
    EXPECT_TRUE(model.calls.empty());
}

TEST(PresetOperations, UserPresetsLoadWhenValidAndAreRememberedWhenSaved) {
    FakeModel model;
    const UserPreset fat = named("Fat", changed(defaultSound(), 7, 0.2));
    ASSERT_TRUE(loadUserPreset(model, fat));
    EXPECT_EQ(presetTitle(model), "Fat");
    EXPECT_EQ(currentFactoryPreset(model), -1);
    EXPECT_EQ(model.values[7], fat.values[7]);
    EXPECT_EQ(model.calls.back(), (ModelCall{ModelCall::changed}));

    model.calls.clear();
    // The first is refused for its empty name, the second for a value: parameter 3 raised by 9
    // lies far above 1, the top of the normalized range.
    for (const UserPreset& bad : {named("", fat.values), named("Nan", changed(fat.values, 3, 9))}) {
        EXPECT_FALSE(loadUserPreset(model, bad)) << bad.name;
    }
    // Refusal comes before the first edit, so a bad preset is never half loaded, and the preset
    // remembered earlier keeps its title.
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(presetTitle(model), "Fat");

    // Saving remembers without an edit; the bypass and the bend stay out of the sound.
    model.values[bypassIndex] = 1.0;
    UserPreset saved = named("Saved", currentSound(model));
    EXPECT_EQ(saved.values[bypassIndex], defaultSound()[bypassIndex]);
    rememberUserPreset(model, saved);
    EXPECT_EQ(model.calls, (std::vector<ModelCall>{{ModelCall::changed}}));
    EXPECT_EQ(presetTitle(model), "Saved");
    // No edit or notification happens here, yet the title gains its star, because it is worked out
    // from the model's values at the time of asking.
    model.values[7] = 0.9;
    EXPECT_EQ(presetTitle(model), "Saved *");
}

}  // namespace
}  // namespace tarrabel::test
