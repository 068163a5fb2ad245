// The CLAP gui host on Windows: a top-level window of our own as the parent ("win32"), the
// thread's message loop (the editor's window timer is its own), pointer input posted to the
// plug-in's child window, screenshots copied from it (Win32Capture.h).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "ClapGuiHost.h"
#include "Win32Capture.h"

namespace tarrabel {
namespace {

constexpr const wchar_t* hostWindowClass = L"TarrabelClapHostWindow";
constexpr DWORD hostStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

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

void clientSize(HWND window, int& width, int& height) {
    RECT client{};
    width = 0;
    height = 0;
    if (window == nullptr || !GetClientRect(window, &client)) return;
    width = client.right - client.left;
    height = client.bottom - client.top;
}

class ClapGuiHostWin32 final : public ClapGuiHost {
public:
    ClapGuiHostWin32(ClapInstance& instance, const clap_plugin_gui_t& gui)
        : ClapGuiHost(instance, gui) {}

    bool start(std::string& error) {
        if (!registerHostClass()) {
            error = "cannot register the host's window class";
            return false;
        }
        window = CreateWindowExW(0, hostWindowClass, L"Tarrabel CLAP Host", hostStyle, 16, 16, 640,
                                 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) {
            error = "cannot create the host's window";
            return false;
        }
        ShowWindow(window, SW_SHOWNOACTIVATE);
        instance.host().onResizeRequest = [this](uint32_t width, uint32_t height) {
            resizeWindow(width, height);
            return true;
        };
        return true;
    }

    ~ClapGuiHostWin32() override {
        instance.host().onResizeRequest = nullptr;
        destroy();
        if (window != nullptr) DestroyWindow(window);
    }

    bool setParent() override {
        uint32_t width = 0;
        uint32_t height = 0;
        if (getSize(width, height)) resizeWindow(width, height);
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_WIN32;
        parent.win32 = window;
        return gui_->set_parent(plugin(), &parent);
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

    void drag(int fromX, int fromY, int toX, int toY) override {
        post(fromX, fromY, WM_LBUTTONDOWN, MK_LBUTTON);
        run(60);
        constexpr int steps = 8;
        for (int k = 1; k <= steps; ++k) {
            post(fromX + (toX - fromX) * k / steps, fromY + (toY - fromY) * k / steps, WM_MOUSEMOVE,
                 MK_LBUTTON);
            run(30);
        }
        post(toX, toY, WM_LBUTTONUP, 0);
        run(60);
    }

    void click(int x, int y) override {
        post(x, y, WM_LBUTTONDOWN, MK_LBUTTON);
        post(x, y, WM_LBUTTONUP, 0);
        run(60);
    }

    bool capture(Screenshot& shot, std::string& error) override {
        int width = 0;
        int height = 0;
        const HWND child = pluginWindow();
        clientSize(child, width, height);
        if (child == nullptr || width <= 0 || height <= 0) {
            error = "the plug-in has no window to capture";
            return false;
        }
        if (!copyClientArea(child, width, height, shot)) {
            error = "cannot copy the plug-in's window";
            return false;
        }
        return true;
    }

    bool saveScreenshot(const std::filesystem::path& png, Screenshot& shot,
                        std::string& error) override {
        return capture(shot, error) && writePng(png, shot, error);
    }

    void windowSize(int& width, int& height) const override { clientSize(window, width, height); }
    void pluginWindowSize(int& width, int& height) const override {
        clientSize(pluginWindow(), width, height);
    }

protected:
    // The window's client area to width x height.
    void resizeWindow(uint32_t width, uint32_t height) override {
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        RECT outer{0, 0, w, h};
        AdjustWindowRectEx(&outer, hostStyle, FALSE, 0);
        int outerWidth = outer.right - outer.left;
        int outerHeight = outer.bottom - outer.top;
        const UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE;
        SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, flags);
        int cw = 0;
        int ch = 0;
        clientSize(window, cw, ch);
        if (cw != w || ch != h)
            SetWindowPos(window, nullptr, 0, 0, outerWidth + w - cw, outerHeight + h - ch, flags);
    }

private:
    HWND pluginWindow() const { return window != nullptr ? GetWindow(window, GW_CHILD) : nullptr; }

    void post(int x, int y, UINT message, WPARAM keys) {
        const HWND child = pluginWindow();
        if (child == nullptr) return;
        POINT screen{x, y};
        ClientToScreen(child, &screen);
        SetCursorPos(screen.x, screen.y);
        MSG dropped;
        while (
            PeekMessageW(&dropped, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_QS_INPUT)) {
        }
        PostMessageW(child, message, keys, MAKELPARAM(x, y));
    }

    HWND window = nullptr;
};

}  // namespace

std::unique_ptr<ClapGuiHost> ClapGuiHost::open(ClapInstance& instance, std::string& error) {
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (gui == nullptr) {
        error = "The plug-in has no gui.";
        return nullptr;
    }
    auto host = std::make_unique<ClapGuiHostWin32>(instance, *gui);
    if (!host->start(error)) return nullptr;
    return host;
}

}  // namespace tarrabel
