// Test doubles for the controller tests: a component handler that records every call as a
// host would receive it, byte streams, and a fixture holding one initialized controller.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vst3/Controller.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace tarrabel::test {

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;
using Steinberg::uint32;

// One call the controller made on the host's component handler.
struct HandlerCall {
    enum Kind { begin, perform, end, startGroup, finishGroup, dirty, restart, openEditor } kind;
    uint32 id = 0;     // begin/perform/end
    double value = 0;  // perform: the value; dirty: 1 or 0; restart: the flags
    bool operator==(const HandlerCall&) const = default;
};

// Records every call; answers IComponentHandler2 only when `withGroupEdits` is set, like a
// host that lacks the extended interface otherwise. Lives on the stack: counting is a no-op.
class RecordingHandler : public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2 {
public:
    explicit RecordingHandler(bool withGroupEdits = true) : groupEdits(withGroupEdits) {}

    std::vector<HandlerCall> calls;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid)) {
            *obj = static_cast<Vst::IComponentHandler*>(this);
            return kResultOk;
        }
        if (groupEdits && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid)) {
            *obj = static_cast<Vst::IComponentHandler2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
        return record({HandlerCall::begin, id, 0});
    }
    tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, double value) override {
        return record({HandlerCall::perform, id, value});
    }
    tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
        return record({HandlerCall::end, id, 0});
    }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        return record({HandlerCall::restart, 0, double(flags)});
    }
    tresult PLUGIN_API setDirty(Steinberg::TBool state) override {
        return record({HandlerCall::dirty, 0, state ? 1.0 : 0.0});
    }
    tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override {
        return record({HandlerCall::openEditor, 0, 0});
    }
    tresult PLUGIN_API startGroupEdit() override { return record({HandlerCall::startGroup, 0, 0}); }
    tresult PLUGIN_API finishGroupEdit() override {
        return record({HandlerCall::finishGroup, 0, 0});
    }

private:
    tresult record(HandlerCall call) {
        calls.push_back(call);
        return Steinberg::kResultOk;
    }
    bool groupEdits;
};

// A byte stream over a vector. Writes stop after `writeLimit` bytes (the rest of a write is
// refused with kResultFalse), like a full disk; reads deliver what is left.
class ByteStream : public Steinberg::IBStream {
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    std::vector<uint8_t> bytes;
    std::size_t position = 0;
    std::size_t writeLimit = SIZE_MAX;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IBStream::iid)) {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const std::size_t left = bytes.size() - std::min(position, bytes.size());
        const std::size_t count = std::min<std::size_t>(left, numBytes < 0 ? 0 : numBytes);
        if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead) *numBytesRead = static_cast<int32>(count);
        return count == 0 && numBytes > 0 ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        const std::size_t room = writeLimit - std::min(writeLimit, position);
        const std::size_t count = std::min<std::size_t>(room, numBytes < 0 ? 0 : numBytes);
        if (bytes.size() < position + count) bytes.resize(position + count);
        if (count > 0) std::memcpy(bytes.data() + position, buffer, count);
        position += count;
        if (numBytesWritten) *numBytesWritten = static_cast<int32>(count);
        return count == static_cast<std::size_t>(numBytes) ? Steinberg::kResultOk
                                                           : Steinberg::kResultFalse;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
        int64 base = mode == kIBSeekCur   ? int64(position)
                     : mode == kIBSeekEnd ? int64(bytes.size())
                                          : 0;
        if (base + pos < 0) return Steinberg::kResultFalse;
        position = static_cast<std::size_t>(base + pos);
        if (result) *result = int64(position);
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos) *pos = int64(position);
        return Steinberg::kResultOk;
    }
};

inline void appendWord(std::vector<uint8_t>& bytes, uint32 word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(word >> shift));
}

// A controller initialized as a host does it, with a recording handler attached.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = new Controller;
        ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        controller->setComponentHandler(&handler);
    }
    void TearDown() override {
        controller->terminate();
        controller->release();
    }

    // Sets all 51 parameters to `values` without telling the host, as a restored state does.
    void setSound(const SoundValues& values) {
        for (unsigned i = 0; i < paramCount; ++i) controller->setParamNormalized(i, values[i]);
    }
    // Makes `preset` the remembered one as a restored controller state does: no edit, no
    // dirty flag.
    void remember(const UserPreset& preset) {
        controller->editorModel().session().remember(preset);
    }

    RecordingHandler handler;
    Controller* controller = nullptr;
};

}  // namespace tarrabel::test
