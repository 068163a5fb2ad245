// A plug-in module loaded the way a DAW loads it: the platform's binary inside the
// bundle, its entry function (ModuleEntry on Linux, InitDll on Windows), the class
// factory from GetPluginFactory (given the host's context when it is an IPluginFactory3)
// and the class records read from it. Destroying the
// module releases the factory, calls ModuleExit / ExitDll and unloads the binary.
// Host side, any one thread at a time; instances keep their module alive.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pluginterfaces/base/fplatform.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace tarrabel {

class Library;

// One class as the factory describes it (PClassInfo2, or PClassInfo for an old factory).
struct ClassRecord {
    Steinberg::TUID cid{};
    Steinberg::int32 cardinality = 0;
    std::string category;
    std::string name;
    Steinberg::uint32 classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

// The exported functions of a module whose code is linked into this program (a fuzzer or
// stress test that compiles the plug-in in, for its coverage and sanitizers).
struct LinkedEntryPoints {
#if SMTG_OS_WINDOWS
    bool(PLUGIN_API* entry)() = nullptr;  // InitDll
#else
    bool (*entry)(void*) = nullptr;  // ModuleEntry, given no library handle
#endif
    bool(PLUGIN_API* exit)() = nullptr;  // ExitDll / ModuleExit
    GetFactoryProc getFactory = nullptr;
};

class Module {
public:
    // `path` is the bundle (".../Tarrabel.vst3", a folder holding Contents/<arch>/...)
    // or the binary itself. Null, with an English message in `error`, on any failure.
    static std::shared_ptr<Module> load(const std::filesystem::path& path, std::string& error);

    // The same for a module linked into this program: entry, factory and class records as
    // load() takes them from a binary; destroying it calls the exit function.
    static std::shared_ptr<Module> linked(const LinkedEntryPoints& entryPoints, std::string& error);

    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The binary that was loaded.
    const std::filesystem::path& binaryPath() const { return binary; }
    // The factory, holding the one reference that GetPluginFactory handed out at load.
    Steinberg::IPluginFactory* factory() const { return pluginFactory.get(); }
    // The factory's own description, as getFactoryInfo gave it at load.
    const Steinberg::PFactoryInfo& factoryInfo() const { return info; }
    // The class records in the factory's order.
    const std::vector<ClassRecord>& classes() const { return records; }
    // The first class of `category` ("Audio Module Class", "Component Controller Class"),
    // or null.
    const ClassRecord* findClass(std::string_view category) const;
    // The class with id `cid`, or null. (A reference to the 16 bytes, so that a category
    // literal never picks this overload.)
    const ClassRecord* findClass(const Steinberg::TUID& cid) const;

    // An instance of class `cid` asked for interface T; null when the factory refuses.
    template <typename T>
    Steinberg::IPtr<T> createInstance(const Steinberg::TUID cid) const {
        void* object = nullptr;
        if (pluginFactory->createInstance(cid, T::iid.toTUID(), &object) != Steinberg::kResultOk ||
            object == nullptr)
            return nullptr;
        return Steinberg::owned(static_cast<T*>(object));
    }

    // An exported function of the binary by name, or null: lets tests call the entry
    // points (GetPluginFactory, InitDll, ...) themselves.
    void* symbol(const char* name) const;

private:
    Module() = default;
    // From the entry call on, for both kinds: enters, takes the factory and its records.
    bool start(const LinkedEntryPoints& entryPoints, void* handle, std::string& error);

    std::filesystem::path binary;
    std::unique_ptr<Library> library;
    bool entered = false;  // the entry function succeeded; the exit function is owed
    LinkedEntryPoints functions;
    Steinberg::IPtr<Steinberg::FUnknown> hostContext;  // handed to an IPluginFactory3
    Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
    Steinberg::PFactoryInfo info;
    std::vector<ClassRecord> records;
};

// The binary inside a bundle for this platform: Contents/x86_64-linux/<name>.so or
// Contents/x86_64-win/<name>.vst3, <name> being the bundle's name without ".vst3".
std::filesystem::path bundleBinary(const std::filesystem::path& bundle);

}  // namespace tarrabel
