/*
 * Translates the host's view calls into calls on an embedded editor, and the editor's requests
 * into calls on the host's frame. Attaching hands the editor this view as its EditorFrame, through
 * which it can ask for the host's run loop; that loop is made on first request and dropped on
 * removal, a failed attach or destruction. For size, requestSize only asks the frame, onSize
 * passes the host's rectangle to the editor, and getSize reports what the editor holds.
 */
#include "Vst3/EditorPlugView.h"

#include <cstring>
#include <utility>

#include "Vst3/EditorCounters.h"
#if !defined(_WIN32)
#include "Vst3/HostRunLoop.h"
#endif

namespace tarrabel {

using namespace Steinberg;

namespace {

// The module's counters: one object for every view, not reference counted, reading the
// editor's own counts.
class Counters final : public IEditorCounters {
public:
    EditorCounts (*source)() = nullptr;

    int32 PLUGIN_API liveWindows() override { return read().windows; }
    int32 PLUGIN_API liveTimers() override { return read().timers; }
    int32 PLUGIN_API liveGraphicsSessions() override { return read().graphicsSessions; }
    int32 PLUGIN_API framesPainted() override { return read().framesPainted; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (FUnknownPrivate::iidEqual(iid, IEditorCounters::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<IEditorCounters*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are constant because the object is static: release must never delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    EditorCounts read() const { return source != nullptr ? source() : EditorCounts{}; }
};

Counters counters;

}  // namespace

// The counter source is shared by all views, so a null `counts` leaves the one set earlier in
// place.
EditorPlugView::EditorPlugView(Vst::EditController* controller,
                               std::unique_ptr<EmbeddedEditor> editor, EditorCounts (*counts)())
    : EditorView(controller, nullptr), embedded(std::move(editor)) {
    // Reading the editor's size would count as the host agreeing it: getSize reads it.
    if (counts != nullptr) counters.source = counts;
}

EditorPlugView::~EditorPlugView() {
    embedded.reset();  // its window first, while the run loop it uses is still here
    hostLoop.reset();
}

// The counters are a separate object that answers only for itself and FUnknown, so a caller cannot
// get back to the view from it.
tresult PLUGIN_API EditorPlugView::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, IPlugView::iid, IPlugView)
    if (obj != nullptr && FUnknownPrivate::iidEqual(iid, IEditorCounters::iid)) {
        *obj = static_cast<IEditorCounters*>(&counters);
        return kResultOk;
    }
    return CPluginView::queryInterface(iid, obj);
}

tresult PLUGIN_API EditorPlugView::isPlatformTypeSupported(FIDString type) {
    const char* own = embedded->platformType();
    if (type == nullptr || own == nullptr) return kResultFalse;
    return std::strcmp(type, own) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorPlugView::attached(void* parent, FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || embedded->attached())
        return kResultFalse;
    // The editor may have called runLoop before failing, so the loop is dropped and a later
    // attempt asks the frame again.
    if (!embedded->attach(parent, *this)) {
        hostLoop.reset();
        return kResultFalse;
    }
    return CPluginView::attached(parent, type);
}

tresult PLUGIN_API EditorPlugView::removed() {
    // The editor lets go of its window before the loop it may have registered with is destroyed.
    embedded->detach();
    hostLoop.reset();
    return CPluginView::removed();
}

tresult PLUGIN_API EditorPlugView::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    // The position is kept here only; the editor gets the extent. A rectangle of 10, 20, 810, 620
    // gives it 800 by 600, and getSize returns the same rectangle until the editor's size differs,
    // then one at 0, 0.
    rect = *newSize;
    embedded->setSize({rect.getWidth(), rect.getHeight()});
    return kResultOk;
}

tresult PLUGIN_API EditorPlugView::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    const EditorSize agreed = embedded->size();
    // The host's own rectangle stands while its size does (onSize may place it anywhere).
    if (agreed.width != rect.getWidth() || agreed.height != rect.getHeight())
        rect = ViewRect(0, 0, agreed.width, agreed.height);
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API EditorPlugView::setContentScaleFactor(ScaleFactor factor) {
    return embedded->setContentScale(factor) ? kResultOk : kInvalidArgument;
}

void EditorPlugView::requestSize(int width, int height) {
    // Without a frame the request is dropped; `rect` stays unchanged either way.
    if (plugFrame == nullptr) return;
    ViewRect wanted(0, 0, width, height);
    plugFrame->resizeView(this, &wanted);
}

EditorRunLoop* EditorPlugView::runLoop() {
#if defined(_WIN32)
    return nullptr;  // the window's own message loop serves it
#else
    if (!hostLoop && plugFrame != nullptr) {
        Linux::IRunLoop* loop = nullptr;
        if (plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) ==
                kResultOk &&
            loop != nullptr) {
            // Adopts the reference queryInterface returned, so it is released at the end of this
            // block.
            IPtr<Linux::IRunLoop> counted = owned(loop);
            hostLoop = std::make_unique<HostRunLoop>(*counted);
        }
    }
    // Null when there is no frame or it offers no run loop; the next call then tries again.
    return hostLoop.get();
#endif
}

}  // namespace tarrabel
