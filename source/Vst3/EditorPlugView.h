// The VST 3 view (IPlugView with content-scale support) over an embedded editor: the SDK's
// calls translated into the editor's format-free window life (EmbeddedEditor), the host's
// frame offered to it as an EditorFrame (resize requests, and on Linux the host's run loop),
// and the module's editor counters (IEditorCounters) for the project's tools and tests.
// The controller makes it from the module's EditorFactory. User-interface thread.
#pragma once

#include <memory>

#include "EditorModel/EmbeddedEditor.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace tarrabel {

class EditorPlugView final : public Steinberg::Vst::EditorView,
                             public Steinberg::IPlugViewContentScaleSupport,
                             private EditorFrame {
public:
    using tresult = Steinberg::tresult;

    // `controller` is counted by the EditorView base for the view's life.
    EditorPlugView(Steinberg::Vst::EditController* controller,
                   std::unique_ptr<EmbeddedEditor> editor, EditorCounts (*counts)());
    ~EditorPlugView() override;
    EditorPlugView(const EditorPlugView&) = delete;
    EditorPlugView& operator=(const EditorPlugView&) = delete;

    OBJ_METHODS(EditorPlugView, CPluginView)
    REFCOUNT_METHODS(CPluginView)
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    // --- IPlugView ---
    tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    // The size the host last agreed: the one it last read here or gave with onSize.
    tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // --- IPlugViewContentScaleSupport ---
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // The editor inside (for tests and the project's tools).
    EmbeddedEditor& editor() const { return *embedded; }

private:
    // --- EditorFrame, for the editor while attached ---
    bool canRequestSize() const override { return plugFrame != nullptr; }
    void requestSize(int width, int height) override;
    EditorRunLoop* runLoop() override;

    std::unique_ptr<EditorRunLoop>
        hostLoop;  // while attached (Linux); outlives the editor's window
    std::unique_ptr<EmbeddedEditor> embedded;  // goes first
};

}  // namespace tarrabel
