// The MIDI mapping the host asks for: pitch bend and the two all-off controllers, on the
// first event bus and the first channel only.
#include "ControllerFixture.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using MidiMappingTest = ControllerTest;

TEST_F(MidiMappingTest, MapsOnlyPitchBendAndTheAllOffControllersOnBusZeroChannelZero) {
    struct Case {
        int32 bus;
        int16 channel;
        CtrlNumber controllerNumber;
        bool mapped;
        ParamID id;
    };
    // The refused numbers include close neighbours of the mapped ones: 121 and 124 beside all
    // sounds off (120) and all notes off (123), and 128 and 130 either side of pitch bend (129). A
    // mapping that accepted a range instead of single numbers would fail here. Negative buses,
    // channels and numbers are refused as well.
    const Case cases[] = {
        {0, 0, kPitchBend, true, 47},
        {0, 0, kCtrlAllSoundsOff, true, 49},
        {0, 0, kCtrlAllNotesOff, true, 49},
        {0, 1, kPitchBend, false, 0},
        {0, 15, kCtrlAllNotesOff, false, 0},
        {0, -1, kPitchBend, false, 0},
        {1, 0, kPitchBend, false, 0},
        {1, 0, kCtrlAllSoundsOff, false, 0},
        {-1, 0, kCtrlAllSoundsOff, false, 0},
        {0, 0, kCtrlResetAllCtrlers, false, 0},  // 121
        {0, 0, kCtrlOmniModeOff, false, 0},      // 124
        {0, 0, kCtrlBankSelectMSB, false, 0},
        {0, 0, kCtrlVolume, false, 0},
        {0, 0, kAfterTouch, false, 0},         // 128
        {0, 0, kCtrlProgramChange, false, 0},  // 130
        {0, 0, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " channel " << c.channel
                                        << " controller " << c.controllerNumber);
        // No mapped row uses 9999, so the id still holding it proves that nothing was written.
        constexpr ParamID untouched = 9999;
        ParamID id = untouched;
        const tresult result =
            controller->getMidiControllerAssignment(c.bus, c.channel, c.controllerNumber, id);
        // A refusal is kResultFalse, an ordinary "no" and not an error code, and it must leave the
        // caller's id as it was.
        EXPECT_EQ(result, c.mapped ? kResultOk : kResultFalse);
        EXPECT_EQ(id, c.mapped ? c.id : untouched);
    }
}

}  // namespace
}  // namespace tarrabel::test
