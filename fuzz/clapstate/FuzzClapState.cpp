// Feeds arbitrary bytes to the CLAP plug-in's state reader, which splits a state into the
// component state and the controller state after it. Whatever it accepts must be a sound of
// values in 0..1 with the transient controls at rest and a controller part the controller
// state reader takes; written again, it must read back the same. A refusal leaves the
// caller's sound and controller bytes as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Clap/ClapState.h"
#include "Core/ByteStream.h"
#include "UserPresets/ControllerState.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    SoundValues sound;
    sound.fill(0.25);
    std::vector<uint8_t> controller = {7, 7, 7};
    const SoundValues soundBefore = sound;
    const std::vector<uint8_t> controllerBefore = controller;
    if (!clap::decodeState(data, size, sound, controller)) {
        require(sound == soundBefore && controller == controllerBefore);
        return 0;
    }
    require(size <= clap::maxStateBytes());
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) require(sound[i] >= 0.0 && sound[i] <= 1.0);
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        require(sound[i] == defaults[i]);
    if (!controller.empty()) {
        UserPreset preset;
        MemoryReader reader(controller.data(), controller.size());
        require(readControllerState(reader, preset));
    }

    const std::vector<uint8_t> rewritten = clap::encodeState(sound, controller);
    SoundValues soundAgain;
    std::vector<uint8_t> controllerAgain;
    require(clap::decodeState(rewritten.data(), rewritten.size(), soundAgain, controllerAgain));
    require(soundAgain == sound && controllerAgain == controller);
    return 0;
}
