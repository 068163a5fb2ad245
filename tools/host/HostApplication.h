// The host context handed to every plug-in object's initialize: answers
// IHostApplication with the host's name and makes no objects of its own.
// Any thread; it holds no state besides its reference count.
#pragma once

#include <atomic>

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace tarrabel {

class HostApplication : public Steinberg::Vst::IHostApplication {
public:
    HostApplication() = default;
    virtual ~HostApplication() = default;

    // "Tarrabel Host".
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // Refuses every class: this host offers no messages or attribute lists.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    std::atomic<Steinberg::uint32> references{1};
};

}  // namespace tarrabel
