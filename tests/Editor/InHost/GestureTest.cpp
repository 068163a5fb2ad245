// Pointer input posted to the editor's window, as the host's component handler receives
// it: every gesture call in order with its value, and the processor holding each performed
// value after the next block. A choice box's pop-up menu is driven with the keyboard.
#include <windows.h>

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

TEST_F(Gestures, DragWithAndWithoutShiftThenWheelDoubleClickAndLeave) {
    const unsigned ampDecay = 7;  // Kick A AMP DECAY, centre 445.1, 237
    const double start = value(ampDecay);
    const double fallback = normalized(ampDecay, specs[ampDecay].defaultValue);
    ASSERT_NEAR(start, fallback, 1e-12);
    ASSERT_NEAR(processed(ampDecay), start, 1e-12);

    view->mouseDown(445, 237);
    view->run(50);
    view->mouseMove(445, 217);  // 20 pixels up
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), start + 20 * 0.004, 1e-12);
    view->setShift(true);
    view->mouseMove(445, 197);  // 40 pixels from the start, fine
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), start + 40 * 0.0005, 1e-12);
    view->setShift(false);
    view->mouseMove(445, 267);  // 30 pixels below the start
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), start - 30 * 0.004, 1e-12);
    view->mouseUp(445, 267);
    view->run(50);
    const double released = start - 30 * 0.004;

    view->wheel(445, 237, 240, false);
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), released + 2 * 0.015, 1e-12);
    view->wheel(445, 237, -120, true);
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), released + 2 * 0.015 - 0.001, 1e-12);

    view->click(445, 237);
    view->doubleClick(445, 237);
    view->run(50);
    EXPECT_NEAR(processed(ampDecay), fallback, 1e-12);

    // Hovering and leaving repaint without an edit.
    view->mouseMove(300, 100);  // over no control
    view->run(100);
    view->mouseMove(445, 237);
    EXPECT_TRUE(runUntilPainted()) << "the hover did not repaint";
    view->mouseLeave();
    EXPECT_TRUE(runUntilPainted()) << "leaving did not repaint";

    const auto begin = [&] { return Call{Call::beginEdit, ampDecay, 0}; };
    const auto perform = [&](double v) { return Call{Call::performEdit, ampDecay, v}; };
    const auto end = [&] { return Call{Call::endEdit, ampDecay, 0}; };
    expectCalls(edits(), {
                             begin(),
                             perform(start + 20 * 0.004),
                             perform(start + 40 * 0.0005),
                             perform(released),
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
// A timer ends a menu that ignores them, so that the test fails instead of hanging.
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
        const UINT_PTR guard =
            SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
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
