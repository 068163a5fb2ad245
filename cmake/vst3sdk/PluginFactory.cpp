/*
 * Keeps a table of registered classes and lets a host count, describe and instantiate them.
 * Registration order sets the indices that the info calls take, while creation searches the table
 * by class id and calls the entry's stored function. The factory is reference counted: the last
 * release deletes it, which also gives up its hold on the host context.
 */
#include "vst3sdk/PluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
    // Another factory may have taken the global since, so it is cleared only when it still points
    // here.
    if (gPluginFactory == this) gPluginFactory = nullptr;
    if (hostContext != nullptr) hostContext->release();
}

bool CPluginFactory::registerClass(const PClassInfo2* info, FactoryCreateFunction createFunc,
                                   void* context) {
    if (info == nullptr || createFunc == nullptr) return false;
    // The wide-character record starts empty and is converted from the 8-bit one once, here. Ids
    // are not compared with earlier entries; for a duplicate, createInstance uses the first.
    ClassEntry added{*info, PClassInfoW(), createFunc, context};
    added.info16.fromAscii(*info);
    classes.push_back(added);
    return true;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
    // Each macro returns from the method on a match, with a reference added, so the null result
    // below is reached only for an unsupported id.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return ++references; }

uint32 PLUGIN_API CPluginFactory::release() {
    // The count is copied to a local because no member may be read after the delete.
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

const CPluginFactory::ClassEntry* CPluginFactory::entry(int32 index) const {
    // With two classes, 0 and 1 pass, while -1 and 2 give null, which the info calls turn into
    // kInvalidArgument.
    if (index < 0 || index >= static_cast<int32>(classes.size())) return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* c = entry(index);
    if (c == nullptr || info == nullptr) return kInvalidArgument;
    *info = PClassInfo(c->info8.cid, c->info8.cardinality, c->info8.category, c->info8.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* c = entry(index);
    if (c == nullptr || info == nullptr) return kInvalidArgument;
    *info = c->info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* c = entry(index);
    if (c == nullptr || info == nullptr) return kInvalidArgument;
    *info = c->info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    for (const ClassEntry& c : classes) {
        // Class ids are 16 raw bytes that may include zeros, so a string comparison could stop
        // early.
        if (std::memcmp(c.info8.cid, cid, sizeof(TUID)) != 0) continue;
        // A constructor's exception must not unwind into the host.
        FUnknown* instance = nullptr;
        try {
            instance = c.createFunc(c.context);
        } catch (...) {
            return kOutOfMemory;
        }
        if (instance == nullptr) return kOutOfMemory;
        // The query takes the caller's reference; the creation reference goes either way.
        const tresult result = instance->queryInterface(iid, obj);
        // From a creation count of 1, a successful query makes 2 and this leaves the caller's 1;
        // after a failed query it destroys the object.
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
    // Retaining the new context before releasing the old keeps it alive when both are the same
    // object. Null just drops the old one.
    if (context != nullptr) context->addRef();
    if (hostContext != nullptr) hostContext->release();
    hostContext = context;
    return kResultOk;
}

}  // namespace Steinberg
