// The editor as the module makes it for a VST 3 host: an Editor over the controller's model
// inside the VST 3 view, here on a platform the test chooses. Test thread.
#pragma once

#include <memory>
#include <utility>

#include "Editor/Editor.h"
#include "Editor/EditorFactory.h"
#include "Vst3/Controller.h"
#include "Vst3/EditorPlugView.h"

namespace tarrabel::test {

// One reference, the caller's.
inline EditorPlugView* newEditorView(Controller* controller, EditorPlatform platform) {
    return new EditorPlugView(
        controller, std::make_unique<Editor>(controller->editorModel(), std::move(platform)),
        editorFactory().counts);
}

inline Editor& editorIn(EditorPlugView* view) { return static_cast<Editor&>(view->editor()); }

}  // namespace tarrabel::test
