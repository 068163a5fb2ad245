// The editor over a model without any plug-in format (FakeModel), embedded through its own
// window seams: what it asks of the model for each kind of input, the page the model
// remembers, and the size handshake with a host's frame that is no VST 3 frame.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Core/FactoryPresets.h"
#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/PresetMenu.h"
#include "FakeModel.h"
#include "ScriptedDesktop.h"
#include "ScriptedWindow.h"

namespace tarrabel::test {
namespace {

// A host's side that records resize requests and answers them, or not.
class RecordingFrame final : public EditorFrame {
public:
    // Returned by canRequestSize(); false plays a host that cannot be asked for a size.
    bool connected = true;
    // When false, a request is still recorded but the editor's size is never set in return.
    bool answers = true;
    // Not owned, and set by the test once the editor exists. While it is null, requests are
    // recorded and go unanswered.
    EmbeddedEditor* editor = nullptr;
    std::vector<EditorSize> requests;

    bool canRequestSize() const override { return connected; }
    void requestSize(int width, int height) override {
        requests.push_back({width, height});
        // The answer comes from inside the request, so setSize() re-enters the editor while its
        // own call to requestSize() is still running.
        if (answers && editor != nullptr) editor->setSize({width, height});
    }
    EditorRunLoop* runLoop() override { return nullptr; }
};

// The editor works on `model` by reference and its open seam captures the fixture, so `editor` is
// declared after the model, the log and the frame and is destroyed before them.
class ModelDrivenEditor : public ::testing::Test {
protected:
    void SetUp() override {
        EditorPlatform platform;
        platform.type = "Scripted";
        platform.open = [this](Editor&, void*, EditorRunLoop*, int width, int height) {
            log.openSizes.emplace_back(width, height);
            auto shownDesktop = std::make_unique<ScriptedDesktop>();
            // The raw pointer is taken before ownership moves into NativeParts, so tests can
            // script the desktop. It is null until a window has been opened.
            desktop = shownDesktop.get();
            return NativeParts{std::make_unique<ScriptedWindow>(log), std::move(shownDesktop)};
        };
        editor = std::make_unique<Editor>(model, std::move(platform));
        frame.editor = editor.get();
    }
    void attach() { ASSERT_TRUE(editor->attach(&parentWindow, frame)); }
    // Press and release at one point, with no move between them.
    void click(int x, int y) {
        editor->onMouseDown(x, y);
        editor->onMouseUp();
    }

    FakeModel model;
    WindowLog log;
    RecordingFrame frame;
    ScriptedDesktop* desktop = nullptr;
    std::unique_ptr<Editor> editor;
    int parentWindow = 0;
};

TEST_F(ModelDrivenEditor, InputBecomesTheModelsGesturesAndRequests) {
    attach();
    const Control& knob = controlTable()[3];
    const unsigned param = knob.param;
    editor->onMouseDown(static_cast<int>(knob.x), static_cast<int>(knob.y));
    // Up is a smaller y, and 25 pixels at 0.004 each raise the normalized value by 0.1.
    editor->onMouseMove(static_cast<int>(knob.x), static_cast<int>(knob.y) - 25, false);
    editor->onMouseUp();
    // Asserted, not expected, because the lines below index all three calls.
    ASSERT_EQ(model.calls.size(), 3u);
    EXPECT_EQ(model.calls[0], (ModelCall{ModelCall::begin, param}));
    EXPECT_EQ(model.calls[1].kind, ModelCall::perform);
    EXPECT_NEAR(model.calls[1].value, defaultSound()[param] + 25 * 0.004, 1e-9);
    EXPECT_EQ(model.calls[2], (ModelCall{ModelCall::end, param}));

    // TRIGGER is one audition request, whatever a format makes of it.
    model.calls.clear();
    // Inside the TRIGGER box, which spans x 22 to 139 and y 744 to 768.
    click(60, 756);
    EXPECT_EQ(model.calls, (std::vector<ModelCall>{{ModelCall::audition}}));

    // A factory preset from the preset menu: one group of gestures, then the session change.
    model.calls.clear();
    // Stands in for the user's pick. The offset counts from zero while the title counts from one,
    // so 6 gives "07".
    desktop->chooseMenu = [](const Menu&) { return factoryCommandBase + 6; };
    editor->presetMenu();
    ASSERT_FALSE(model.calls.empty());
    EXPECT_EQ(model.calls.front(), (ModelCall{ModelCall::startGroup}));
    EXPECT_EQ(model.calls.back(), (ModelCall{ModelCall::changed}));
    EXPECT_EQ(presetTitle(model), "07  Industrial Press");

    // Closing the window during a drag ends its gesture once.
    model.calls.clear();
    // No mouse-up follows: detach() itself has to close the gesture. Comparing the whole list also
    // catches a second `end`.
    editor->onMouseDown(static_cast<int>(knob.x), static_cast<int>(knob.y));
    editor->detach();
    EXPECT_EQ(model.calls,
              (std::vector<ModelCall>{{ModelCall::begin, param}, {ModelCall::end, param}}));
    EXPECT_FALSE(editor->attached());
}

TEST_F(ModelDrivenEditor, OpensOnTheModelsPageAndFollowsAPageTheModelBrings) {
    // The fixture's editor was made in SetUp() and still has page 0; `another` is made after this
    // call and starts on page 2.
    model.presets.showFinePage(2);
    Editor another(model, {});
    EXPECT_EQ(another.page(), 2);

    attach();
    EXPECT_EQ(editor->page(), 0) << "made before the model had a page";
    // Attaching alone does not take over the model's page; the next poll does.
    editor->poll();
    EXPECT_EQ(editor->page(), 2);
    click(520, 547);  // the second tab
    EXPECT_EQ(editor->page(), 1);
    EXPECT_EQ(model.finePage(), 1);
    // A page change travels the other way too: the click reaches the model as a call with the new
    // page, 1, as its value.
    EXPECT_EQ(model.calls.back(), (ModelCall{ModelCall::page, 0, 1}));
}

// Before anyone has read the size, a new scale simply changes it. Once it has been read, the
// editor must ask the frame, and the scale holds only if the host answers with setSize().
TEST_F(ModelDrivenEditor, ContentScaleIsAskedOfTheFrameOnceTheHostHasASize) {
    struct Case {
        const char* what;
        bool readFirst;  // the host read the size before the scale came
        bool connected;
        bool answers;
        std::vector<EditorSize> requests;
        EditorSize size;
        double scale;
    };
    // At scale 1.5 the 1040 x 780 canvas becomes 1560 x 1170. In the last two rows no answer
    // arrives, so size and scale both stay at their old values.
    const Case cases[] = {
        {"before any size", false, true, true, {}, {1560, 1170}, 1.5},
        {"after the host read it", true, true, true, {{1560, 1170}}, {1560, 1170}, 1.5},
        {"a host that never answers", true, true, false, {{1560, 1170}}, {1040, 780}, 1.0},
        {"no way to the host yet", true, false, true, {}, {1040, 780}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeModel fresh;
        WindowLog caseLog;
        EditorPlatform platform;
        platform.type = "Scripted";
        platform.open = [&caseLog](Editor&, void*, EditorRunLoop*, int, int) {
            return NativeParts{std::make_unique<ScriptedWindow>(caseLog),
                               std::make_unique<ScriptedDesktop>()};
        };
        Editor scaled(fresh, std::move(platform));
        RecordingFrame host;
        host.editor = &scaled;
        host.connected = c.connected;
        host.answers = c.answers;
        // Called for its effect on the handshake: the read itself is what makes the size known to
        // the host, so the result is dropped.
        if (c.readFirst) scaled.size();
        // Accepted in every row, even where the scale ends at 1.0: true does not mean the new size
        // is in force. The frame is only handed over by attach(), so a request can reach it no
        // earlier than that.
        ASSERT_TRUE(scaled.setContentScale(1.5));
        ASSERT_TRUE(scaled.attach(&parentWindow, host));
        ASSERT_EQ(host.requests.size(), c.requests.size());
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            EXPECT_EQ(host.requests[i].width, c.requests[i].width);
            EXPECT_EQ(host.requests[i].height, c.requests[i].height);
        }
        EXPECT_EQ(scaled.size().width, c.size.width);
        EXPECT_EQ(scaled.size().height, c.size.height);
        EXPECT_DOUBLE_EQ(scaled.contentScale(), c.scale);
        // `host` is declared after `scaled` and so destroyed first; detaching here ends the
        // editor's use of the frame while it still exists.
        scaled.detach();
    }
    // Zero, a negative number and infinity are refused.
    for (const double bad : {0.0, -1.0, 1.0 / 0.0})
        EXPECT_FALSE(editor->setContentScale(bad)) << bad;
}

}  // namespace
}  // namespace tarrabel::test
