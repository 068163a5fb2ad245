// Test doubles for the editor: a scripted platform that opens a scripted window and a
// scripted desktop, a host frame that records resize requests, and two fixtures over a
// real controller with a recording component handler: one editor on the scripted platform,
// and an attached one with a fresh temporary user preset folder for the tests that drive it
// with synthetic mouse events. Everything on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ControllerFixture.h"
#include "Editor/Editor.h"
#include "Editor/PresetMenu.h"
#include "EditorViews.h"
#include "ScriptedDesktop.h"
#include "ScriptedWindow.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel::test {

namespace fs = std::filesystem;

inline constexpr const char* scriptedType = "ScriptedWindow";

inline EditorPlatform scriptedPlatform(WindowLog& log) {
    EditorPlatform platform;
    platform.type = scriptedType;
    platform.open = [&log](Editor&, void* parent, EditorRunLoop*, int width,
                           int height) -> NativeParts {
        if (log.refuseOpen) return {};
        log.parent = parent;
        log.openSizes.emplace_back(width, height);
        return {std::make_unique<ScriptedWindow>(log), std::make_unique<ScriptedDesktop>()};
    };
    return platform;
}

// A host frame that records every resizeView. One that answers does what the SDK's
// editorhost does: nothing when the view's getSize already equals the request, else onSize
// with it. One that does not answer leaves the view's size alone.
class RecordingPlugFrame : public Steinberg::IPlugFrame {
public:
    explicit RecordingPlugFrame(bool answers = false) : answers(answers) {}

    bool answers;
    std::vector<Steinberg::ViewRect> requests;
    Steinberg::IPlugView* requester = nullptr;

    tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                  Steinberg::ViewRect* newSize) override {
        requester = view;
        requests.push_back(*newSize);
        if (!answers) return Steinberg::kResultTrue;
        Steinberg::ViewRect current;
        view->getSize(&current);
        if (current.getWidth() == newSize->getWidth() &&
            current.getHeight() == newSize->getHeight())
            return Steinberg::kResultTrue;
        return view->onSize(newSize);
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// An initialized controller and one editor for it on the scripted platform.
class EditorTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        view = newEditorView(controller, scriptedPlatform(log));
        editor = &editorIn(view);
    }
    void TearDown() override {
        if (view) view->release();
        ControllerTest::TearDown();
    }

    Frame paint(int width = 1040, int height = 780) {
        Frame frame;
        editor->paint(frame, width, height);
        return frame;
    }
    void set(unsigned param, double normalizedValue) {
        controller->setParamNormalized(param, normalizedValue);
    }
    Steinberg::ViewRect size() {
        Steinberg::ViewRect rect;
        view->getSize(&rect);
        return rect;
    }

    WindowLog log;
    EditorPlugView* view = nullptr;
    Editor* editor = nullptr;  // inside the view
    int parentWindow = 0;      // stands in for the host's native parent
};

inline FileDialogResult chosenFile(const fs::path& path) {
    return {FileDialogResult::Outcome::chosen, path};
}

// The host's frame: it resizes its window at once and tells the view with onSize.
class AgreeingPlugFrame final : public Steinberg::IPlugFrame {
public:
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override {
        return view->onSize(newSize);
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class AttachedEditorTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        std::random_device random;
        folder = fs::temp_directory_path() /
                 ("tarrabel-editor-" + std::to_string(random()) + std::to_string(random())) /
                 "Presets";

        EditorPlatform platform = scriptedPlatform(log);
        platform.open = [this, open = platform.open](Editor& shown, void* parent,
                                                     EditorRunLoop* loop, int width, int height) {
            NativeParts parts = open(shown, parent, loop, width, height);
            window = static_cast<ScriptedWindow*>(parts.window.get());
            desktop = static_cast<ScriptedDesktop*>(parts.desktop.get());
            return parts;
        };
        platform.locatePresetFolder = [this](fs::path& found, std::string& error) {
            if (!folderFound) error = "no user folder";
            found = folder;
            return folderFound;
        };
        platform.createPresetFolder = [this](fs::path& found, std::string& error) {
            std::error_code code;
            if (folderCreatable) fs::create_directories(folder, code);
            if (!folderCreatable || code) {
                error = "cannot create";
                return false;
            }
            found = folder;
            return true;
        };
        view = newEditorView(controller, std::move(platform));
        editor = &editorIn(view);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(&parentWindow, scriptedType), Steinberg::kResultTrue);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(desktop, nullptr);
        handler.calls.clear();
    }

    void TearDown() override {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        std::error_code ignored;
        fs::remove_all(folder.parent_path(), ignored);
        ControllerTest::TearDown();
    }

    // A click at a logical point, at the editor's scale.
    void click(double x, double y) { editor->onMouseDown(device(x), device(y)); }
    int device(double logical) const {
        return static_cast<int>(std::lround(logical * editor->contentScale()));
    }
    void showPage(int page) {
        static constexpr double tabCentres[] = {183, 520, 857};
        click(tabCentres[page], 547);
    }

    // The calls a single edit gesture of `param` to `value` makes at the host.
    static std::vector<HandlerCall> gesture(uint32 param, double value) {
        return {{HandlerCall::begin, param, 0},
                {HandlerCall::perform, param, value},
                {HandlerCall::end, param, 0}};
    }

    // The host's calls so far, values within rounding of the expected ones.
    void expectCalls(const std::vector<HandlerCall>& expected) const {
        ASSERT_EQ(handler.calls.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(handler.calls[i].kind, expected[i].kind) << "call " << i;
            EXPECT_EQ(handler.calls[i].id, expected[i].id) << "call " << i;
            EXPECT_NEAR(handler.calls[i].value, expected[i].value, 1e-12) << "call " << i;
        }
    }

    fs::path folder;  // the user preset folder, created by the editor when it first needs it
    bool folderFound = true;
    bool folderCreatable = true;
    int parentWindow = 0;
    AgreeingPlugFrame frame;
    EditorPlugView* view = nullptr;
    Editor* editor = nullptr;  // inside the view
    WindowLog log;
    ScriptedWindow* window = nullptr;    // owned by the editor while attached
    ScriptedDesktop* desktop = nullptr;  // the same
};

}  // namespace tarrabel::test
