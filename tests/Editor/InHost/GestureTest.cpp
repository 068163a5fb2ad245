// Pointer input posted to the editor's window, as the host's component handler receives
// it: every gesture call in order with its value, and the processor holding each performed
// value after the next block. A choice box's pop-up menu is driven with the keyboard.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "EditorHost.h"
#include "Vst3/ComponentState.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;
using Call = HandlerCall;

std::string describe(const std::vector<Call>& calls) {
    std::string text;
    for (const Call& call : calls) {
        text += " {" + std::to_string(call.kind) + ", " + std::to_string(call.id) + ", " +
                std::to_string(call.value) + "}";
    }
    return text;
}

class Gestures : public OpenEditorHost {
protected:
    // What the processor holds for `param` after one more block.
    double processed(unsigned param) {
        EXPECT_EQ(processor->processBlock(64), kResultOk);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(processor->getState(bytes), kResultOk);
        auto stream = owned(new MemoryStream);
        int32 written = 0;
        stream->write(bytes.data(), static_cast<int32>(bytes.size()), &written);
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        SoundValues values{};
        EXPECT_TRUE(readState(stream, values));
        return values[param];
    }

    // The edit calls recorded so far.
    std::vector<Call> edits() const {
        std::vector<Call> seen;
        for (const Call& call : host->calls()) {
            if (call.kind <= Call::endEdit) seen.push_back(call);
        }
        return seen;
    }
};

// Compares the values to 1e-12, the kinds and ids exactly.
void expectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_NEAR(actual[i].value, expected[i].value, 1e-12);
    }
}

// Each input waits for its effect at the processor, so that the test holds on a machine of
// any speed. The system may add pointer messages of its own (Wine does under load, Windows
// when a window appears under the pointer); during a drag they send nothing unless they
// change the value, so the drag's performEdits are the test's moves, each one a change.
TEST_F(Gestures, DragWithAndWithoutShiftThenWheelDoubleClickAndLeave) {
    const unsigned ampDecay = 7;  // Kick A AMP DECAY, centre 445.1, 237
    const double start = value(ampDecay);
    const double fallback = normalized(ampDecay, specs[ampDecay].defaultValue);
    ASSERT_NEAR(start, fallback, 1e-12);
    ASSERT_NEAR(processed(ampDecay), start, 1e-12);
    const auto processes = [&](double expected) {
        double last = -1;
        if (runUntil([&] { return std::abs((last = processed(ampDecay)) - expected) < 1e-12; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the processor holds " << last << ", never " << expected;
    };

    const double up = start + 20 * 0.004, fine = start + 40 * 0.0005;
    const double released = start - 30 * 0.004;
    view->mouseDown(445, 237);
    view->mouseMove(445, 217);  // 20 pixels up
    EXPECT_TRUE(processes(up));
    view->setShift(true);
    view->mouseMove(445, 197);  // 40 pixels from the start, fine
    EXPECT_TRUE(processes(fine));
    view->setShift(false);
    view->mouseMove(445, 267);  // 30 pixels below the start
    EXPECT_TRUE(processes(released));
    view->mouseUp(445, 267);

    view->wheel(445, 237, 240, false);
    EXPECT_TRUE(processes(released + 2 * 0.015));
    view->wheel(445, 237, -120, true);
    EXPECT_TRUE(processes(released + 2 * 0.015 - 0.001));

    view->click(445, 237);
    view->doubleClick(445, 237);
    EXPECT_TRUE(processes(fallback));

    // Hovering and leaving repaint without an edit.
    view->mouseMove(300, 100);  // over no control
    view->run(100);
    view->mouseMove(445, 237);
    EXPECT_TRUE(runUntilPainted()) << "the hover did not repaint";
    view->mouseLeave();
    EXPECT_TRUE(runUntilPainted()) << "leaving did not repaint";

    // The drag: a performEdit for each move, none repeating the value before it. Shift
    // pressed while the pointer rests may rightly send the rescaled value at the resting
    // point (when the system reports that point again), so the drag's edits must contain the
    // three moves' values in order, each edit a change.
    const std::vector<Call> calls = edits();
    std::size_t next = 0;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[next].kind, Call::beginEdit);
    std::vector<double> dragged;
    for (++next; next < calls.size() && calls[next].kind == Call::performEdit; ++next) {
        EXPECT_EQ(calls[next].id, ampDecay);
        dragged.push_back(calls[next].value);
    }
    double before = start;
    for (const double sent : dragged) {
        EXPECT_GT(std::abs(sent - before), 1e-12) << "an edit without a change:" << describe(calls);
        before = sent;
    }
    std::size_t found = 0;
    for (const double wanted : {up, fine, released}) {
        while (found < dragged.size() && std::abs(dragged[found] - wanted) > 1e-12) ++found;
        EXPECT_LT(found, dragged.size()) << wanted << " not sent in order:" << describe(calls);
    }
    ASSERT_FALSE(dragged.empty());
    EXPECT_NEAR(dragged.back(), released, 1e-12);

    const auto begin = [&] { return Call{Call::beginEdit, ampDecay, 0}; };
    const auto perform = [&](double v) { return Call{Call::performEdit, ampDecay, v}; };
    const auto end = [&] { return Call{Call::endEdit, ampDecay, 0}; };
    expectCalls(std::vector<Call>(calls.begin() + static_cast<std::ptrdiff_t>(next), calls.end()),
                {
                    end(),
                    begin(),
                    perform(released + 0.03),
                    end(),
                    begin(),
                    perform(released + 0.029),
                    end(),
                    // The first click of the double click: a drag without a move.
                    begin(),
                    end(),
                    begin(),
                    perform(fallback),
                    end(),
                });
}

// The pop-up menu runs its own loop inside the click; the keys wait in the queue for it.
// A timer ends a menu that ignores them (generously late, so that only a fault reaches it),
// so that the test fails instead of hanging.
TEST_F(Gestures, ChoiceMenuItemsChosenWithTheKeyboard) {
    const unsigned wave = 14;  // Kick A WAVE, box 42, 146, 146 x 28; item 0 checked
    ASSERT_EQ(value(wave), 0.0);
    const HWND editor = GetWindow(FindWindowW(L"TarrabelHostWindow", nullptr), GW_CHILD);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* what;
        std::vector<WPARAM> keys;
        bool sent;
        double chosen;
    };
    const Case cases[] = {
        {"second item", {VK_DOWN, VK_DOWN, VK_RETURN}, true, 1.0 / 3.0},
        {"checked item again", {VK_DOWN, VK_RETURN}, true, 0.0},
        {"dismissed", {VK_ESCAPE}, false, 0.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        host->controller()->setParamNormalized(wave, 0.0);
        processor->addParameterPoint(processor->position(), wave, 0.0);
        host->clearCalls();
        view->click(60, 160);
        for (const WPARAM key : test.keys) {
            PostMessageW(editor, WM_KEYDOWN, key, 1);
            PostMessageW(editor, WM_KEYUP, key, 0xC0000001);
        }
        // The click is dispatched first, and the menu's loop runs inside it to its end.
        const UINT_PTR guard =
            SetTimer(nullptr, 0, generousDeadline, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        view->run(300);
        KillTimer(nullptr, guard);
        EXPECT_NEAR(processed(wave), test.chosen, 1e-12);
        if (test.sent) {
            expectCalls(edits(), {{Call::beginEdit, wave, 0},
                                  {Call::performEdit, wave, test.chosen},
                                  {Call::endEdit, wave, 0}});
        } else {
            expectCalls(edits(), {});
        }
    }
}

}  // namespace
}  // namespace tarrabel::test
