/*
 * Hands the plug-in's entry points, linked into this program, to Module::linked and keeps the one
 * resulting module for all callers. Also reads the process's memory and descriptor counts from
 * Linux's /proc.
 */
#include "LinkedModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Vst3/Controller.h"

extern "C" bool ModuleEntry(void*);
extern "C" bool ModuleExit();
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace tarrabel::test {

std::shared_ptr<Module> linkedModule() {
    // The static initialiser runs once even with several threads calling; a failed load is kept
    // too, so later calls return the same null pointer.
    static std::shared_ptr<Module> module = [] {
        LinkedEntryPoints entryPoints;
        entryPoints.entry = &ModuleEntry;
        entryPoints.exit = &ModuleExit;
        entryPoints.getFactory = &GetPluginFactory;
        std::string error;
        std::shared_ptr<Module> loaded = Module::linked(entryPoints, error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return module;
}

Controller* controllerOf(Steinberg::Vst::IEditController* controller) {
    return static_cast<Controller*>(controller);
}

std::size_t residentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first two fields are total and resident size in pages: 2560 resident pages of 4096 bytes
    // give 10240 KiB.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    std::error_code code;
    // The count includes the descriptor the iteration itself holds open, which cancels out when
    // two counts are compared.
    for (std::filesystem::directory_iterator it("/proc/self/fd", code), end; !code && it != end;
         it.increment(code))
        ++count;
    return count;
}

}  // namespace tarrabel::test
