// One LV2 editor instance: the plug-in's own editor, unchanged, embedded in the LV2 host's
// window. It runs on the same edit controller as in a VST 3 host; what a VST 3 host would
// carry to the processor (edits, gestures, the audition trigger) goes to the plug-in's ports
// instead, and the ports' values come back into the controller, which the editor polls.
// Everything here runs on the host's user-interface thread.
#pragma once

#include <cstdint>

#include "Lv2Ui/IdleRunLoop.h"
#include "Vst3/Controller.h"
#include "lv2/ui/ui.h"
#include "lv2/urid/urid.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tarrabel::lv2 {

class UiInstance {
public:
    // The editor of `editors` (the module's, which knows the editor) in the host's parent
    // window; `widget` receives the editor's own window. Null without the host's parent
    // window or URID map, or when the editor cannot open (no X display).
    static UiInstance* create(const EditorFactory& editors, LV2UI_Write_Function write,
                              LV2UI_Controller host, LV2UI_Widget* widget,
                              const LV2_Feature* const* features);
    ~UiInstance();
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    // A control port's value from the host (format 0: one float), or the plug-in's
    // notification (an atom: the controller state it holds).
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The host's idle call: serves the editor's window events and timers, and tells the
    // plug-in of a new page; 0 while open.
    int idle();

private:
    UiInstance() = default;

    // What the controller would hand a VST 3 host: edits and gestures, here to the ports.
    class EditSink : public Steinberg::Vst::IComponentHandler,
                     public Steinberg::Vst::IComponentHandler2 {
    public:
        explicit EditSink(UiInstance& owner) : owner(owner) {}
        // A dirty controller has a new remembered preset (or a new sound): the plug-in keeps
        // the controller state for the host to save.
        Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
        Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
        Steinberg::tresult PLUGIN_API startGroupEdit() override;
        Steinberg::tresult PLUGIN_API finishGroupEdit() override;
        Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                                  Steinberg::Vst::ParamValue value) override;
        Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
        Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    private:
        UiInstance& owner;
    };

    // The view's frame: resizing through the host's ui:resize, and the run loop.
    class ViewFrame : public Steinberg::IPlugFrame {
    public:
        explicit ViewFrame(UiInstance& owner) : owner(owner) {}
        Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                                 Steinberg::ViewRect* newSize) override;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
        Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    private:
        UiInstance& owner;
    };

    // The port of parameter `param`, or -1 for one that has none (bend, audition, stop).
    static int portOf(unsigned param);
    void writePort(int port, float value);
    void sendAudition();
    void sendObject(LV2_URID type, const void* chunk, uint32_t chunkSize);
    void sendControllerState();
    void takeNotification(const void* atom, uint32_t size);
    // The editor's page to the plug-in, which keeps it for the next editor of the instance.
    void sendFinePage(int page);

    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller host = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    LV2_URID eventTransfer = 0;
    LV2_URID atomObject = 0;
    LV2_URID audition = 0;
    LV2_URID atomChunk = 0;
    LV2_URID controllerStateKey = 0;
    LV2_URID stateRequest = 0;
    LV2_URID finePageKey = 0;
    LV2_URID atomInt = 0;
    int sentPage = 0;  // the page the plug-in holds, as far as this editor knows

    EditSink edits{*this};
    ViewFrame frame{*this};
    IdleRunLoop runLoop;
    Steinberg::IPtr<Controller> controller;
    Steinberg::IPtr<Steinberg::IPlugView> view;
};

}  // namespace tarrabel::lv2
