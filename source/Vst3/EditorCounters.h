// A private interface of the editor for the project's own host and tests: how many native
// editor windows, change-poll timers and graphics sessions this module holds alive, and how
// many frames its windows have painted, so that a test can prove an odd host leaks nothing.
// Reached through the view's queryInterface; the object answering is the module's own and
// lives as long as the module, so it may be kept after the view is gone. User-interface thread.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace tarrabel {

class IEditorCounters : public Steinberg::FUnknown {
public:
    // Native editor windows that exist now.
    virtual Steinberg::int32 PLUGIN_API liveWindows() = 0;
    // Change-poll timers running now.
    virtual Steinberg::int32 PLUGIN_API liveTimers() = 0;
    // Graphics sessions (GDI+ on Windows) started and not yet shut down.
    virtual Steinberg::int32 PLUGIN_API liveGraphicsSessions() = 0;
    // Frames painted by every editor window since the module was loaded.
    virtual Steinberg::int32 PLUGIN_API framesPainted() = 0;

    static const Steinberg::FUID iid;
};

// Fixed, like the class ids: the tools built with one version talk to modules of another.
inline const Steinberg::FUID IEditorCounters::iid(0xD70FE3B7, 0x9E1F453D, 0xBE66E16F, 0x63AB4DBC);

}  // namespace tarrabel
