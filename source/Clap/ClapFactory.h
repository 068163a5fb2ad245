// The plug-in's descriptor (its id, which hosts store in their projects, stays fixed for
// every version) and the plug-in factory with that one plug-in. The module's clap_entry
// hands the factory out; any thread.
#pragma once

#include "Clap/ClapPlugin.h"
#include "clap/plugin-factory.h"

namespace tarrabel::clap {

inline constexpr char pluginId[] = "com.hollowfen.tarrabel";

extern const clap_plugin_descriptor_t descriptor;

// The factory of plug-ins whose gui `gui` makes (null: no gui).
const clap_plugin_factory_t* pluginFactory(GuiFactory gui);

}  // namespace tarrabel::clap
