#include "Module.h"

#include <cstring>
#include <system_error>

#include "HostApplication.h"
#include "Library.h"
#include "pluginterfaces/base/fplatform.h"

namespace tarrabel {

using namespace Steinberg;

namespace {

#if SMTG_OS_WINDOWS
constexpr const char* architectureFolder = "x86_64-win";
constexpr const char* binarySuffix = ".vst3";
constexpr const char* entryName = "InitDll";
constexpr const char* exitName = "ExitDll";
using EntryFunction = bool(PLUGIN_API*)();
#else
constexpr const char* architectureFolder = "x86_64-linux";
constexpr const char* binarySuffix = ".so";
constexpr const char* entryName = "ModuleEntry";
constexpr const char* exitName = "ModuleExit";
using EntryFunction = bool (*)(void*);
#endif
using ExitFunction = bool(PLUGIN_API*)();

template <size_t N>
std::string text(const char8 (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

ClassRecord recordOf(const PClassInfo2& info) {
    ClassRecord record;
    std::memcpy(record.cid, info.cid, sizeof(TUID));
    record.cardinality = info.cardinality;
    record.category = text(info.category);
    record.name = text(info.name);
    record.classFlags = info.classFlags;
    record.subCategories = text(info.subCategories);
    record.vendor = text(info.vendor);
    record.version = text(info.version);
    record.sdkVersion = text(info.sdkVersion);
    return record;
}

}  // namespace

std::filesystem::path bundleBinary(const std::filesystem::path& bundle) {
    std::filesystem::path name = bundle.filename();
    if (name.empty()) name = bundle.parent_path().filename();  // a trailing separator
    return bundle / "Contents" / architectureFolder / (name.stem().string() + binarySuffix);
}

std::shared_ptr<Module> Module::load(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::error_code ignored;
    std::shared_ptr<Module> module(new Module());
    module->binary = std::filesystem::is_directory(path, ignored) ? bundleBinary(path) : path;
    if (!std::filesystem::exists(module->binary, ignored)) {
        error = "No plug-in binary at " + module->binary.string();
        return nullptr;
    }
    module->library = Library::open(module->binary, error);
    if (!module->library) return nullptr;

    LinkedEntryPoints found;
    found.entry = reinterpret_cast<EntryFunction>(module->library->symbol(entryName));
    if (found.entry == nullptr) {
        error = module->binary.string() + " exports no " + entryName;
        return nullptr;
    }
    found.exit = reinterpret_cast<ExitFunction>(module->library->symbol(exitName));
    found.getFactory =
        reinterpret_cast<GetFactoryProc>(module->library->symbol("GetPluginFactory"));
    if (found.getFactory == nullptr) {
        error = module->binary.string() + " exports no GetPluginFactory";
        return nullptr;
    }
    if (!module->start(found, module->library->handle(), error)) return nullptr;
    return module;
}

std::shared_ptr<Module> Module::linked(const LinkedEntryPoints& entryPoints, std::string& error) {
    error.clear();
    if (entryPoints.entry == nullptr || entryPoints.getFactory == nullptr) {
        error = "The linked module lacks its entry or factory function";
        return nullptr;
    }
    std::shared_ptr<Module> module(new Module());
    module->binary = "(linked)";
    if (!module->start(entryPoints, nullptr, error)) return nullptr;
    return module;
}

bool Module::start(const LinkedEntryPoints& entryPoints, void* handle, std::string& error) {
    functions = entryPoints;
#if SMTG_OS_WINDOWS
    (void)handle;
    const bool started = functions.entry();
#else
    const bool started = functions.entry(handle);
#endif
    if (!started) {
        error = std::string(entryName) + " of " + binary.string() + " failed";
        return false;
    }
    entered = true;

    IPluginFactory* factory = functions.getFactory();
    if (factory == nullptr) {
        error = "GetPluginFactory of " + binary.string() + " returned no factory";
        return false;
    }
    pluginFactory = owned(factory);
    if (factory->getFactoryInfo(&info) != kResultOk) {
        error = "The factory of " + binary.string() + " gives no description";
        return false;
    }

    if (FUnknownPtr<IPluginFactory3> factory3(factory); factory3) {
        hostContext = owned(static_cast<FUnknown*>(new HostApplication()));
        factory3->setHostContext(hostContext.get());
    }

    // The newest record the factory offers, as hosts read them.
    IPtr<IPluginFactory2> factory2 = FUnknownPtr<IPluginFactory2>(factory);
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo2 info2;
        if (factory2 && factory2->getClassInfo2(i, &info2) == kResultOk) {
            records.push_back(recordOf(info2));
            continue;
        }
        PClassInfo classInfo;
        if (factory->getClassInfo(i, &classInfo) != kResultOk) {
            error =
                "The factory of " + binary.string() + " cannot describe class " + std::to_string(i);
            return false;
        }
        records.push_back(
            recordOf(PClassInfo2(classInfo.cid, classInfo.cardinality, classInfo.category,
                                 classInfo.name, 0, nullptr, nullptr, nullptr, nullptr)));
    }
    return true;
}

Module::~Module() {
    records.clear();
    pluginFactory = nullptr;
    hostContext = nullptr;
    if (entered && functions.exit != nullptr) functions.exit();
    library.reset();
}

const ClassRecord* Module::findClass(std::string_view category) const {
    for (const ClassRecord& record : records)
        if (record.category == category) return &record;
    return nullptr;
}

const ClassRecord* Module::findClass(const TUID& cid) const {
    for (const ClassRecord& record : records)
        if (std::memcmp(record.cid, cid, sizeof(TUID)) == 0) return &record;
    return nullptr;
}

void* Module::symbol(const char* name) const { return library ? library->symbol(name) : nullptr; }

}  // namespace tarrabel
