// The LV2 editor (the bundle's UI module) on a plug-in instance through lilv, on a private X
// server: the host closes the editor and opens a new one on the same instance, as Ardour
// does when the user switches to its generic controls and back. What the editor writes goes
// to the instance's ports and event input, what the instance notifies goes back, and the
// host's idle calls drive the editor, as in an LV2 host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Lv2Host.h"
#include "lv2/ui/ui.h"

namespace tarrabel::test {
namespace {

// The UI module and what the host keeps of each editor it opens.
class UiModule {
public:
    UiModule() {
        library = ::dlopen(TARRABEL_LV2_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        auto* entry =
            reinterpret_cast<LV2UI_DescriptorFunction>(::dlsym(library, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*>(
                descriptor->extension_data(LV2_UI__idleInterface));
    }
    // Left loaded: the module keeps its text libraries for the process.
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

// One editor on `plugin` in the X window `parent`, its writes carried to the plug-in.
class OpenEditor {
public:
    OpenEditor(UiModule& module, Lv2Plugin& plugin, xcb_window_t parent)
        : module(module), plugin(plugin) {
        Lv2World& w = Lv2World::shared();
        eventTransfer = w.urid(LV2_ATOM__eventTransfer);
        parentFeature = {LV2_UI__parent,
                         reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
                             static_cast<std::uintptr_t>(parent))};
        mapFeature = {LV2_URID__map, w.map()};
        const LV2_Feature* features[] = {&parentFeature, &mapFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        handle = module.descriptor->instantiate(module.descriptor, lv2::pluginUri, "",
                                                &OpenEditor::write, this, &widget, features);
    }
    ~OpenEditor() {
        if (handle != nullptr) module.descriptor->cleanup(handle);
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    bool open() const { return handle != nullptr; }

    // The host's loop until `done` holds, or false after a generous deadline: idle calls,
    // the plug-in run, its notifications delivered.
    template <typename Done>
    bool runUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<float> ignored;
        while (std::chrono::steady_clock::now() < end) {
            module.idle->idle(handle);
            plugin.run(256, ignored);
            for (const std::vector<uint8_t>& atom : plugin.notificationAtoms()) {
                module.descriptor->port_event(handle, lv2::notifyPort,
                                              static_cast<uint32_t>(atom.size()), eventTransfer,
                                              atom.data());
                ++notified;
            }
            if (notified > 0 && done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int notified = 0;  // notifications delivered to the editor

private:
    static void write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer) {
        auto* editor = static_cast<OpenEditor*>(self);
        if (port == lv2::eventsPort && format == editor->eventTransfer &&
            size >= sizeof(LV2_Atom)) {
            editor->plugin.addAtom(0, *static_cast<const LV2_Atom*>(buffer));
        } else if (format == 0 && size == sizeof(float) && port >= lv2::firstControlPort &&
                   port < lv2::portCount) {
            float value = 0;
            std::memcpy(&value, buffer, sizeof value);
            editor->plugin.setControl(port - lv2::firstControlPort, value);
        }
    }

    UiModule& module;
    Lv2Plugin& plugin;
    LV2_URID eventTransfer = 0;
    LV2_Feature parentFeature{};
    LV2_Feature mapFeature{};
    LV2UI_Handle handle = nullptr;
};

class LV2EditorPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under cmake/with-xvfb";
        x = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(x), 0);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        root = screen->root;
        parent = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, parent, root, 0, 0, 1040, 780, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(x, parent);
        xcb_flush(x);
        ASSERT_NE(module.descriptor, nullptr) << ::dlerror();
        ASSERT_NE(module.idle, nullptr);
    }
    void TearDown() override {
        if (x != nullptr) xcb_disconnect(x);
    }

    // The pointer to a point of the parent window (at the root's origin), with a press.
    void pointer(int px, int py, bool click) {
        xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<int16_t>(px), static_cast<int16_t>(py), 0);
        if (click) {
            xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(x);
    }

    // What the parent window shows once it stops changing (two looks 100 ms apart agree).
    std::vector<uint8_t> settled(OpenEditor& editor) {
        std::vector<uint8_t> last;
        EXPECT_TRUE(editor.runUntil([&] {
            std::vector<uint8_t> now = shown();
            const bool painted =
                std::any_of(now.begin(), now.end(), [](uint8_t b) { return b != 0; });
            const bool same = painted && now == last;
            last = std::move(now);
            if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return same;
        })) << "the editor never settled";
        return last;
    }

    // What the parent window shows now, as pixels.
    std::vector<uint8_t> shown() {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, parent, 0, 0, 1040, 780, ~0u), nullptr);
        std::vector<uint8_t> pixels;
        if (image != nullptr) {
            const uint8_t* data = xcb_get_image_data(image);
            pixels.assign(data, data + xcb_get_image_data_length(image));
            std::free(image);
        }
        return pixels;
    }

    UiModule module;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_window_t parent = 0;
};

TEST_F(LV2EditorPage, ANewEditorOfTheInstanceOpensOnThePageTheLastOneShowed) {
    Lv2Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    std::vector<uint8_t> firstPage;
    std::vector<uint8_t> kickBPage;
    {
        OpenEditor first(module, plugin, parent);
        ASSERT_TRUE(first.open());
        firstPage = settled(first);
        pointer(520, 547, true);  // the KICK B / FINE CONTROL tab
        ASSERT_TRUE(first.runUntil([&] { return shown() != firstPage; }))
            << "the click showed no other page";
        pointer(5, 5, false);  // nothing hovered
        kickBPage = settled(first);
    }
    // The host opens the editor again on the same instance: it comes to the same page once
    // the instance has answered.
    OpenEditor second(module, plugin, parent);
    ASSERT_TRUE(second.open());
    EXPECT_TRUE(second.runUntil([&] { return shown() == kickBPage; }));

    // Another instance's editor stays on the first page.
    Lv2Plugin other;
    OpenEditor elsewhere(module, other, parent);
    ASSERT_TRUE(elsewhere.open());
    EXPECT_EQ(settled(elsewhere), firstPage);
}

}  // namespace
}  // namespace tarrabel::test
