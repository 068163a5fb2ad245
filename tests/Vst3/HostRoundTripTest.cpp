// The controller inside the built module, driven by the project's own host as a DAW drives
// it: paired with the processor through its controller class id, presets carried to the
// processor by the host, projects saved and reopened, MIDI mapped into parameter points.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/FactoryPresets.h"
#include "HostController.h"
#include "Module.h"
#include "PluginInstance.h"
#include "ProjectVersion.h"
#include "UserPresets/PresetCodec.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Value i of a component state as the processor wrote it (12-byte header, then doubles).
double storedValue(const std::vector<uint8_t>& state, unsigned index) {
    // EXPECT_GE records a failure but does not stop, so the size is tested again before the copy
    // and a short state gives 0. Value 2, for example, occupies bytes 28 to 35. The offset of 12
    // is not a multiple of 8, hence memcpy and not a cast to double.
    double value = 0;
    EXPECT_GE(state.size(), 12 + 8 * (index + 1));
    if (state.size() >= 12 + 8 * (index + 1)) std::memcpy(&value, &state[12 + 8 * index], 8);
    return value;
}

// The controller state that remembers `preset`: "TRBC", version 1, length, the encoding.
std::vector<uint8_t> controllerStateOf(const UserPreset& preset) {
    std::vector<uint8_t> payload;
    std::string error;
    EXPECT_TRUE(encodePreset(preset, payload, error)) << error;
    // The tag is stored as a 32-bit number with its lowest byte first, so its letters appear in
    // reverse. The version and the length follow the same byte order.
    std::vector<uint8_t> bytes = {0x43, 0x42, 0x52, 0x54, 1, 0, 0, 0};
    // A payload of 300 bytes, for example, gives 0x2C, 0x01, 0, 0. With the tag and the version
    // this makes a 12-byte header.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(payload.size() >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

class HostRoundTrip : public ::testing::Test {
protected:
    // The module is loaded once and shared by all tests of the suite, while the instances made
    // from it are new for each test.
    static void SetUpTestSuite() {
        std::string error;
        module = Module::load(TARRABEL_TEST_BUNDLE, error);
        ASSERT_NE(module, nullptr) << error;
    }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override { open(instance, host); }
    void TearDown() override {
        // The controller was created from *instance, so it goes first and never outlives its
        // processor.
        host.reset();
        instance.reset();
    }

    // A fresh plug-in instance with its controller, set up as a DAW does.
    static void open(std::unique_ptr<PluginInstance>& processor,
                     std::unique_ptr<HostController>& controller) {
        ASSERT_NE(module, nullptr);
        std::string error;
        processor = PluginInstance::create(module, error);
        ASSERT_NE(processor, nullptr) << error;
        // The processor is set up before the controller is created, since creating the controller
        // involves taking over the processor's state. The blocks processed in these tests, 16 to
        // 64 samples, stay below the 256 given here.
        ASSERT_TRUE(processor->setup(48000, 256, kSample32, error)) << error;
        controller = HostController::create(module, *processor, error);
        ASSERT_NE(controller, nullptr) << error;
        ASSERT_NE(controller->presetAccess(), nullptr);
    }

    // Host automation: every parameter to `sound` on the controller and, in the next
    // block, on the processor.
    void automate(const SoundValues& sound) {
        // Setting a value on the controller does not reach the processor here, so each value is
        // given to both sides. The points on the processor are only queued until the block below
        // runs.
        for (unsigned i = 0; i < paramCount; ++i) {
            host->controller()->setParamNormalized(i, sound[i]);
            instance->addParameterPoint(instance->position(), i, sound[i]);
        }
        ASSERT_EQ(instance->processBlock(32), kResultOk);
    }

    std::vector<uint8_t> processorState() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(instance->getState(bytes), kResultOk);
        return bytes;
    }

    static std::shared_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<HostController> host;
};

std::shared_ptr<Module> HostRoundTrip::module;

TEST_F(HostRoundTrip, TheControllerIsTheClassTheProcessorNames) {
    const ClassRecord* record = module->findClass("Component Controller Class");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Tarrabel Controller");
    EXPECT_EQ(record->classFlags, 0u);
    EXPECT_EQ(record->version, versionString);
    EXPECT_EQ(record->sdkVersion, sdkVersionString);
    EXPECT_EQ(record->cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ(record->subCategories, "");
    EXPECT_EQ(module->classes().size(), 2u);
    EXPECT_EQ(module->classes()[1].name, "Tarrabel Controller");

    TUID named{};
    ASSERT_EQ(instance->component()->getControllerClassId(named), kResultOk);
    // A host finds the controller by this id, so the one that the processor names must match the
    // class record byte for byte.
    EXPECT_EQ(std::memcmp(named, record->cid, sizeof(TUID)), 0);
    EXPECT_NE(host->midiMapping(), nullptr);
    EXPECT_EQ(host->controller()->getParameterCount(), 52);
    // Taking over the processor's state told the host nothing.
    EXPECT_TRUE(host->calls().empty());
    EXPECT_EQ(host->presetTitle(), "01  Warehouse 909");
    EXPECT_EQ(host->presetAccess()->factoryPresetIndex(), 0);
}

TEST_F(HostRoundTrip, APresetLoadedOnTheControllerReachesTheProcessorInTheNextBlock) {
    std::string error;
    ASSERT_TRUE(host->loadFactoryPreset(6, error)) << error;
    const SoundValues& sound = presets()[6].values;

    // The count is 144: group start and finish, begin, perform and end for each of 47 parameters,
    // and the dirty call, which comes after the finish.
    ASSERT_EQ(host->calls().size(), 2u + 3u * 47u + 1u);
    EXPECT_EQ(host->calls().front().kind, HandlerCall::startGroupEdit);
    EXPECT_EQ(host->calls()[host->calls().size() - 2].kind, HandlerCall::finishGroupEdit);
    EXPECT_EQ(host->calls().back(), (HandlerCall{HandlerCall::setDirty, 0, 1}));
    EXPECT_TRUE(host->dirty());

    // Queued, not yet processed: the processor still holds the default sound.
    const std::vector<uint8_t> before = processorState();
    // The load changes the controller at once but the processor only when a block runs. Index 2
    // alone is enough to show that the points are still waiting.
    EXPECT_EQ(storedValue(before, 2), defaultSound()[2]);

    ASSERT_EQ(instance->processBlock(64), kResultOk);
    const std::vector<uint8_t> after = processorState();
    // The loop covers every stored value although only 47 were sent. The preset's entries above 46
    // must therefore equal what the processor already held there.
    for (unsigned i = 0; i < paramCount; ++i)
        EXPECT_EQ(storedValue(after, i), sound[i]) << "parameter " << i;
    EXPECT_EQ(host->presetTitle(), "07  Industrial Press");
    EXPECT_EQ(host->presetAccess()->factoryPresetIndex(), 6);
}

TEST_F(HostRoundTrip, PresetIndicesOutsideTheTableAreRefusedWithAMessage) {
    std::string error;
    EXPECT_FALSE(host->loadFactoryPreset(20, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host->loadFactoryPreset(-1, error));
    // Neither refused index may leave a partial edit behind, not even a group start.
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(HostRoundTrip, AReopenedProjectKeepsTheSoundAndTheRememberedUserPreset) {
    std::string error;
    UserPreset fat;
    fat.name = "Fat";
    fat.values = presets()[3].values;
    // Moving value 7 sets this sound apart from factory preset 3, so the title can only come from
    // the remembered name.
    fat.values[7] = 0.8;
    // The project remembers "Fat" and holds its sound with one knob turned and bypass on.
    ASSERT_EQ(host->setControllerState(controllerStateOf(fat)), kResultOk);
    SoundValues sound = fat.values;
    // This knob is what puts the mark in the title. Bypass, set on the next line, is saved with
    // the project but does not count as a change.
    sound[9] = 0.9;
    sound[50] = 1.0;
    automate(sound);
    EXPECT_EQ(host->presetTitle(), "Fat *");

    Project project;
    ASSERT_TRUE(host->saveProject(project, error)) << error;
    // 420 bytes are the 12-byte header and 51 doubles of 8 bytes.
    EXPECT_EQ(project.componentState.size(), 420u);
    // The controller state holds "Fat" as it was remembered, not the turned knob. The current
    // sound travels in the component state only.
    EXPECT_EQ(project.controllerState, controllerStateOf(fat));

    std::unique_ptr<PluginInstance> reopenedInstance;
    std::unique_ptr<HostController> reopened;
    // The second pair comes from the same module while the first is still open, so nothing in the
    // new instance may depend on the old one.
    open(reopenedInstance, reopened);
    ASSERT_TRUE(reopened->openProject(project, error)) << error;

    std::vector<uint8_t> state;
    ASSERT_EQ(reopenedInstance->getState(state), kResultOk);
    // The states are compared byte for byte, so saving, opening and saving again must not alter
    // the header or round a value.
    EXPECT_EQ(state, project.componentState);
    for (unsigned i = 0; i < paramCount; ++i) {
        EXPECT_EQ(storedValue(state, i), sound[i]) << i;
        EXPECT_EQ(reopened->controller()->getParamNormalized(i), sound[i]) << i;
    }
    // The mark is not stored anywhere by itself: it returns because the restored sound differs
    // from the restored preset at value 9.
    EXPECT_EQ(reopened->presetTitle(), "Fat *");
    std::vector<uint8_t> controllerState;
    ASSERT_EQ(reopened->getControllerState(controllerState), kResultOk);
    EXPECT_EQ(controllerState, project.controllerState);
    // Opening a project edits nothing.
    EXPECT_TRUE(reopened->calls().empty());

    // Back on the remembered sound, the mark goes.
    reopened->controller()->setParamNormalized(9, fat.values[9]);
    EXPECT_EQ(reopened->presetTitle(), "Fat");
    reopened.reset();
    reopenedInstance.reset();
}

TEST_F(HostRoundTrip, ControllerStateBeforeComponentStateLosesTheUserPreset) {
    std::string error;
    UserPreset fat;
    fat.name = "Fat";
    // This time the sound is exactly that of factory preset 3. The user preset's name wins as long
    // as it is remembered.
    fat.values = presets()[3].values;
    ASSERT_EQ(host->setControllerState(controllerStateOf(fat)), kResultOk);
    automate(fat.values);
    EXPECT_EQ(host->presetTitle(), "Fat");
    Project project;
    ASSERT_TRUE(host->saveProject(project, error)) << error;

    // A host that restores in the other order: the component state forgets the preset.
    ASSERT_EQ(host->setControllerState(project.controllerState), kResultOk);
    // The processor gets its state first and the host then passes that state on to the controller.
    // This second step is what makes the controller drop the preset it was given just before.
    ASSERT_EQ(instance->setState(project.componentState), kResultOk);
    ASSERT_EQ(host->pushComponentState(), kResultOk);
    // With the name gone, the unchanged sound is recognised as factory preset 3 and not shown as
    // custom.
    EXPECT_EQ(host->presetTitle(), "04  Peak Time");
    std::vector<uint8_t> controllerState;
    ASSERT_EQ(host->getControllerState(controllerState), kResultOk);
    // Twelve bytes are the tag, the version and a length with no payload after it, which is how a
    // state without a user preset looks.
    EXPECT_EQ(controllerState.size(), 12u);
}

TEST_F(HostRoundTrip, MidiControllersBecomeParameterPointsThroughTheMapping) {
    struct Case {
        int32 bus;
        int16 channel;
        CtrlNumber number;
        double value;
        bool mapped;
        ParamID id;
    };
    // Both all-off controllers lead to parameter 49. The unmapped rows differ from mapped ones by
    // channel, bus or controller number.
    const Case cases[] = {
        {0, 0, kPitchBend, 1.0, true, 47},        {0, 0, kCtrlAllNotesOff, 1.0, true, 49},
        {0, 0, kCtrlAllSoundsOff, 1.0, true, 49}, {0, 1, kPitchBend, 0.0, false, 0},
        {1, 0, kPitchBend, 0.0, false, 0},        {0, 0, kCtrlResetAllCtrlers, 1.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "controller " << c.number << " bus " << c.bus << " channel " << c.channel);
        const std::vector<uint8_t> before = processorState();
        // The point is placed 10 samples into the next block. The result tells whether the
        // controller was mapped, and without a mapping no point may be added.
        EXPECT_EQ(
            host->addMidiController(instance->position() + 10, c.bus, c.channel, c.number, c.value),
            c.mapped);
        ASSERT_EQ(instance->processBlock(64), kResultOk);
        const std::vector<uint8_t> after = processorState();
        // A mapped controller must arrive as the stored value of its parameter. For an unmapped
        // one the whole state is compared, so a point sent to a wrong parameter would be noticed
        // too.
        if (c.mapped)
            EXPECT_EQ(storedValue(after, c.id), c.value);
        else
            EXPECT_EQ(after, before);
        // Put the mapped control back for the next case.
        if (c.mapped) {
            // Without this, parameter 49 would still be 1.0 from the first all-off case, and the
            // second would pass even if its point never arrived.
            instance->addParameterPoint(instance->position(), c.id, defaultSound()[c.id]);
            ASSERT_EQ(instance->processBlock(16), kResultOk);
        }
    }
}

}  // namespace
}  // namespace tarrabel::test
