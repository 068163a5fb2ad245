// The CLAP module's one export, clap_entry: its factory makes the plug-in with the editor
// joined in. init and deinit have nothing to set up; every call may come from any thread.
#include <cstring>

#include "Clap/ClapFactory.h"
#include "Clap/ClapGui.h"
#include "Editor/EditorFactory.h"
#include "clap/entry.h"

namespace {

bool init(const char* /*pluginPath*/) { return true; }

std::unique_ptr<tarrabel::clap::Gui> makeEditorGui(tarrabel::clap::Plugin& plugin) {
    return tarrabel::clap::makeGui(plugin, tarrabel::editorFactory());
}

void deinit() {}

const void* getFactory(const char* id) {
    if (id == nullptr || std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
    return tarrabel::clap::pluginFactory(makeEditorGui);
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{CLAP_VERSION_INIT, init, deinit,
                                                            getFactory};
