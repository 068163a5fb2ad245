// The Linux editor window itself, in this process under a private X server: an editor of a
// controller linked in, attached to the project's host window, its native window reached
// directly. XEmbed embedding, the run loop registrations, painting, the pop-up menus with
// real clicks, message windows, file dialogs through a helper on PATH, failed attaches, a
// connection killed under the editor, and repeated attach and remove.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Linux/X11Desktop.h"
#include "Editor/Linux/X11EditorWindow.h"
#include "Editor/Linux/XConnection.h"
#include "EditorViews.h"
#include "HostViewX11.h"
#include "Vst3/Controller.h"
#include "XTestInput.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = new Controller();
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        open();
    }
    void TearDown() override {
        host.reset();
        controller->terminate();
        controller->release();
    }

    void open(float scale = 1.0f) {
        host.reset();
        window = nullptr;
        desktop = nullptr;
        auto captured = std::make_shared<std::pair<X11EditorWindow*, X11Desktop*>>();
        EditorPlatform platform = nativeEditorPlatform();
        auto native = platform.open;
        platform.open = [native, captured](Editor& shown, void* parent, EditorRunLoop* runLoop,
                                           int width, int height) {
            NativeParts made = native(shown, parent, runLoop, width, height);
            captured->first = dynamic_cast<X11EditorWindow*>(made.window.get());
            captured->second = dynamic_cast<X11Desktop*>(made.desktop.get());
            return made;
        };
        editor = newEditorView(controller, platform);
        std::string error;
        HostViewOptions options;
        options.scale = scale;
        host = HostViewX11::adopt(editor, options, loop, error);
        ASSERT_TRUE(host) << error;
        window = captured->first;
        desktop = captured->second;
        ASSERT_NE(window, nullptr);
        ASSERT_NE(desktop, nullptr);
        ASSERT_TRUE(pixelBecomes(2, 2, backgroundColour)) << "the editor never painted";
        input = std::make_unique<XTestInput>(*host);
    }

    // Runs the host's loop until `done` holds, at most a generous 30 seconds (a fault, never
    // a loaded machine, runs out of it); false when it never held. X requests of the editor
    // and the host's queries are served by the server in its own order, so a test waits for
    // what it needs to see.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            host->run(20);
        }
        return true;
    }
    bool pixelBecomes(int x, int y, std::uint32_t colour) {
        return runUntil([&] {
            Screenshot image;
            std::string error;
            return host->capture(image, error) && image.at(x, y) == colour;
        });
    }
    std::size_t rootChildren() const {
        xcb_connection_t* x = host->connection();
        return childrenOf(x, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root).size();
    }

    // The root point of a client point of the editor.
    std::pair<int, int> root(int clientX, int clientY) const {
        int left = 0;
        int top = 0;
        host->origin(left, top);
        return {left + clientX, top + clientY};
    }

    X11RunLoop loop;
    Controller* controller = nullptr;
    EditorPlugView* editor = nullptr;
    std::unique_ptr<HostViewX11> host;
    X11EditorWindow* window = nullptr;
    X11Desktop* desktop = nullptr;
    std::unique_ptr<XTestInput> input;
};

TEST_F(EditorWindowTest, IsAnXEmbedChildOfTheHostWindowOnTheHostsRunLoop) {
    xcb_connection_t* x = host->connection();
    const std::vector<xcb_window_t> children = childrenOf(x, host->window());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], window->id());
    const WindowState state = stateOf(x, window->id());
    EXPECT_EQ(state.width, 1040);
    EXPECT_EQ(state.height, 780);
    EXPECT_TRUE(state.viewable);
    EXPECT_EQ(cardinals(x, window->id(), "_XEMBED_INFO"), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(loop.timerCount(), 1);
    EXPECT_EQ(loop.eventHandlerCount(), 1);

    // The 50 ms poll runs on the host's timer: it keeps coming, and never more often than
    // its period (a loaded machine may make it come less often).
    const long ticks = loop.timerCalls();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(runUntil([&] { return loop.timerCalls() - ticks >= 8; })) << "the poll stopped";
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_LE(loop.timerCalls() - ticks, elapsed.count() / 50 + 1);

    Screenshot image;
    std::string error;
    ASSERT_TRUE(host->capture(image, error)) << error;
    EXPECT_EQ(image.width, 1040);
    EXPECT_EQ(image.at(2, 2), backgroundColour);
    EXPECT_EQ(image.at(1037, 777), backgroundColour);
}

TEST_F(EditorWindowTest, ContentScaleSizesTheHostAndTheEditorWindows) {
    struct Case {
        float scale;
        int width;
        int height;
    };
    for (const Case& c : {Case{1.0f, 1040, 780}, Case{1.5f, 1560, 1170}, Case{2.0f, 2080, 1560}}) {
        open(c.scale);
        const ViewRect size = host->windowSize();
        EXPECT_EQ(size.getWidth(), c.width) << c.scale;
        EXPECT_EQ(size.getHeight(), c.height) << c.scale;
        const WindowState state = stateOf(host->connection(), window->id());
        EXPECT_EQ(state.width, c.width);
        EXPECT_EQ(state.height, c.height);
        Screenshot image;
        std::string error;
        ASSERT_TRUE(host->capture(image, error)) << error;
        EXPECT_EQ(image.at(c.width - 3, c.height - 3), backgroundColour);
    }
    // Resized while attached, as a host's resizeView then onSize does it.
    ViewRect bigger(0, 0, 1300, 975);
    host->frame().resizeView(editor, &bigger);
    EXPECT_TRUE(runUntil([&] {
        const WindowState state = stateOf(host->connection(), window->id());
        return state.width == 1300 && state.height == 975;
    }));
}

Menu choiceLikeMenu() {
    Menu menu;
    for (int i = 0; i < 4; ++i) {
        MenuItem item;
        item.text = std::string("ITEM ") + char('A' + i);
        item.command = 200 + i;
        item.checked = i == 1;
        menu.items.push_back(item);
    }
    MenuItem more;
    more.text = "MORE";
    MenuItem inner;
    inner.text = "Rock & Roll";
    inner.command = 1000;
    more.submenu.push_back(inner);
    menu.items.push_back(more);
    return menu;
}

// The root point in the middle of row `row` of open level `level`.
std::pair<int, int> rowCentre(const X11Desktop& desktop, std::size_t level, std::size_t row) {
    const MenuPanel panel = desktop.menuPanels().at(level);
    return {panel.x + panel.width / 2,
            panel.y + panel.rowTop.at(row) + panel.rowHeight.at(row) / 2};
}

TEST_F(EditorWindowTest, MenusAnswerAClickedItemOrZero) {
    std::optional<int> chosen;
    const auto done = [&](int command) { chosen = command; };
    const xcb_window_t rootWindow =
        xcb_setup_roots_iterator(xcb_get_setup(host->connection())).data->root;
    const std::size_t rootWindows = childrenOf(host->connection(), rootWindow).size();

    // Opened at its anchor; the chosen item's command comes back through the event handler.
    desktop->showMenu(choiceLikeMenu(), 42, 174, done);
    ASSERT_EQ(desktop->menuPanels().size(), 1u);
    const auto [anchorX, anchorY] = root(42, 174);
    EXPECT_EQ(desktop->menuPanels()[0].x, anchorX);
    EXPECT_EQ(desktop->menuPanels()[0].y, anchorY);
    EXPECT_TRUE(pixelBecomes(44, 178, panelColour)) << "the menu was not shown";
    const auto [itemX, itemY] = rowCentre(*desktop, 0, 2);
    input->clickRoot(itemX, itemY);
    EXPECT_EQ(chosen, 202);
    EXPECT_TRUE(desktop->menuPanels().empty());

    // A click outside it, or Escape: 0.
    for (int way = 0; way < 2; ++way) {
        chosen.reset();
        desktop->showMenu(choiceLikeMenu(), 42, 174, done);
        ASSERT_TRUE(pixelBecomes(44, 178, panelColour)) << "the menu was not shown";
        if (way == 0) {
            input->click(700, 400);
        } else {
            input->tap(keyEscape);
        }
        EXPECT_EQ(chosen, 0) << way;
        EXPECT_TRUE(desktop->menuPanels().empty());
    }

    // A submenu opens beside its row when the pointer rests on it; its item answers.
    chosen.reset();
    desktop->showMenu(choiceLikeMenu(), 42, 174, done);
    ASSERT_TRUE(pixelBecomes(44, 178, panelColour)) << "the menu was not shown";
    const auto [moreX, moreY] = rowCentre(*desktop, 0, 4);
    input->moveRoot(moreX, moreY);
    ASSERT_EQ(desktop->menuPanels().size(), 2u);
    EXPECT_GE(desktop->menuPanels()[1].x,
              desktop->menuPanels()[0].x + desktop->menuPanels()[0].width - 4);
    const auto [innerX, innerY] = rowCentre(*desktop, 1, 0);
    input->moveRoot(innerX, innerY);
    std::string saveError;
    EXPECT_TRUE(host->saveScreenshot(
        std::filesystem::path(TARRABEL_SCREENSHOTS) / "menu-window.png", saveError))
        << saveError;
    input->clickRoot(innerX, innerY);
    EXPECT_EQ(chosen, 1000);
    EXPECT_TRUE(runUntil([&] { return rootChildren() == rootWindows; }))
        << rootChildren() << " windows on the root instead of " << rootWindows;
}

TEST_F(EditorWindowTest, AHostCallingTheHandlerWithNothingPendingIsServed) {
    // Some hosts call a descriptor's handler on every turn of their loop, readable or not:
    // each call must return at once and the editor go on as usual.
    loop.callHandlersAlways(true);
    const long before = loop.handlerCalls();
    std::optional<int> chosen;
    desktop->showMenu(choiceLikeMenu(), 42, 174, [&](int command) { chosen = command; });
    ASSERT_TRUE(pixelBecomes(44, 178, panelColour)) << "the menu was not shown";
    // Many calls with nothing pending, however fast the loop turns, before the click.
    EXPECT_TRUE(runUntil([&] { return loop.handlerCalls() - before > 1000; }));
    const auto [itemX, itemY] = rowCentre(*desktop, 0, 3);
    input->clickRoot(itemX, itemY);
    EXPECT_EQ(chosen, 203);
    Screenshot image;
    std::string error;
    ASSERT_TRUE(host->capture(image, error)) << error;
    EXPECT_EQ(image.at(2, 2), backgroundColour);
    loop.callHandlersAlways(false);
}

TEST_F(EditorWindowTest, RemovingTheViewWithAMenuOpenLeavesNothing) {
    xcb_connection_t* x = host->connection();
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // The host's own connection and window stay; count what the editor adds.
    const std::size_t before = childrenOf(x, rootWindow).size();
    bool called = false;
    desktop->showMenu(choiceLikeMenu(), 100, 100, [&](int) { called = true; });
    desktop->showMessage("Still open");
    EXPECT_TRUE(runUntil([&] { return rootChildren() == before + 2; })) << rootChildren();
    editor->removed();
    EXPECT_TRUE(runUntil([&] { return rootChildren() == before; })) << rootChildren();
    EXPECT_FALSE(called);
    EXPECT_EQ(loop.timerCount(), 0);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    // The pointer is free again: another client can grab it.
    xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
        x,
        xcb_grab_pointer(x, 0, host->window(), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    xcb_ungrab_pointer(x, XCB_CURRENT_TIME);
    // Attached again afterwards, as the same view.
    ASSERT_EQ(editor->attached(viewParent(host->window()), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(loop.timerCount(), 1);
}

TEST_F(EditorWindowTest, MessagesAreSmallWindowsClosedByOkOrEscape) {
    xcb_connection_t* x = host->connection();
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // The message's window once it is shown.
    const auto shown = [&] {
        for (xcb_window_t child : childrenOf(x, rootWindow)) {
            if (textProperty(x, child, "_NET_WM_NAME") == "Tarrabel - Presets" &&
                stateOf(x, child).viewable)
                return child;
        }
        return xcb_window_t{0};
    };
    desktop->showMessage("Invalid preset name or settings. The current sound was kept.");
    ASSERT_EQ(desktop->messages().size(), 1u);
    xcb_window_t message = 0;
    ASSERT_TRUE(runUntil([&] { return (message = shown()) != 0; })) << "no message window";
    EXPECT_EQ(cardinals(x, message, "WM_TRANSIENT_FOR"),
              (std::vector<std::uint32_t>{host->window()}));
    const WindowState state = stateOf(x, message);
    EXPECT_TRUE(state.viewable);
    // Centred over the editor.
    EXPECT_NEAR(state.x + state.width / 2.0, 520, 2);
    EXPECT_NEAR(state.y + state.height / 2.0, 390, 2);
    // Mapped is not yet painted: the picture waits for the message's own border.
    EXPECT_TRUE(pixelBecomes(state.x, state.y, lineColour)) << "the message was not painted";
    std::string saveError;
    EXPECT_TRUE(host->saveScreenshot(
        std::filesystem::path(TARRABEL_SCREENSHOTS) / "message-window.png", saveError))
        << saveError;
    // OK sits at the lower right.
    input->clickRoot(state.x + state.width - 40, state.y + state.height - 30);
    EXPECT_TRUE(desktop->messages().empty());

    desktop->showMessage("Second");
    ASSERT_EQ(desktop->messages().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return (message = shown()) != 0; })) << "no message window";
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, message, XCB_CURRENT_TIME);
    host->run(20);
    input->tap(keyEscape);
    EXPECT_TRUE(desktop->messages().empty());
}

// PATH holding only a fake zenity, and no session bus, for one test.
class FakeDesktop {
public:
    explicit FakeDesktop(const std::string& zenityBody)
        : folder(std::filesystem::temp_directory_path() /
                 ("tarrabel-desktop-" + std::to_string(::getpid()) + "-" +
                  std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder);
        if (!zenityBody.empty()) {
            std::ofstream(folder / "zenity") << "#!/bin/sh\n" << zenityBody << "\n";
            std::filesystem::permissions(folder / "zenity", std::filesystem::perms::owner_all);
        }
        keep("PATH");
        keep("DBUS_SESSION_BUS_ADDRESS");
        keep("XDG_RUNTIME_DIR");
        // Only the fake folder: the machine's own tools (xdg-open comes with many packages)
        // must not answer for the desktop under test.
        ::setenv("PATH", folder.string().c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~FakeDesktop() {
        for (const auto& [name, value] : kept) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;

private:
    void keep(const char* name) {
        const char* value = std::getenv(name);
        kept.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
};

TEST_F(EditorWindowTest, FileDialogsAnswerThroughTheRunLoop) {
    FakeDesktop fakeDesktop("/bin/sleep 0.2; echo /tmp/Picked.tarrabel");
    std::optional<FileDialogResult> answer;
    desktop->showFileDialog({false, "/tmp", "", "Load Tarrabel preset"},
                            [&](const FileDialogResult& result) { answer = result; });
    EXPECT_FALSE(answer);  // nothing waits: the call has returned
    // A second dialog while one is open is refused at once.
    std::optional<FileDialogResult> second;
    desktop->showFileDialog({true, "/tmp", "x.tarrabel", "Save"},
                            [&](const FileDialogResult& result) { second = result; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, FileDialogResult::Outcome::cancelled);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); })) << "the dialog never answered";
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(answer->path, "/tmp/Picked.tarrabel");
    EXPECT_TRUE(runUntil([&] { return loop.eventHandlerCount() == 1; }))
        << "the dialog's watch stayed";
}

TEST_F(EditorWindowTest, WithoutAnyFileDialogTheUserIsTold) {
    FakeDesktop fakeDesktop("");
    std::optional<FileDialogResult> answer;
    desktop->showFileDialog({true, "/tmp", "x.tarrabel", "Save"},
                            [&](const FileDialogResult& result) { answer = result; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::cancelled);
    EXPECT_EQ(desktop->messages(), std::vector<std::string>{noFileDialogMessage});
    // Nor is there an xdg-open to show a folder with.
    EXPECT_FALSE(desktop->openFolder("/tmp"));
}

TEST_F(EditorWindowTest, AConnectionClosedUnderTheEditorStopsItsWatch) {
    bool called = false;
    desktop->showMenu(choiceLikeMenu(), 50, 50, [&](int command) { called = command == 0; });
    host->run(30);
    xcb_kill_client(host->connection(), window->id());
    xcb_flush(host->connection());
    EXPECT_TRUE(
        runUntil([&] { return window->quiet() && called && loop.eventHandlerCount() == 0; }));
    EXPECT_TRUE(window->quiet());
    EXPECT_TRUE(called);  // the menu went with the connection
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    EXPECT_EQ(loop.timerCount(), 1);
    window->invalidate();
    desktop->showMessage("nothing to show it on");
    window->resize(600, 400);
    host->run(100);
    editor->removed();
    EXPECT_EQ(loop.timerCount(), 0);
    ASSERT_EQ(editor->attached(viewParent(host->window()), "X11EmbedWindowID"), kResultOk);
}

TEST_F(EditorWindowTest, AHostWindowDestroyedUnderTheEditorEndsItsWork) {
    bool called = false;
    desktop->showMenu(choiceLikeMenu(), 50, 50, [&](int command) { called = command == 0; });
    host->run(30);
    xcb_destroy_window(host->connection(), host->window());
    xcb_flush(host->connection());
    EXPECT_TRUE(runUntil(
        [&] { return called && loop.timerCount() == 0 && loop.eventHandlerCount() == 0; }));
    EXPECT_TRUE(called);
    EXPECT_EQ(loop.timerCount(), 0);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    window->invalidate();
    window->captureMouse();
    desktop->showMessage("nothing to show it on");
    host->run(60);
    EXPECT_TRUE(desktop->messages().empty());
    EXPECT_EQ(editor->removed(), kResultOk);
}

// A frame that offers no run loop, as some hosts' frames do not.
class FrameWithoutRunLoop final : public IPlugFrame {
public:
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

TEST_F(EditorWindowTest, AttachFailsAndLeavesNothingWhenItCannotWork) {
    host.reset();
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t parent = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_window_t inputOnly = xcb_generate_id(x);
    xcb_create_window(x, 0, inputOnly, screen->root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    xcb_flush(x);
    const int descriptors = openDescriptors();

    auto* view = newEditorView(controller, nativeEditorPlatform());
    HostFrame frame(&loop);
    FrameWithoutRunLoop bare;
    const auto asParent = [](std::uintptr_t id) { return viewParent(id); };
    struct Case {
        const char* what;
        IPlugFrame* frame;
        void* parent;
        const char* display;
    };
    const Case cases[] = {
        {"no frame", nullptr, asParent(parent), nullptr},
        {"no run loop", &bare, asParent(parent), nullptr},
        {"null parent", &frame, nullptr, nullptr},
        {"no such window", &frame, asParent(0x7ABCDE), nullptr},
        {"an id beyond 32 bits", &frame, asParent(0x100000000ull + parent), nullptr},
        {"an input-only parent", &frame, asParent(inputOnly), nullptr},
        {"no display", &frame, asParent(parent), ":97"},
    };
    const std::string display = std::getenv("DISPLAY");
    for (const Case& c : cases) {
        if (c.display != nullptr) ::setenv("DISPLAY", c.display, 1);
        view->setFrame(c.frame);
        EXPECT_EQ(view->attached(c.parent, "X11EmbedWindowID"), kResultFalse) << c.what;
        EXPECT_FALSE(editorIn(view).attached()) << c.what;
        EXPECT_EQ(view->removed(), kResultOk) << c.what;  // harmless without attached
        ::setenv("DISPLAY", display.c_str(), 1);
        EXPECT_EQ(loop.timerCount(), 0) << c.what;
        EXPECT_EQ(loop.eventHandlerCount(), 0) << c.what;
        EXPECT_TRUE(childrenOf(x, parent).empty()) << c.what;
        EXPECT_EQ(openDescriptors(), descriptors) << c.what;
    }
    EXPECT_EQ(view->attached(asParent(parent), "HWND"), kResultFalse);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(asParent(parent), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(childrenOf(x, parent).size(), 1u);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    xcb_disconnect(x);
}

TEST_F(EditorWindowTest, AttachingAndRemovingAHundredTimesLeavesNothing) {
    host.reset();
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // One warm-up round: fontconfig and Pango open their caches once per process.
    open();
    host.reset();
    const int descriptors = openDescriptors();
    const std::size_t windows = childrenOf(x, rootWindow).size();
    const int timersBefore = loop.timersRegistered();
    for (int i = 0; i < 100; ++i) {
        open();
        ASSERT_EQ(loop.timerCount(), 1);
        ASSERT_EQ(loop.eventHandlerCount(), 1);
        if (i % 10 == 0) desktop->showMenu(choiceLikeMenu(), 10, 10, [](int) {});
        host.reset();
        ASSERT_EQ(loop.timerCount(), 0) << i;
        ASSERT_EQ(loop.eventHandlerCount(), 0) << i;
    }
    EXPECT_EQ(loop.timersRegistered() - timersBefore, 100);
    EXPECT_EQ(openDescriptors(), descriptors);  // no X connection or pipe left open
    EXPECT_EQ(childrenOf(x, rootWindow).size(), windows);
    xcb_disconnect(x);
}

}  // namespace
}  // namespace tarrabel::test
