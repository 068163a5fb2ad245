// The editor's factory: what the module hands each format's UI side (the VST 3 controller,
// the LV2 UI), so that a format opens this editor without naming it. User-interface thread.
#pragma once

#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

// Makes a new Editor over a model; none where this platform has no native window (the
// host then shows its own parameter view). Counts the module's live editor resources.
const EditorFactory& editorFactory();

}  // namespace tarrabel
