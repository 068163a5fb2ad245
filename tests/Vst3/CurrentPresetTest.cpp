// Loading factory and user presets through the host's edit calls, and the preset title in
// its four states: factory preset, custom, user preset, modified user preset.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "Core/FactoryPresets.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

// What the host must see for one sound pushed by the controller.
std::vector<HandlerCall> groupEditOf(const SoundValues& values) {
    // The list comes to 1 + 3 * 47 + 2 = 144 entries. Tests compare it as a whole vector, so a
    // call out of order, doubled or left out fails just as a wrong value does.
    std::vector<HandlerCall> calls{{HandlerCall::startGroup}};
    // Entries of values from 47 up are never read, so a preset with odd numbers there still
    // expects the same 144 calls.
    for (uint32 i = 0; i < 47; ++i) {
        calls.push_back({HandlerCall::begin, i, 0});
        calls.push_back({HandlerCall::perform, i, values[i]});
        calls.push_back({HandlerCall::end, i, 0});
    }
    calls.push_back({HandlerCall::finishGroup});
    calls.push_back({HandlerCall::dirty, 0, 1});
    return calls;
}

// Builds a new preset on every call, so a test may change its own copy and still compare against
// an unchanged fat().
UserPreset fat() {
    UserPreset preset;
    preset.name = "Fat";
    preset.values = presets()[4].values;
    preset.values[2] = 0.123;  // matches no factory preset
    return preset;
}

using CurrentPresetTest = ControllerTest;

// Indices count from 0 while the names count from 01, so index 0 carries the title "01  ...". The
// empty call list shows that creating the controller edits nothing.
TEST_F(CurrentPresetTest, AFreshControllerIsOnTheFirstFactoryPreset) {
    EXPECT_EQ(controller->presetIndex(), 0);
    EXPECT_EQ(controller->presetTitle(), "01  Warehouse 909");
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(CurrentPresetTest, LoadingAPresetIsOneGroupEditOfTheSoundParametersThenDirty) {
    controller->loadPreset(6);
    EXPECT_EQ(handler.calls, groupEditOf(presets()[6].values));
    EXPECT_EQ(controller->presetIndex(), 6);
    EXPECT_EQ(controller->presetTitle(), "07  Industrial Press");
    // The comparison is exact, not within a tolerance: a value must come back from the controller
    // as the very double that the preset holds.
    for (unsigned i = 0; i < soundParamCount; ++i)
        EXPECT_EQ(controller->getParamNormalized(i), presets()[6].values[i]) << i;
}

// A preset loaded while a knob's gesture is open (the user still holds it): the host sees
// that parameter's one gesture go on, with the preset's value performed inside it.
TEST_F(CurrentPresetTest, LoadingDuringAGestureKeepsOneGesturePerParameter) {
    constexpr uint32 held = 3;
    // The gesture opens before the load and closes after it. The load must therefore leave out its
    // own begin and end for this parameter, or the host would see a second gesture nested in the
    // first.
    controller->beginEdit(held);
    controller->loadPreset(6);
    controller->performEdit(held, 0.25);
    controller->endEdit(held);
    std::vector<HandlerCall> ofHeld;
    // The filter keeps kinds up to end, so it relies on begin and perform standing before end in
    // the enum and on the group and dirty kinds standing after it.
    for (const HandlerCall& call : handler.calls)
        if (call.id == held && call.kind <= HandlerCall::end) ofHeld.push_back(call);
    const std::vector<HandlerCall> expected{{HandlerCall::begin, held, 0},
                                            {HandlerCall::perform, held, presets()[6].values[held]},
                                            {HandlerCall::perform, held, 0.25},
                                            {HandlerCall::end, held, 0}};
    // The total checked below works out as 142 calls from the load, which is 144 less the held
    // begin and end, plus the begin, perform and end made by the test: 145.
    EXPECT_EQ(ofHeld, expected);
    // Every other parameter still gets a gesture of its own: the group edit's calls, the
    // held one's begin and end moved out to its gesture, and its own perform added.
    EXPECT_EQ(handler.calls.size(), groupEditOf(presets()[6].values).size() + 1);
}

TEST_F(CurrentPresetTest, LoadingLeavesTheControlsAbove46Alone) {
    // The value 1.0 is written to every control above the sound range first, so a load that reset
    // them to another value would show up afterwards.
    for (unsigned i = 47; i < paramCount; ++i) controller->setParamNormalized(i, 1.0);
    controller->loadPreset(19);
    for (unsigned i = 47; i < paramCount; ++i) EXPECT_EQ(controller->getParamNormalized(i), 1.0);
    // The title is still the factory name with all those controls at 1.0, because they take no
    // part in recognising a preset.
    EXPECT_EQ(controller->presetTitle(), "20  Hardstyle Tail");
}

TEST_F(CurrentPresetTest, EveryFactoryPresetIsRecognisedAfterLoading) {
    // Since the index follows the current sound, this loop also guards the table: two factory
    // sounds within the tolerance of each other could be mistaken for one another here.
    for (int k = 0; k < factoryPresetCount; ++k) {
        controller->loadPreset(k);
        EXPECT_EQ(controller->presetIndex(), k);
        EXPECT_EQ(controller->presetTitle(), presets()[k].name);
    }
}

TEST_F(CurrentPresetTest, IndicesOutsideTheTableDoNothing) {
    controller->loadPreset(4);
    // Remembering a user preset does not touch the sound, so the index stays at 4. It does make a
    // dirty call, which is why the list is cleared after it and not before.
    controller->rememberUserPreset(fat());
    handler.calls.clear();
    // The values -1 and 20 sit just outside the valid range 0 to 19, and the two limits catch
    // index arithmetic that would overflow.
    for (int index :
         {-1, 20, 21, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        controller->loadPreset(index);
        EXPECT_TRUE(handler.calls.empty()) << index;
        // A successful factory load forgets the remembered user preset, so the surviving name
        // shows that a bad index is turned away before that step.
        EXPECT_EQ(controller->userPreset().name, "Fat") << index;
        EXPECT_EQ(controller->presetIndex(), 4) << index;
    }
}

TEST_F(CurrentPresetTest, TitleFollowsChangesOfTheSound) {
    struct Case {
        const char* what;
        unsigned index;
        double delta;  // added to the preset's value
        const char* title;
    };
    // The deltas 0.0000099 and 0.0000101 lie just either side of a tolerance of 0.00001. The
    // negative row makes sure that the size of the difference counts and not its sign.
    const Case cases[] = {
        {"change within the tolerance", 2, 0.0000099, "05  Rumble Chamber"},
        {"same change downwards", 2, -0.0000099, "05  Rumble Chamber"},
        {"change just beyond the tolerance", 2, 0.0000101, "CUSTOM / MODIFIED"},
        {"larger change", 40, -0.2, "CUSTOM / MODIFIED"},
        {"last sound parameter", 46, 1.0, "CUSTOM / MODIFIED"},
        {"bypass", 50, 1.0, "05  Rumble Chamber"},
        {"pitch bend", 47, 0.5, "05  Rumble Chamber"},
        {"audition trigger", 48, 0.7, "05  Rumble Chamber"},
        {"all sounds off", 49, 1.0, "05  Rumble Chamber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again undoes the previous case for parameters 0 to 46 only. Controls such as
        // bypass keep what an earlier row gave them, which is harmless because the title ignores
        // them.
        controller->loadPreset(4);
        controller->setParamNormalized(c.index, presets()[4].values[c.index] + c.delta);
        EXPECT_EQ(controller->presetTitle(), c.title);
    }
}

TEST_F(CurrentPresetTest, ASoundThatBecomesAnotherPresetTakesItsName) {
    controller->loadPreset(0);
    // The sound changes here by parameter values alone, with no second load. Index 15 can only
    // come from comparing the current sound with the table, not from remembering that preset 0 was
    // loaded.
    setSound(presets()[15].values);
    EXPECT_EQ(controller->presetIndex(), 15);
    EXPECT_EQ(controller->presetTitle(), "16  Trance Lift");
}

TEST_F(CurrentPresetTest, UserPresetTitleGainsAMarkWhenTheSoundChanges) {
    ASSERT_TRUE(controller->loadUserPreset(fat()));
    // A user preset reaches the host through the same 144 calls as a factory preset.
    EXPECT_EQ(handler.calls, groupEditOf(fat().values));
    EXPECT_EQ(controller->presetTitle(), "Fat");
    // The index depends on the sound and not on the remembered name: it is -1 because value 2 was
    // moved away from factory preset 4.
    EXPECT_EQ(controller->presetIndex(), -1);

    controller->setParamNormalized(50, 1.0);  // bypass is not part of the sound
    EXPECT_EQ(controller->presetTitle(), "Fat");
    // The mark uses the same tolerance as factory recognition, so a drift of 0.0000099 does not
    // count as a change.
    controller->setParamNormalized(9, fat().values[9] + 0.0000099);
    EXPECT_EQ(controller->presetTitle(), "Fat");
    controller->setParamNormalized(9, 0.9);
    EXPECT_EQ(controller->presetTitle(), "Fat *");
    // The mark is worked out from the current sound and is not a flag that stays set, so putting
    // the knob back removes it.
    controller->setParamNormalized(9, fat().values[9]);
    EXPECT_EQ(controller->presetTitle(), "Fat");

    // Even a sound equal to a factory preset keeps the user preset's name.
    setSound(presets()[0].values);
    EXPECT_EQ(controller->presetTitle(), "Fat *");

    // Only an explicit factory load drops the user preset. What remains is an empty name with the
    // default sound, and the title goes back to factory recognition.
    controller->loadPreset(0);
    EXPECT_EQ(controller->presetTitle(), "01  Warehouse 909");
    EXPECT_EQ(controller->userPreset().name, "");
    EXPECT_EQ(controller->userPreset().values, defaultSound());
}

TEST_F(CurrentPresetTest, UserPresetLoadsItsSoundParametersOnly) {
    UserPreset preset = fat();
    preset.values[47] = 1.0;  // outside the preset: neither validated nor applied
    // A value of 7.0 lies far outside 0 to 1 and would have the preset refused if the check went
    // past index 46.
    preset.values[50] = 7.0;
    ASSERT_TRUE(controller->loadUserPreset(preset));
    EXPECT_EQ(controller->getParamNormalized(47), defaultSound()[47]);
    EXPECT_EQ(controller->getParamNormalized(50), defaultSound()[50]);
    EXPECT_EQ(controller->userPreset().values[50], 7.0);  // remembered as given
}

TEST_F(CurrentPresetTest, InvalidUserPresetsChangeNothing) {
    controller->loadPreset(2);
    controller->rememberUserPreset(fat());
    // The sound is brought in line with the remembered preset so that the title is a plain "Fat".
    // Any later change to either the sound or the preset would then show in the title.
    setSound(fat().values);
    handler.calls.clear();

    // Each copy gets exactly one fault, so no refusal can be owed to another entry's problem.
    std::vector<UserPreset> invalid(5, fat());
    invalid[0].name = "";
    invalid[1].name = "   ";
    invalid[2].name = std::string("bad\x01");
    // NaN compares false with everything, so a check that only looks for values below 0 or above 1
    // would let it through.
    invalid[3].values[3] = std::numeric_limits<double>::quiet_NaN();
    // The excess of 0.0000001 is far smaller than the title's tolerance, so the range check must
    // be exact. Index 46 is the last one that is checked.
    invalid[4].values[46] = 1.0000001;
    for (const UserPreset& preset : invalid) {
        EXPECT_FALSE(controller->loadUserPreset(preset));
        EXPECT_TRUE(handler.calls.empty());
        EXPECT_EQ(controller->presetTitle(), "Fat");
        EXPECT_EQ(controller->userPreset().values, fat().values);
        EXPECT_EQ(controller->getParamNormalized(3), fat().values[3]);
    }
}

TEST_F(CurrentPresetTest, RememberingAPresetKeepsTheSoundAndMarksTheStateDirty) {
    controller->loadPreset(8);
    handler.calls.clear();
    controller->rememberUserPreset(fat());
    // One dirty call and no edits: the host has something new to save, but no parameter has moved.
    EXPECT_EQ(handler.calls, (std::vector<HandlerCall>{{HandlerCall::dirty, 0, 1}}));
    EXPECT_EQ(controller->presetIndex(), 8);
    // The title compares the sound of preset 8 with the remembered "Fat" and finds a difference,
    // although the factory index is still 8.
    EXPECT_EQ(controller->presetTitle(), "Fat *");

    UserPreset saved;
    saved.name = "Saved here";
    // Because the values are taken from the current sound, remembering them gives a title without
    // the mark.
    saved.values = controller->soundValues();
    controller->rememberUserPreset(saved);
    EXPECT_EQ(controller->presetTitle(), "Saved here");
}

TEST_F(CurrentPresetTest, SoundValuesReportDefaultsForTheControlsAbove46) {
    controller->loadPreset(11);
    for (unsigned i = 47; i < paramCount; ++i) controller->setParamNormalized(i, 0.9);
    // A preset saved from these values therefore never carries a bypass or a bent pitch, whatever
    // those controls are set to.
    const SoundValues values = controller->soundValues();
    for (unsigned i = 0; i < soundParamCount; ++i) EXPECT_EQ(values[i], presets()[11].values[i]);
    for (unsigned i = 47; i < paramCount; ++i) EXPECT_EQ(values[i], defaultSound()[i]) << i;
}

TEST(CurrentPresetWithoutGroupEdits, AHostWithoutTheExtendedHandlerStillGetsEveryEdit) {
    Controller* controller = new Controller;
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    RecordingHandler plainHandler(false);
    controller->setComponentHandler(&plainHandler);
    controller->loadPreset(3);
    // Of the 144 calls, the first and the last two need the extended handler, which leaves 3 * 47
    // = 141 plain edits.
    std::vector<HandlerCall> expected = groupEditOf(presets()[3].values);
    expected.erase(expected.begin());      // no group edit start
    expected.resize(expected.size() - 2);  // nor its finish, nor a dirty flag
    EXPECT_EQ(plainHandler.calls, expected);
    EXPECT_EQ(controller->presetTitle(), "04  Peak Time");
    // The handler lives on the stack, so the controller is terminated and released while the
    // handler still exists.
    controller->terminate();
    controller->release();
}

TEST(CurrentPresetWithoutHost, LoadingWithoutAComponentHandlerStillSetsTheSound) {
    Controller* controller = new Controller;
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    // No component handler has been set at this point, so the load has to apply the values without
    // telling anyone.
    controller->loadPreset(13);
    EXPECT_EQ(controller->presetTitle(), "14  House Classic");
    controller->terminate();
    controller->release();
}

}  // namespace
}  // namespace tarrabel::test

namespace tarrabel::test {
namespace {

// The private preset interface that the project's own host and tools use.
class PresetAccessTest : public ControllerTest {
protected:
    void SetUp() override {
        // The base fixture goes first because it provides the controller that is queried here. The
        // query adds a reference, which TearDown gives back before the base fixture lets go of the
        // controller.
        ControllerTest::SetUp();
        ASSERT_EQ(controller->queryInterface(IPresetAccess::iid, reinterpret_cast<void**>(&access)),
                  Steinberg::kResultOk);
        ASSERT_NE(access, nullptr);
    }
    void TearDown() override {
        access->release();
        ControllerTest::TearDown();
    }
    std::string title(Steinberg::int32 size) {
        // The buffer is filled with 'x' and no zeros, so the returned string ends where the
        // title's own terminator was written.
        std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
        EXPECT_EQ(access->getPresetTitle(buffer.data(), size), Steinberg::kResultOk);
        return buffer.data();
    }
    IPresetAccess* access = nullptr;
};

TEST_F(PresetAccessTest, LoadsPresetsAsTheControllerDoes) {
    ASSERT_EQ(access->loadFactoryPreset(6), Steinberg::kResultOk);
    EXPECT_EQ(handler.calls, groupEditOf(presets()[6].values));
    EXPECT_EQ(access->factoryPresetIndex(), 6);
    EXPECT_EQ(title(128), "07  Industrial Press");
    handler.calls.clear();
    for (Steinberg::int32 index : {-1, 20}) {
        // The interface reports a bad index through its result, where the controller's own
        // loadPreset simply does nothing.
        EXPECT_EQ(access->loadFactoryPreset(index), Steinberg::kInvalidArgument);
        EXPECT_TRUE(handler.calls.empty());
    }
    controller->setParamNormalized(3, 0.0);
    EXPECT_EQ(access->factoryPresetIndex(), -1);
    EXPECT_EQ(title(128), "CUSTOM / MODIFIED");
}

TEST_F(PresetAccessTest, TitleIsCutToTheBufferWithoutSplittingACharacter) {
    UserPreset preset = fat();
    preset.name = "Caf\xC3\xA9";  // the last character takes two bytes
    // The remembered sound differs from the current one, so the full title is the 5-byte name plus
    // " *", 7 bytes and a terminator.
    controller->rememberUserPreset(preset);
    EXPECT_EQ(title(64), "Caf\xC3\xA9 *");
    // Six bytes hold the whole name and its terminator, and the mark is what gets cut.
    EXPECT_EQ(title(6), "Caf\xC3\xA9");
    // Four bytes are left beside the terminator. The fourth would be the first half of the
    // two-byte character, so the cut moves back to three.
    EXPECT_EQ(title(5), "Caf");  // not the first byte of the two
    EXPECT_EQ(title(1), "");
    // With a size of 0 there is no room even for a terminator, so the buffer must keep its
    // content.
    char buffer[4] = "abc";
    EXPECT_EQ(access->getPresetTitle(buffer, 0), Steinberg::kInvalidArgument);
    EXPECT_EQ(access->getPresetTitle(nullptr, 10), Steinberg::kInvalidArgument);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(PresetAccessTest, SharesTheControllersReferences) {
    const Steinberg::uint32 count = controller->addRef();
    // Both pointers work on one count: a reference added through the interface raises the number
    // that the controller's own addRef just returned.
    EXPECT_EQ(access->addRef(), count + 1);
    EXPECT_EQ(access->release(), count);
    controller->release();
    // Back from the interface to the controller's own.
    Steinberg::Vst::IEditController* editController = nullptr;
    ASSERT_EQ(access->queryInterface(Steinberg::Vst::IEditController::iid,
                                     reinterpret_cast<void**>(&editController)),
              Steinberg::kResultOk);
    // The pointers must be equal, which shows that the interface leads back to the same object and
    // not to a wrapper. The query added a reference, released below.
    EXPECT_EQ(editController, static_cast<Steinberg::Vst::IEditController*>(controller));
    editController->release();
}

}  // namespace
}  // namespace tarrabel::test
