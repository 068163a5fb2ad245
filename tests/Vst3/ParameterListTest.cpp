// What the host sees of the controller before any state arrives: its interfaces and class
// chain, the five units and the 51 parameters with titles, units, steps, defaults and flags.
#include <cmath>
#include <string>

#include "ControllerFixture.h"
#include "Core/FactoryPresets.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Keeps the low byte of each UTF-16 unit, so it is faithful only for plain ASCII, which all the
// expected texts are. The text must be zero-terminated.
std::string narrow(const char16* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

// One kind per row instead of raw SDK bits, which keeps the table readable. flagBits turns a kind
// into the bit set that ParameterInfo::flags must equal exactly.
enum HostFlags { automate, hidden, bypass, program };

// One row of what getParameterInfo must report. The default is in plain units (dB, Hz, ms), while
// the controller publishes it normalized, so the test has to map it back before comparing.
struct ExpectedParameter {
    uint32 id;
    const char* title;
    const char* units;
    // Steps between the lowest and highest value, with 0 for a continuous parameter. 1 is a
    // two-way switch, and 19 gives the 20 values 0 to 19 of the program change.
    int32 stepCount;
    double defaultPlain;
    HostFlags flags;
    UnitID unitId;
};

// Each row stands at the index equal to its id, because the test passes the id as the parameter
// index. A row added in the middle therefore needs every later id renumbered.
constexpr ExpectedParameter expectedParameters[] = {
    {0, "A Enabled", "", 1, 1, automate, 1},
    {1, "A Level", "dB", 0, -6, automate, 1},
    {2, "A Pitch", "Hz", 0, 52, automate, 1},
    {3, "A Pitch sweep", "st", 0, 36, automate, 1},
    {4, "A Pitch decay", "ms", 0, 45, automate, 1},
    {5, "A Attack", "ms", 0, 0.5, automate, 1},
    {6, "A Hold", "ms", 0, 0, automate, 1},
    {7, "A Decay", "ms", 0, 430, automate, 1},
    {8, "A Decay curve", "", 0, 1, automate, 1},
    {9, "A Click amount", "%", 0, 20, automate, 1},
    {10, "A Click length", "ms", 0, 5, automate, 1},
    {11, "A Click tone", "Hz", 0, 6500, automate, 1},
    {12, "A Drive", "dB", 0, 7, automate, 1},
    {13, "A Tone", "Hz", 0, 6000, automate, 1},
    {14, "A Waveform", "", 3, 0, automate, 1},
    {15, "A Offset", "ms", 0, 0, automate, 1},
    {16, "A Phase", "deg", 0, 0, automate, 1},
    {17, "A Polarity", "", 1, 0, automate, 1},
    {18, "B Enabled", "", 1, 1, automate, 2},
    {19, "B Level", "dB", 0, -14, automate, 2},
    {20, "B Pitch", "Hz", 0, 84, automate, 2},
    {21, "B Pitch sweep", "st", 0, 24, automate, 2},
    {22, "B Pitch decay", "ms", 0, 18, automate, 2},
    {23, "B Attack", "ms", 0, 0.5, automate, 2},
    {24, "B Hold", "ms", 0, 0, automate, 2},
    {25, "B Decay", "ms", 0, 110, automate, 2},
    {26, "B Decay curve", "", 0, 1, automate, 2},
    {27, "B Click amount", "%", 0, 42, automate, 2},
    {28, "B Click length", "ms", 0, 5, automate, 2},
    {29, "B Click tone", "Hz", 0, 6500, automate, 2},
    {30, "B Drive", "dB", 0, 10, automate, 2},
    {31, "B Tone", "Hz", 0, 6000, automate, 2},
    {32, "B Waveform", "", 3, 0, automate, 2},
    {33, "B Offset", "ms", 0, 0, automate, 2},
    {34, "B Phase", "deg", 0, 0, automate, 2},
    {35, "B Polarity", "", 1, 0, automate, 2},
    {36, "Master drive", "dB", 0, 2, automate, 3},
    {37, "Master tone", "Hz", 0, 13000, automate, 3},
    {38, "Bit depth", "bit", 12, 12, automate, 3},
    {39, "Crusher mix", "%", 0, 0, automate, 3},
    {40, "Rumble mix", "%", 0, 0, automate, 4},
    {41, "Rumble decay", "s", 0, 0.7, automate, 4},
    {42, "Rumble tone", "Hz", 0, 240, automate, 4},
    {43, "Rumble ducking", "%", 0, 85, automate, 4},
    {44, "Velocity sensitivity", "%", 0, 60, automate, 0},
    {45, "Output", "dB", 0, -4, automate, 0},
    {46, "MIDI tuning", "", 1, 0, automate, 0},
    {47, "Pitch bend", "st", 0, 0, hidden, 0},
    {48, "Audition trigger", "", 0, 0, hidden, 0},
    {49, "All sounds off", "", 1, 0, hidden, 0},
    {50, "Bypass", "", 1, 0, bypass, 0},
    {51, "Factory preset", "", 19, 0, program, 0},
};

// The caller compares the whole flag word, so an extra bit fails as surely as a missing one.
// Hidden parameters and the program change carry no kCanAutomate, whereas bypass does.
int32 flagBits(HostFlags flags) {
    switch (flags) {
        case automate:
            return ParameterInfo::kCanAutomate;
        case hidden:
            return ParameterInfo::kIsHidden;
        case bypass:
            return ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        case program:
            return ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
    }
    // Not reached for the four enumerators. It gives the function a result on every path, and -1
    // has all bits set, so it could not equal any of the combinations above.
    return -1;
}

using ParameterListTest = ControllerTest;

TEST_F(ParameterListTest, PublishesEveryParameterInIndexOrder) {
    // Must stop the test on a mismatch, since the loop below uses the table as the full list. With
    // 52 rows the valid indices are 0 to 51.
    ASSERT_EQ(controller->getParameterCount(), int32(std::size(expectedParameters)));
    for (const ExpectedParameter& expected : expectedParameters) {
        SCOPED_TRACE(expected.title);
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(int32(expected.id), info), kResultOk);
        EXPECT_EQ(info.id, expected.id);
        EXPECT_EQ(narrow(info.title), expected.title);
        // The short title is published empty, so a host has just the full title to show.
        EXPECT_EQ(narrow(info.shortTitle), "");
        EXPECT_EQ(narrow(info.units), expected.units);
        EXPECT_EQ(info.stepCount, expected.stepCount);
        EXPECT_EQ(info.flags, flagBits(expected.flags));
        EXPECT_EQ(info.unitId, expected.unitId);
        // The default is published normalized; mapped back it is the table's plain default.
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
        // The tolerance grows with the value, because the mapping to normalized and back may
        // round. A default of 0 may be off by 1e-9, one of 13000 by about 1.3e-5.
        EXPECT_NEAR(controller->normalizedParamToPlain(expected.id, info.defaultNormalizedValue),
                    expected.defaultPlain, 1e-9 * (1 + std::fabs(expected.defaultPlain)));
        // Compared exactly: the current value has to be the very double published as the default,
        // with no second conversion in between.
        EXPECT_EQ(controller->getParamNormalized(expected.id), info.defaultNormalizedValue);
    }
}

// The root unit holds the factory presets as its program list, which hosts list in their
// preset box under the program-change parameter.
TEST_F(ParameterListTest, PublishesFiveUnitsAndTheFactoryPresetsAsTheRootsPrograms) {
    // Expected UnitInfo fields. In the last two, -1 is the SDK's "none": the root has no parent,
    // and the four units below it have no program list.
    struct ExpectedUnit {
        UnitID id;
        const char* name;
        UnitID parent;
        ProgramListID programs;
    };
    constexpr ExpectedUnit expectedUnits[] = {
        {0, "Tarrabel", -1, 1},          {1, "Kick A", 0, -1}, {2, "Kick B", 0, -1},
        {3, "Drive and crusher", 0, -1}, {4, "Rumble", 0, -1},
    };
    // Guards the indexing of expectedUnits in the loop, which runs up to the controller's own
    // count.
    ASSERT_EQ(controller->getUnitCount(), int32(std::size(expectedUnits)));
    for (int32 i = 0; i < controller->getUnitCount(); ++i) {
        UnitInfo info{};
        ASSERT_EQ(controller->getUnitInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, expectedUnits[i].id);
        EXPECT_EQ(narrow(info.name), expectedUnits[i].name);
        EXPECT_EQ(info.parentUnitId, expectedUnits[i].parent);
        EXPECT_EQ(info.programListId, expectedUnits[i].programs);
    }
    ASSERT_EQ(controller->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(controller->getProgramListInfo(0, list), kResultOk);
    // The same id that the root unit names as its programListId; this is what ties the list to the
    // unit.
    EXPECT_EQ(list.id, 1);
    EXPECT_EQ(narrow(list.name), "Factory presets");
    ASSERT_EQ(list.programCount, factoryPresetCount);
    for (int32 k = 0; k < factoryPresetCount; ++k) {
        String128 name{};
        ASSERT_EQ(controller->getProgramName(1, k, name), kResultOk);
        EXPECT_EQ(narrow(name), presets()[static_cast<std::size_t>(k)].name);
        // The parameter's text of program k is its name too (hosts without program lists).
        String128 text{};
        // Program k sits at k / 19 of the normalized range, as 20 programs have 19 steps between
        // them: k = 0 gives 0.0 and k = 19 gives 1.0.
        ASSERT_EQ(controller->getParamStringByValue(51, k / 19.0, text), kResultOk);
        EXPECT_EQ(narrow(text), presets()[static_cast<std::size_t>(k)].name);
        // Both directions are checked without tolerance, so each program survives a round trip
        // through its normalized value and cannot slip to a neighbour.
        EXPECT_EQ(controller->normalizedParamToPlain(51, k / 19.0), k);
        EXPECT_EQ(controller->plainParamToNormalized(51, k), k / 19.0);
    }
    // Indices outside the lists are refused, not thrown at the host.
    for (int32 outside : {-1, 5, 52, 1 << 30}) {
        UnitInfo unit{};
        EXPECT_EQ(controller->getUnitInfo(outside, unit), kResultFalse) << outside;
        ParameterInfo parameter{};
        // 5 is out of range for units but is a valid parameter index (A Attack), so the refusal is
        // not expected there.
        if (outside != 5) {
            EXPECT_EQ(controller->getParameterInfo(outside, parameter), kResultFalse) << outside;
        }
    }
}

TEST_F(ParameterListTest, SecondInitializeRegistersNothingMore) {
    // The fixture's controller is already initialized. The repeated call must report failure and
    // leave the counts as they were, or the host would see every parameter twice.
    EXPECT_NE(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 52);
    EXPECT_EQ(controller->getUnitCount(), 5);
    EXPECT_EQ(controller->getProgramListCount(), 1);

    // After terminate the controller can be set up afresh.
    controller->terminate();
    // terminate has to empty the parameter list; otherwise the next initialize would add a second
    // set to the first.
    EXPECT_EQ(controller->getParameterCount(), 0);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 52);
    EXPECT_EQ(controller->getUnitCount(), 5);
    EXPECT_EQ(controller->getProgramListCount(), 1);
}

TEST_F(ParameterListTest, NamesItsClassAndItsBaseChain) {
    // Without an argument isA returns the class's own name; with one it compares that name alone.
    // isTypeOf is the call that also walks up the base classes.
    EXPECT_STREQ(controller->isA(), "Controller");
    EXPECT_TRUE(controller->isA("Controller"));
    EXPECT_FALSE(controller->isA("EditControllerEx1"));  // isA never asks the bases
    for (const char* base :
         {"Controller", "EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(controller->isTypeOf(base)) << base;
    // With false as second argument isTypeOf does not ask the bases either, so a true base class
    // is denied.
    EXPECT_FALSE(controller->isTypeOf("EditControllerEx1", false));
    EXPECT_FALSE(controller->isTypeOf("AudioEffect"));
}

// A host reaches each role of the controller through queryInterface, so an interface left out of
// the class's interface map is invisible to it even if the methods exist.
TEST_F(ParameterListTest, AnswersTheHostInterfaces) {
    const FUID* interfaces[] = {
        &IEditController::iid, &IEditController2::iid, &IMidiMapping::iid,  &IUnitInfo::iid,
        &IPluginBase::iid,     &IConnectionPoint::iid, &IPresetAccess::iid, &FUnknown::iid};
    for (const FUID* iid : interfaces) {
        void* object = nullptr;
        EXPECT_EQ(controller->queryInterface(*iid, &object), kResultOk);
        ASSERT_NE(object, nullptr);
        // A successful queryInterface adds a reference that the caller must give back. The cast
        // from void* works because each interface here derives from FUnknown.
        static_cast<FUnknown*>(object)->release();
    }
    void* object = nullptr;
    // A controller is not the audio component, so the request must fail and leave a null pointer
    // rather than a stale one.
    EXPECT_EQ(controller->queryInterface(IAudioProcessor::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    // The MIDI mapping found through the interface is this controller's.
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)),
              kResultOk);
    ParamID id = 0;
    // Bus 0, channel 0. The answer is id 47, the hidden "Pitch bend" parameter in the table above,
    // which is how wheel movements reach the plug-in as parameter changes.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, kPitchBend, id), kResultOk);
    EXPECT_EQ(id, 47u);
    mapping->release();
}

// Follows the reference count through a controller's life: 1 from createInstance, 2 after
// queryInterface, 1 after the first release and 0 at the end.
TEST(ControllerCreation, CreateInstanceHandsOverOneReferenceToAnEditController) {
    FUnknown* created = Controller::createInstance(nullptr);
    ASSERT_NE(created, nullptr);
    IEditController* editController = nullptr;
    ASSERT_EQ(
        created->queryInterface(IEditController::iid, reinterpret_cast<void**>(&editController)),
        kResultOk);
    // The pointer from createInstance must be the FUnknown base of the IEditController part. Code
    // that casts it down statically, as the next test does, depends on that.
    EXPECT_EQ(static_cast<FUnknown*>(editController), created);
    EXPECT_EQ(editController->release(), 1u);
    // Still valid after the release above, since the reference held by created keeps the object
    // alive.
    EXPECT_EQ(editController->initialize(nullptr), kResultOk);
    EXPECT_EQ(editController->getParameterCount(), 52);
    // Without the module's view factory there is no view of any kind.
    EXPECT_EQ(editController->createView("editor"), nullptr);
    editController->terminate();
    // Gives up the last reference, so neither pointer may be used after it. terminate has to come
    // before it.
    EXPECT_EQ(created->release(), 0u);
}

// What the module hands the controller: the factory makes an editor over the controller's
// model for the view "editor" and for no other name.
EditorModel* askedFor = nullptr;
// At namespace scope, like askedFor, so that the free function recordRequest can write it and the
// test can read it.
int requests = 0;
// Stands in for the real editor factory: it notes which model it was given and makes no editor, so
// the test needs no window.
std::unique_ptr<EmbeddedEditor> recordRequest(EditorModel& model) {
    askedFor = &model;
    ++requests;
    return nullptr;
}

TEST(ControllerCreation, ViewRequestsGoToTheModulesEditorFactory) {
    // The controller receives this by address, and static storage keeps it alive for as long as
    // the controller may use it. The const_cast is needed because the context parameter is not
    // const.
    static const EditorFactory recording{&recordRequest, nullptr};
    FUnknown* created = Controller::createInstance(const_cast<EditorFactory*>(&recording));
    // Goes down in two steps, through IEditController, because created points at the FUnknown of
    // that base.
    auto* controller = static_cast<Controller*>(static_cast<IEditController*>(created));
    // The null name needs its cast so that all three elements have the type const char* and the
    // list type can be deduced. A null name must be refused like any other wrong one.
    for (const char* other : {"other", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(controller->createView(other), nullptr);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(controller->createView("editor"), nullptr);  // the factory made none
    EXPECT_EQ(requests, 1);
    // Compares addresses: the factory has to get the controller's own model, not a copy, or the
    // editor would work on separate state.
    EXPECT_EQ(askedFor, &controller->editorModel());
    EXPECT_EQ(created->release(), 0u);
}

}  // namespace
}  // namespace tarrabel::test
