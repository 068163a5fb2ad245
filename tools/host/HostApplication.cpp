#include "HostApplication.h"

#include "pluginterfaces/base/ustring.h"

namespace tarrabel {

using namespace Steinberg;

tresult PLUGIN_API HostApplication::getName(Vst::String128 name) {
    if (name == nullptr) return kInvalidArgument;
    UString(name, 128).fromAscii("Tarrabel Host");
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID /*cid*/, TUID /*iid*/, void** obj) {
    if (obj != nullptr) *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IHostApplication)
    QUERY_INTERFACE(iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API HostApplication::addRef() { return ++references; }

uint32 PLUGIN_API HostApplication::release() {
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
}

}  // namespace tarrabel
