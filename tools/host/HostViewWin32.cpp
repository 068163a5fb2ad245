// The host's view side on Windows: a top-level window whose client area holds the view's
// "HWND" child, a message loop, pointer input posted to the child, and screenshots taken
// with BitBlt from the child's device context (PrintWindow gives black under Wine) and
// saved through GDI+'s PNG encoder.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "HostView.h"
#include "Win32Capture.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace tarrabel {
namespace {

using namespace Steinberg;

constexpr const wchar_t* hostWindowClass = L"TarrabelHostWindow";
constexpr DWORD hostStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Away from the screen's corner, as a DAW's window is: client and screen points differ.
constexpr int hostLeft = 16;
constexpr int hostTop = 16;

bool registerHostClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = hostWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

ViewRect clientSize(HWND window) {
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client)) return ViewRect(0, 0, 0, 0);
    return ViewRect(0, 0, client.right - client.left, client.bottom - client.top);
}

class HostViewWin32 final : public HostView, public IPlugFrame {
public:
    ~HostViewWin32() override {
        if (shiftHeld) setShift(false);
        remove();
        if (plugView) plugView->setFrame(nullptr);
        plugView = nullptr;
        destroyWindow();
    }

    bool create(Vst::IEditController& controller, const HostViewOptions& options,
                std::string& error) {
        IPlugView* created = controller.createView(Vst::ViewType::kEditor);
        if (created == nullptr) {
            error = "the controller has no editor view";
            return false;
        }
        plugView = owned(created);
        if (plugView->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue) {
            error = "the view does not support HWND";
            return false;
        }
        if (options.pointerAway) {
            SetCursorPos(GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1,
                         GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
        }
        if (!registerHostClass()) {
            error = "cannot register the host's window class";
            return false;
        }
        window = CreateWindowExW(0, hostWindowClass, L"Tarrabel Host", hostStyle | WS_VISIBLE,
                                 hostLeft, hostTop, 640, 480, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) {
            error = "cannot create the host's window";
            return false;
        }
        order = options.order;
        sendScale = options.sendScale;
        scale = options.scale;
        switch (order) {
            case HostOrder::frameFirst:
                plugView->setFrame(this);
                if (sendScale) setContentScale(scale);
                break;
            case HostOrder::editorHost: {
                ViewRect size;
                plugView->getSize(&size);
                fitClient(size.getWidth(), size.getHeight());
                if (sendScale) setContentScale(scale);
                plugView->setFrame(this);
                break;
            }
            case HostOrder::ardour:
                plugView->setFrame(this);
                break;
        }
        return !options.attach || attach(error);
    }

    IPlugView* view() override { return plugView.get(); }

    bool attach(std::string& error) override {
        if (!plugView || window == nullptr || attached) {
            error = attached ? "the view is attached already" : "no view or no window to attach";
            return false;
        }
        if (order != HostOrder::editorHost) fitView();
        if (plugView->attached(window, kPlatformTypeHWND) != kResultOk) {
            error = "the view refused to attach";
            return false;
        }
        attached = true;
        if (order == HostOrder::ardour) {
            fitView();
            if (sendScale) setContentScale(scale);
        }
        UpdateWindow(window);
        return true;
    }

    void remove() override {
        if (!attached) return;
        attached = false;
        if (plugView) plugView->removed();
    }

    tresult setContentScale(float factor) override {
        if (!plugView) return kNoInterface;
        FUnknownPtr<IPlugViewContentScaleSupport> scaling(plugView);
        if (!scaling) return kNoInterface;
        return scaling->setContentScaleFactor(factor);
    }

    void releaseView() override {
        attached = false;
        plugView = nullptr;
    }

    void destroyWindow() override {
        if (window == nullptr) return;
        DestroyWindow(window);
        window = nullptr;
    }

    void run(int milliseconds) override {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= end) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                      QS_ALLINPUT);
        }
    }

    void mouseMove(int x, int y) override { post(x, y, WM_MOUSEMOVE, buttonDown ? MK_LBUTTON : 0); }
    void mouseDown(int x, int y) override {
        buttonDown = true;
        post(x, y, WM_LBUTTONDOWN, MK_LBUTTON);
    }
    void mouseUp(int x, int y) override {
        buttonDown = false;
        post(x, y, WM_LBUTTONUP, 0);
    }
    void mouseLeave() override {
        if (const HWND child = viewWindow()) PostMessageW(child, WM_MOUSELEAVE, 0, 0);
    }
    void click(int x, int y) override {
        mouseDown(x, y);
        mouseUp(x, y);
    }
    void doubleClick(int x, int y) override {
        buttonDown = true;
        post(x, y, WM_LBUTTONDBLCLK, MK_LBUTTON);
        mouseUp(x, y);
    }

    void wheel(int x, int y, int delta, bool shift) override {
        const HWND child = viewWindow();
        if (child == nullptr) return;
        const POINT screen = pointTo(child, x, y);
        const WORD keys = shift ? MK_SHIFT : 0;
        // The wheel's point is a screen point.
        PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)),
                     MAKELPARAM(screen.x, screen.y));
    }

    // A posted message leaves the key state alone, so the thread's state is set directly;
    // the view's window belongs to this thread.
    void setShift(bool held) override {
        shiftHeld = held;
        BYTE keys[256] = {};
        if (!GetKeyboardState(keys)) return;
        const BYTE state = held ? 0x80 : 0x00;
        keys[VK_SHIFT] = state;
        keys[VK_LSHIFT] = state;
        SetKeyboardState(keys);
    }

    bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                        std::string& error) override {
        return capture(shot, error) && writePng(png, shot, error);
    }

    bool capture(Screenshot& shot, std::string& error) override {
        const HWND child = viewWindow();
        const ViewRect size = clientSize(child);
        if (child == nullptr || size.getWidth() <= 0 || size.getHeight() <= 0) {
            error = "the view has no window to capture";
            return false;
        }
        if (!copyClientArea(child, size.getWidth(), size.getHeight(), shot)) {
            error = "cannot copy the view's window";
            return false;
        }
        return true;
    }

    ViewRect windowSize() const override { return clientSize(window); }
    ViewRect viewWindowSize() const override { return clientSize(viewWindow()); }

    std::string viewWindowClass() const override {
        const HWND child = viewWindow();
        char name[256] = {};
        if (child == nullptr || GetClassNameA(child, name, sizeof(name)) == 0) return {};
        return name;
    }

    // --- IPlugFrame: the window follows the view's wish, then the view learns its size ---
    tresult PLUGIN_API resizeView(IPlugView* requester, ViewRect* newSize) override {
        if (requester == nullptr || newSize == nullptr || requester != plugView.get()) {
            return kInvalidArgument;
        }
        if (window == nullptr) return kResultFalse;
        if (order != HostOrder::editorHost) {
            fitClient(newSize->getWidth(), newSize->getHeight());
            return requester->onSize(newSize);
        }
        ViewRect current;
        if (requester->getSize(&current) != kResultOk) return kInternalError;
        if (sameSize(current, *newSize)) return kResultTrue;
        fitClient(newSize->getWidth(), newSize->getHeight());
        if (requester->getSize(&current) != kResultOk) return kInternalError;
        if (!sameSize(current, *newSize)) requester->onSize(newSize);
        return kResultTrue;
    }

    // Owned by its unique_ptr: the view's frame pointer is never counted.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    HWND viewWindow() const { return window != nullptr ? GetWindow(window, GW_CHILD) : nullptr; }

    static bool sameSize(const ViewRect& a, const ViewRect& b) {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
    }

    // The window's client area to the view's getSize.
    void fitView() {
        ViewRect size;
        plugView->getSize(&size);
        fitClient(size.getWidth(), size.getHeight());
    }

    // Sizes the window so that its client area is width x height.
    void fitClient(int width, int height) {
        RECT outer{0, 0, std::max(width, 0), std::max(height, 0)};
        AdjustWindowRectEx(&outer, hostStyle, FALSE, 0);
        int outerWidth = outer.right - outer.left;
        int outerHeight = outer.bottom - outer.top;
        const UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE;
        SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, flags);
        // The frame the system really draws may differ from the computed one.
        const ViewRect client = clientSize(window);
        if (client.getWidth() != width || client.getHeight() != height) {
            outerWidth += width - client.getWidth();
            outerHeight += height - client.getHeight();
            SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, flags);
        }
    }

    // Moves the pointer to a client point. The system's own move notice for it is dropped,
    // so that each input call reaches the view as exactly the one message it posts.
    static POINT pointTo(HWND child, int x, int y) {
        POINT screen{x, y};
        ClientToScreen(child, &screen);
        SetCursorPos(screen.x, screen.y);
        MSG dropped;
        while (
            PeekMessageW(&dropped, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_QS_INPUT)) {
        }
        return screen;
    }

    void post(int x, int y, UINT message, WPARAM keys) {
        const HWND child = viewWindow();
        if (child == nullptr) return;
        pointTo(child, x, y);
        if (shiftHeld) keys |= MK_SHIFT;
        PostMessageW(child, message, keys, MAKELPARAM(x, y));
    }

    IPtr<IPlugView> plugView;
    HostOrder order = HostOrder::frameFirst;
    bool sendScale = true;
    float scale = 1.0f;
    HWND window = nullptr;
    bool attached = false;
    bool buttonDown = false;  // between mouseDown and mouseUp
    bool shiftHeld = false;   // since setShift(true)
};

}  // namespace

std::unique_ptr<HostView> HostView::open(Vst::IEditController& controller,
                                         const HostViewOptions& options, std::string& error) {
    auto host = std::make_unique<HostViewWin32>();
    if (!host->create(controller, options, error)) return nullptr;
    return host;
}

}  // namespace tarrabel
