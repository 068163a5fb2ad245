// The editor behind clap.gui: the module's embedded editor over the instance's editor model,
// in the host's window (X11 on Linux, Win32 on Windows; never floating). The size handshake
// (set_scale, get_size, can_resize, adjust_size, set_size) goes to the editor in whatever
// order the host makes it; show and hide open and close the editor's window in the parent
// set_parent gave. On Linux the editor's timer runs on the host's timer-support and its X
// connection on the host's posix-fd-support where the host offers it (else the timer drains
// it). Main thread, as every gui call.
#pragma once

#include <memory>

#include "Clap/ClapPlugin.h"
#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel::clap {

// The gui of `plugin` with editors made by `editors`; null where this platform has none.
std::unique_ptr<Gui> makeGui(Plugin& plugin, const EditorFactory& editors);

}  // namespace tarrabel::clap
