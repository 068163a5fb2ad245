/*
 * Describes the plug-in to the host and creates instances of it. pluginFactory keeps the gui maker
 * in a file-wide variable that createPlugin passes to each new instance, so it has to run before
 * an instance is made for that instance to get a gui.
 */
#include "Clap/ClapFactory.h"

#include <cstring>

#include "ProjectVersion.h"
#include "clap/plugin-features.h"

namespace tarrabel::clap {
namespace {

// The descriptor carries no count for this list, so the closing nullptr is what ends it.
const char* const features[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_DRUM,
                                CLAP_PLUGIN_FEATURE_SYNTHESIZER, CLAP_PLUGIN_FEATURE_STEREO,
                                nullptr};

GuiFactory factoryGui = nullptr;

uint32_t pluginCount(const clap_plugin_factory_t* /*factory*/) { return 1; }

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t* /*factory*/,
                                                 uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin_t* createPlugin(const clap_plugin_factory_t* /*factory*/, const clap_host_t* host,
                                  const char* id) {
    if (id == nullptr || std::strcmp(id, pluginId) != 0) return nullptr;
    // Checked before an instance exists, so a host of an incompatible CLAP version gets null and
    // no Plugin ever holds its pointer.
    if (host == nullptr || !clap_version_is_compatible(host->clap_version)) return nullptr;
    return Plugin::create(host, factoryGui);
}

constexpr clap_plugin_factory_t factory{pluginCount, pluginDescriptor, createPlugin};

}  // namespace

const clap_plugin_descriptor_t descriptor{
    CLAP_VERSION_INIT,
    pluginId,
    "Tarrabel",
    "Hollowfen",
    "",
    "",
    "",
    versionString,
    "Two-layer kick-drum synthesizer",
    const_cast<const char**>(features),
};

const clap_plugin_factory_t* pluginFactory(GuiFactory gui) {
    factoryGui = gui;
    return &factory;
}

}  // namespace tarrabel::clap
