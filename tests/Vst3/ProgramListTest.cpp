// The factory presets as the root unit's program list, in both directions: the editor's
// preset menu tells the host which program is current (IUnitHandler), read back as Ardour
// 7.3 reads it; a host choosing a program through the program-change parameter gets that
// preset's values as edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ControllerFixture.h"
#include "Core/FactoryPresets.h"
#include "Vst3/ComponentState.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID programChange = 51;

// A recording handler that also takes program-list news, and reads the current program on
// each as Ardour does: the program-change parameter's value as a float, times 19, truncated.
class UnitHandler : public RecordingHandler, public IUnitHandler {
public:
    explicit UnitHandler(Controller*& controller) : controller(controller) {}

    struct Notice {
        ProgramListID list;
        int32 program;
        int programAsArdourReadsIt;
        std::size_t editsBefore;  // calls recorded before it
    };
    std::vector<Notice> notices;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, IUnitHandler::iid)) {
            *obj = static_cast<IUnitHandler*>(this);
            return kResultOk;
        }
        return RecordingHandler::queryInterface(iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API notifyUnitSelection(UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(ProgramListID list, int32 program) override {
        const auto value = static_cast<float>(controller->getParamNormalized(programChange));
        notices.push_back(
            {list, program, static_cast<int>(value * (factoryPresetCount - 1)), calls.size()});
        return kResultOk;
    }

private:
    Controller*& controller;
};

class ProgramListTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = new Controller;
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        controller->setComponentHandler(static_cast<IComponentHandler*>(&handler));
    }
    void TearDown() override {
        controller->terminate();
        controller->release();
    }

    Controller* controller = nullptr;
    UnitHandler handler{controller};
};

TEST_F(ProgramListTest, TheEditorsPresetMenuNamesTheProgramToTheHost) {
    for (int k = factoryPresetCount - 1; k >= 0; --k) {
        SCOPED_TRACE(k);
        handler.notices.clear();
        handler.calls.clear();
        controller->loadPreset(k);  // what the editor's FACTORY PRESETS menu calls
        ASSERT_EQ(handler.notices.size(), 1u);
        EXPECT_EQ(handler.notices[0].list, 1);
        EXPECT_EQ(handler.notices[0].program, k);
        EXPECT_EQ(handler.notices[0].programAsArdourReadsIt, k);
        // After the edits: a host that marks its preset modified on every edit sees the
        // preset named last.
        EXPECT_EQ(handler.notices[0].editsBefore, handler.calls.size());
    }
}

TEST_F(ProgramListTest, ASoundOfNoFactoryPresetOrAUserPresetNamesNoProgram) {
    UserPreset mine;
    mine.name = "Mine";
    mine.values = presets()[3].values;  // a factory sound, but the user's preset
    ASSERT_TRUE(controller->loadUserPreset(mine));
    controller->announceFactoryPreset();
    SoundValues odd = presets()[3].values;
    odd[2] = 0.123;
    mine.name = "Odd";
    mine.values = odd;
    ASSERT_TRUE(controller->loadUserPreset(mine));
    EXPECT_TRUE(handler.notices.empty());
}

// The sound's 47 values as one group edit, as the host receives it.
std::vector<HandlerCall> soundEdits(const SoundValues& values) {
    std::vector<HandlerCall> calls{{HandlerCall::startGroup}};
    for (uint32 i = 0; i < soundParamCount; ++i) {
        calls.push_back({HandlerCall::begin, i, 0});
        calls.push_back({HandlerCall::perform, i, values[i]});
        calls.push_back({HandlerCall::end, i, 0});
    }
    calls.push_back({HandlerCall::finishGroup});
    return calls;
}

TEST_F(ProgramListTest, AHostChoosingAProgramGetsThatPresetsValuesAsEdits) {
    UserPreset mine;
    mine.name = "Mine";
    mine.values = presets()[3].values;
    mine.values[2] = 0.123;
    ASSERT_TRUE(controller->loadUserPreset(mine));
    for (int k = 0; k < factoryPresetCount; ++k) {
        SCOPED_TRACE(k);
        handler.calls.clear();
        // Hosts keep the value as a float (Ardour: k / 19.f).
        const float value = static_cast<float>(k) / (factoryPresetCount - 1);
        ASSERT_EQ(controller->setParamNormalized(programChange, value), kResultOk);
        const SoundValues& sound = presets()[static_cast<std::size_t>(k)].values;
        for (unsigned i = 0; i < paramCount; ++i) {
            const double expected = i < soundParamCount ? sound[i] : defaultSound()[i];
            EXPECT_EQ(controller->getParamNormalized(i), expected) << i;
        }
        EXPECT_EQ(controller->presetTitle(), presets()[k].name);
        EXPECT_EQ(handler.calls, soundEdits(sound));
    }
    // The host chose it: it is not told back.
    EXPECT_TRUE(handler.notices.empty());
}

// A project restored as Ardour 7.3 restores it: the program it names first, then the saved
// state of a sound changed after that preset. The state's values are the last edits the
// host gets; a state with no program before it sends none.
TEST_F(ProgramListTest, AStateAfterAProgramIsTheLastWordToTheHost) {
    SoundValues changed = presets()[14].values;
    changed[2] = 0.3;
    ByteStream saved;
    ASSERT_EQ(writeState(&saved, changed), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(programChange, 14.f / 19), kResultOk);
    handler.calls.clear();
    ByteStream stream(saved.bytes);
    ASSERT_EQ(controller->setComponentState(&stream), kResultOk);
    EXPECT_EQ(handler.calls, soundEdits(changed));
    EXPECT_EQ(controller->getParamNormalized(2), 0.3);

    handler.calls.clear();
    ByteStream again(saved.bytes);
    ASSERT_EQ(controller->setComponentState(&again), kResultOk);
    EXPECT_TRUE(handler.calls.empty());
}

}  // namespace
}  // namespace tarrabel::test
