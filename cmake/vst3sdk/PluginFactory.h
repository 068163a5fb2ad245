// The class factory of the VST 3 SDK's public part, which the installed SDK lacks: an
// IPluginFactory3 holding the module's factory description and its registered classes,
// creating instances on request. gPluginFactory is the module's one factory while a
// host holds it. Registration runs once in GetPluginFactory; hosts may then query and
// create from any thread.
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg {

// Makes one new instance with one reference; the context is the one registered.
using FactoryCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3 {
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // False (nothing registered) for a null record or creation function.
    bool registerClass(const PClassInfo2* info, FactoryCreateFunction createFunc,
                       void* context = nullptr);

    // --- FUnknown ---
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;

    // --- IPluginFactory ---
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    // Creates the class `cid` and asks the new object for `iid`; kNoInterface (and a
    // null *obj) for an unknown class or an interface the object lacks.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

    // --- IPluginFactory2 / 3 ---
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

protected:
    struct ClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        FactoryCreateFunction createFunc;
        void* context;
    };
    const ClassEntry* entry(int32 index) const;

    std::atomic<uint32> references{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;  // counted reference
};

// The module's factory while it exists (cleared when its last reference goes).
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
