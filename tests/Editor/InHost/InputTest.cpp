// Real Win32 input, posted to the editor's window as the system would send it, reaches the
// editor's gestures: signed client points (a drag may leave the window), the wheel's screen
// point and Shift flag, the double click of the window class.
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "EditorHost.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class WindowInput : public OpenEditorHost {
protected:
    // The handler calls for `param`, in order, as kinds.
    std::vector<HandlerCall::Kind> gesture(unsigned param) const {
        std::vector<HandlerCall::Kind> kinds;
        for (const HandlerCall& call : host->calls()) {
            if (call.id == param) kinds.push_back(call.kind);
        }
        return kinds;
    }
};

TEST_F(WindowInput, DragAboveTheWindowPinsTheKnobAtItsTop) {
    const unsigned pitch = 2;  // Kick A PITCH, centre 89, 237
    const double start = value(pitch);
    ASSERT_LT(start, 0.55);
    view->mouseDown(89, 237);
    view->mouseMove(89, 137);  // 100 pixels up: +0.4
    view->run(100);
    EXPECT_NEAR(value(pitch), start + 0.4, 1e-9);
    view->mouseMove(89, -40);  // above the window: a negative client y
    view->run(100);
    EXPECT_EQ(value(pitch), 1.0);
    view->mouseUp(89, -40);
    view->run(100);
    const std::vector<HandlerCall::Kind> calls = gesture(pitch);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), HandlerCall::beginEdit);
    EXPECT_EQ(calls.back(), HandlerCall::endEdit);
}

TEST_F(WindowInput, WheelStepsTheKnobUnderItsScreenPoint) {
    // Kick A SWEEP, centre 207.7, 237: its hit box ends at 248.7, 290, so the screen point
    // taken for a client one misses it.
    const unsigned sweep = 3;
    const double start = value(sweep);
    view->wheel(246, 288, 120, false);
    view->run(100);
    EXPECT_NEAR(value(sweep), start + 0.015, 1e-9);
    view->wheel(246, 288, -240, true);
    view->run(100);
    EXPECT_NEAR(value(sweep), start + 0.015 - 0.002, 1e-9);
}

TEST_F(WindowInput, DoubleClickResetsTheKnobToItsDefault) {
    const unsigned ampDecay = 7;  // Kick A AMP DECAY, centre 445.1, 237
    view->wheel(445, 237, 360, false);
    view->run(100);
    ASSERT_NE(value(ampDecay), normalized(ampDecay, specs[ampDecay].defaultValue));
    view->click(445, 237);
    view->doubleClick(445, 237);
    view->run(100);
    EXPECT_NEAR(value(ampDecay), 0.563564626873948, 1e-12);
}

#ifdef _WIN32
// Real input through the system's queue (SendInput), as a user gives it, and a timer that
// answers the modal windows this input opens with real keys: each step waits for a window
// (a caption, or none for a pop-up menu) and then types its keys.
struct ModalStep {
    const wchar_t* caption;  // nullptr: a pop-up menu
    std::vector<WORD> keys;
};
std::vector<ModalStep> modalSteps;
std::size_t modalStepsDone = 0;
// Timer ticks since the last step's keys went out while its window is still shown.
int ticksSinceKeys = 0;
int keyResends = 0;

void sendKeys(const std::vector<WORD>& keys) {
    for (WORD key : keys) {
        INPUT press[2] = {};
        press[0].type = INPUT_KEYBOARD;
        press[0].ki.wVk = key;
        press[1] = press[0];
        press[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, press, sizeof(INPUT));
    }
}

// A visible top-level window of this caption, or a visible pop-up menu for none (a closed
// menu's window may linger hidden before a visible one).
bool shownWindow(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        bool found = false;
    } search{caption};
    EnumWindows(
        [](HWND top, LPARAM out) {
            auto* s = reinterpret_cast<Search*>(out);
            wchar_t text[128] = {};
            if (s->caption == nullptr)
                GetClassNameW(top, text, 128);
            else
                GetWindowTextW(top, text, 128);
            const wchar_t* wanted = s->caption == nullptr ? L"#32768" : s->caption;
            s->found = IsWindowVisible(top) && wcscmp(text, wanted) == 0;
            return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Each step's keys go out once its window shows. Wine may drop synthesized keys on a loaded
// machine, and a pop-up menu or dialog that never gets its keys would hold its modal loop,
// and the test, for ever: while the window of the last step answered is still shown a good
// while later, its keys are given again (counted; the cases print them), and after a few such
// tries the window is closed, which fails the case instead of hanging it.
void CALLBACK answerModalWindows(HWND, UINT, UINT_PTR, DWORD) {
    constexpr int resendAfterTicks = 30;  // 1.5 s at the timer's 50 ms
    constexpr int giveUpAfterResends = 3;
    if (modalStepsDone > 0) {
        const ModalStep& answered = modalSteps[modalStepsDone - 1];
        const bool nextShown =
            modalStepsDone < modalSteps.size() && shownWindow(modalSteps[modalStepsDone].caption);
        if (!nextShown && shownWindow(answered.caption)) {
            if (++ticksSinceKeys >= resendAfterTicks) {
                ticksSinceKeys = 0;
                if (++keyResends > giveUpAfterResends) {
                    if (answered.caption == nullptr) {
                        EndMenu();
                    } else if (HWND window = FindWindowW(nullptr, answered.caption)) {
                        PostMessageW(window, WM_CLOSE, 0, 0);
                    }
                    modalStepsDone = modalSteps.size() + 1;  // no count a case accepts
                    return;
                }
                sendKeys(answered.keys);
            }
            return;
        }
        ticksSinceKeys = 0;
    }
    if (modalStepsDone >= modalSteps.size()) return;
    const ModalStep& step = modalSteps[modalStepsDone];
    if (!shownWindow(step.caption)) return;
    ++modalStepsDone;
    ticksSinceKeys = 0;
    sendKeys(step.keys);
}

// Presses this thread took from its queue, whatever loop took them (a menu's too): those
// for the editor's window, and those for any other window (where capture or a disabled
// window would send them).
HWND pressWatched = nullptr;
int pressesTaken = 0;
int pressesElsewhere = 0;
LRESULT CALLBACK countPresses(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    const bool press = message->message == WM_LBUTTONDOWN || message->message == WM_LBUTTONDBLCLK ||
                       message->message == WM_NCLBUTTONDOWN;
    if (code == HC_ACTION && wParam == PM_REMOVE && press)
        ++(message->hwnd == pressWatched ? pressesTaken : pressesElsewhere);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND editorWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND top, LPARAM out) {
            const HWND child = FindWindowExW(top, nullptr, L"TarrabelEditorV1", nullptr);
            if (child != nullptr) *reinterpret_cast<HWND*>(out) = child;
            return child == nullptr ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void realClick(HWND child, int x, int y) {
    POINT point{x, y};
    ClientToScreen(child, &point);
    SetCursorPos(point.x, point.y);
    INPUT buttons[2] = {};
    buttons[0].type = INPUT_MOUSE;
    buttons[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    buttons[1] = buttons[0];
    buttons[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, buttons, sizeof(INPUT));
}

// A warning closed with Enter, raised by the arrow or by the preset menu: the next click
// on the preset name still opens the menu.
TEST_F(WindowInput, AfterAWarningClosedWithEnterTheNextClickOnThePresetNameCounts) {
    // A damaged user preset, listed first: loading it warns.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    const std::filesystem::path damaged = std::filesystem::path(appData) / L"Hollowfen" /
                                          L"Tarrabel" / L"Presets" / L"!damaged.tarrabel";
    std::filesystem::create_directories(damaged.parent_path());
    std::ofstream(damaged, std::ios::binary).put('\0');
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    pressWatched = child;
    const HHOOK hook =
        SetWindowsHookExW(WH_GETMESSAGE, countPresses, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const auto waitFor = [&](auto done, int milliseconds) {
        for (int waited = 0; waited < milliseconds && !done(); waited += 50) view->run(50);
    };
    const wchar_t* warning = L"Tarrabel - Presets";
    struct Case {
        const char* what;
        int x, y;  // the click that leads to the warning
        std::vector<ModalStep> steps;
    };
    const Case cases[] = {
        {"the arrow steps over it", 860, 47, {{warning, {VK_RETURN}}}},
        {"chosen in the menu",
         600,
         47,
         {{nullptr, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}}, {warning, {VK_RETURN}}}},
        {"a save dialog answered with Enter",
         670,
         84,
         {{L"Save Tarrabel preset - choose a name", {'A', VK_OEM_PERIOD, 'T', 'X', 'T', VK_RETURN}},
          {warning, {VK_RETURN}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(host->loadFactoryPreset(19, error)) << error;
        view->run(100);
        modalSteps = c.steps;
        modalStepsDone = 0;
        keyResends = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, answerModalWindows);
        realClick(child, c.x, c.y);
        view->run(2000);
        EXPECT_EQ(modalStepsDone, c.steps.size());

        // The preset name: the preset menu. Wine may drop synthesized input that reaches no
        // window at all (seen once on a loaded machine); that is given again. A press the
        // editor took without opening its menu, or one another window took, is the fault.
        if (keyResends > 0) std::printf("note: keys given again %d times\n", keyResends);
        modalSteps = {{nullptr, {VK_ESCAPE}}};
        modalStepsDone = 0;
        keyResends = 0;
        int attempts = 0;
        for (; attempts < 3 && modalStepsDone == 0; ++attempts) {
            waitFor([&] { return !shownWindow(warning) && !shownWindow(nullptr); }, 2000);
            pressesTaken = 0;
            pressesElsewhere = 0;
            realClick(child, 600, 47);
            waitFor([&] { return modalStepsDone > 0; }, 5000);
            if (pressesTaken > 0 || pressesElsewhere > 0) break;
        }
        KillTimer(nullptr, timer);
        EXPECT_EQ(modalStepsDone, 1u)
            << "the click on the preset name was lost (" << attempts << " clicks, " << pressesTaken
            << " taken by the editor, " << pressesElsewhere << " by another window)";
        if (attempts > 1) std::printf("note: %d clicks until one reached the editor\n", attempts);
        if (keyResends > 0) std::printf("note: keys given again %d times\n", keyResends);
    }
    UnhookWindowsHookEx(hook);
    std::filesystem::remove(damaged);
}
#endif

}  // namespace
}  // namespace tarrabel::test
