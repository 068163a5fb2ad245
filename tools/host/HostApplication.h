// The host context handed to every plug-in object's initialize: answers
// IHostApplication with the host's name and makes the messages and attribute lists that
// processor and controller send each other (the SDK's own classes), or, as hosts that
// offer none, no objects at all. Any thread; it holds no state besides its reference count.
#pragma once

#include <atomic>

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace tarrabel {

class HostApplication : public Steinberg::Vst::IHostApplication {
public:
    explicit HostApplication(bool offersMessages = true) : messages(offersMessages) {}
    virtual ~HostApplication() = default;

    // "Tarrabel Host".
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // IMessage and IAttributeList when it offers messages; refuses every other class.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    const bool messages;
    std::atomic<Steinberg::uint32> references{1};
};

}  // namespace tarrabel
