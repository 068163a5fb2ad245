// Test doubles for the editor: a scripted native window that records what the editor asks
// of it, a host frame that records resize requests, and a fixture holding an initialized
// controller with one editor on the scripted platform. Everything on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ControllerFixture.h"
#include "Editor/Editor.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel::test {

// What the editor did with its windows, over all windows of one fixture.
struct WindowLog {
    bool refuseOpen = false;  // the platform cannot make a window
    int opened = 0;
    int destroyed = 0;
    int invalidations = 0;
    int captures = 0;
    int releases = 0;
    std::vector<std::pair<int, int>> openSizes;
    std::vector<std::pair<int, int>> resizes;
    void* parent = nullptr;
    int alive() const { return opened - destroyed; }
};

class ScriptedWindow : public EditorWindow {
public:
    explicit ScriptedWindow(WindowLog& log) : log(log) { ++log.opened; }
    ~ScriptedWindow() override { ++log.destroyed; }

    void invalidate() override { ++log.invalidations; }
    void resize(int width, int height) override { log.resizes.emplace_back(width, height); }
    void captureMouse() override { ++log.captures; }
    void releaseMouse() override { ++log.releases; }
    void trackMouseLeave() override {}
    void showMenu(const Menu&, int, int, MenuDone) override {}
    void showFileDialog(const FileDialogRequest&, FileDialogDone) override {}
    void showMessage(const std::string&) override {}
    bool openFolder(const std::filesystem::path&) override { return false; }

private:
    WindowLog& log;
};

inline constexpr const char* scriptedType = "ScriptedWindow";

inline EditorPlatform scriptedPlatform(WindowLog& log) {
    EditorPlatform platform;
    platform.type = scriptedType;
    platform.open = [&log](Editor&, void* parent, Steinberg::IPlugFrame*, int width,
                           int height) -> std::unique_ptr<EditorWindow> {
        if (log.refuseOpen) return nullptr;
        log.parent = parent;
        log.openSizes.emplace_back(width, height);
        return std::make_unique<ScriptedWindow>(log);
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
        editor = new Editor(controller, scriptedPlatform(log));
    }
    void TearDown() override {
        if (editor) editor->release();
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
        editor->getSize(&rect);
        return rect;
    }

    WindowLog log;
    Editor* editor = nullptr;
    int parentWindow = 0;  // stands in for the host's native parent
};

}  // namespace tarrabel::test
