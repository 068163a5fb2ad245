// The editor's view factory: what the module hands the controller so that the controller can
// open this editor without naming it. User-interface thread.
#pragma once

#include "pluginterfaces/base/ftypes.h"
#include "pluginterfaces/gui/iplugview.h"

namespace tarrabel {

class Controller;

// "editor": a new Editor (one reference) for `controller`; null for any other name, and where
// this platform has no native window (the host then shows its own parameter view).
Steinberg::IPlugView* createEditorView(Controller& controller, Steinberg::FIDString name);

}  // namespace tarrabel
