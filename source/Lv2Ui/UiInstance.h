// One LV2 editor instance: the plug-in's own editor embedded in the LV2 host's window, over
// this editor model. Edits and gestures go to the plug-in's control ports (with the host's
// touch feature), the audition and the preset session's bytes to its event input as atom
// objects; the ports' values and the plug-in's notifications come back through port events.
// The plug-in instance keeps the controller state and the fine-control page for the next
// editor (Lv2Ports.h). The host's idle calls serve the editor's run loop.
// Everything here runs on the host's user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Core/Parameters.h"
#include "EditorModel/EditorModel.h"
#include "EditorModel/EmbeddedEditor.h"
#include "EditorModel/PresetSession.h"
#include "Lv2Ui/IdleRunLoop.h"
#include "Vst3/HostRunLoop.h"
#include "lv2/ui/ui.h"
#include "lv2/urid/urid.h"

namespace tarrabel::lv2 {

class UiInstance final : public EditorModel, private EditorFrame {
public:
    // An editor of `editors` (the module's, which knows the editor) in the host's parent
    // window; `widget` receives the editor's own window. Null without the host's parent
    // window or URID map, or when the editor cannot open (no X display).
    static UiInstance* create(const EditorFactory& editors, LV2UI_Write_Function write,
                              LV2UI_Controller host, LV2UI_Widget* widget,
                              const LV2_Feature* const* features);
    ~UiInstance();
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    // A control port's value from the host (format 0: one float), or the plug-in's
    // notification (an atom: the controller state it holds and the page).
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The host's idle call: serves the editor's window events and timers; 0 while open.
    int idle();

    // --- EditorModel ---
    double value(unsigned param) const override { return values.at(param); }
    void beginEdit(unsigned param) override;
    void performEdit(unsigned param, double value) override;
    void endEdit(unsigned param) override;
    // LV2 has no group of edits: each value reaches its port on its own.
    void startGroupEdit() override {}
    void finishGroupEdit() override {}
    PresetSession& session() override { return presets; }
    const PresetSession& session() const override { return presets; }
    // The plug-in keeps the controller state for the host to save.
    void sessionChanged() override { sendControllerState(); }
    int finePage() const override { return presets.finePage(); }
    void showFinePage(int page) override;
    void audition() override;

private:
    UiInstance() = default;

    // --- EditorFrame: resizing through the host's ui:resize, and the run loop ---
    bool canRequestSize() const override { return true; }
    void requestSize(int width, int height) override;
    EditorRunLoop* runLoop() override { return &hostLoop; }

    // The port of parameter `param`, or -1 for one that has none (bend, audition, stop).
    static int portOf(unsigned param);
    void writePort(int port, float value);
    void touchPort(unsigned param, bool grabbed);
    void sendObject(LV2_URID type, const void* chunk, uint32_t chunkSize);
    void sendControllerState();
    void sendFinePage(int page);
    void takeNotification(const void* atom, uint32_t size);

    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller host = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    LV2_URID eventTransfer = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomChunk = 0;
    LV2_URID atomInt = 0;
    LV2_URID auditionType = 0;
    LV2_URID controllerStateKey = 0;
    LV2_URID stateRequest = 0;
    LV2_URID finePageKey = 0;

    std::array<double, paramCount> values = defaultSound();  // normalized, as the ports hold them
    std::array<int, paramCount> openGestures{};              // nested beginEdit calls
    PresetSession presets;
    IdleRunLoop idleLoop;
    HostRunLoop hostLoop{idleLoop};          // the idle loop as the editor's run loop
    std::unique_ptr<EmbeddedEditor> editor;  // last: goes before the loops it uses
};

}  // namespace tarrabel::lv2
