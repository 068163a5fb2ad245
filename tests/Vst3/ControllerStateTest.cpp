// The controller's own state (the remembered user preset with its "TRBC" header) and the
// component state it takes over from the processor.
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "Core/FactoryPresets.h"
#include "Vst3/ComponentState.h"

namespace tarrabel::test {
namespace {

using namespace Steinberg;

// Tag, version 1 and payload length 0, each as a little-endian word.
const std::vector<uint8_t> emptyStateBytes = {0x43, 0x42, 0x52, 0x54, 1, 0, 0, 0, 0, 0, 0, 0};

UserPreset namedPreset(const char* name, const SoundValues& values) {
    UserPreset preset;
    preset.name = name;
    preset.values = values;
    return preset;
}

// The expected payload comes from the preset encoder itself, so these tests pin the header around
// it and not the encoding inside. EXPECT is used because the function returns a value.
std::vector<uint8_t> encoded(const UserPreset& preset) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encodePreset(preset, bytes, error)) << error;
    return bytes;
}

// Header with the given tag, version and length word, then `payload`.
std::vector<uint8_t> stateBytes(uint32 tag, uint32 version, uint32 length,
                                const std::vector<uint8_t>& payload) {
    // The length is passed separately from the payload, so a case can claim more or fewer bytes
    // than follow.
    std::vector<uint8_t> bytes;
    appendWord(bytes, tag);
    appendWord(bytes, version);
    appendWord(bytes, length);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Differs from the component state's tag 0x54524253 only in its lowest byte, 0x43 against 0x53,
// which is the first byte in the stream.
constexpr uint32 tag = 0x54524243;

class ControllerStateTest : public ControllerTest {
protected:
    // A remembered preset that every failing setState must leave in place.
    void SetUp() override {
        // Must come first: it creates the controller whose session remember() writes to.
        ControllerTest::SetUp();
        kept = namedPreset("Keep", presets()[3].values);
        remember(kept);
    }
    UserPreset kept;
};

TEST_F(ControllerStateTest, WithNothingRememberedWritesTheTwelveByteHeader) {
    // Replaces the preset from SetUp; an empty name stands for nothing remembered.
    remember(UserPreset{});
    ByteStream stream;
    ASSERT_EQ(controller->getState(&stream), kResultOk);
    EXPECT_EQ(stream.bytes, emptyStateBytes);
}

TEST_F(ControllerStateTest, WritesTheRememberedPresetAfterTheHeader) {
    ByteStream stream;
    ASSERT_EQ(controller->getState(&stream), kResultOk);
    const std::vector<uint8_t> payload = encoded(kept);
    EXPECT_EQ(stream.bytes, stateBytes(tag, 1, uint32(payload.size()), payload));
    // 604 bytes in all, a size that the test with the refusing stream relies on for its limits of
    // 603 and 604.
    EXPECT_EQ(stream.bytes.size(), 12u + 588u + 4u);
}

TEST_F(ControllerStateTest, RoundTripRestoresTheRememberedPresetOnly) {
    UserPreset saved = namedPreset("Fat \xC3\xA9", presets()[7].values);
    saved.values[50] = 1.0;  // not part of a preset: comes back at its default
    remember(saved);
    ByteStream stream;
    ASSERT_EQ(controller->getState(&stream), kResultOk);

    // A second controller, so that nothing left in the first one can pass for restored state.
    Controller* reopened = new Controller;
    ASSERT_EQ(reopened->initialize(nullptr), kResultOk);
    RecordingHandler reopenedHandler;
    reopened->setComponentHandler(&reopenedHandler);
    // getState left the position at the end. Without the rewind setState would see an empty
    // stream, which it accepts as nothing remembered, and only the name check below would fail.
    stream.position = 0;
    ASSERT_EQ(reopened->setState(&stream), kResultOk);
    EXPECT_EQ(reopened->userPreset().name, saved.name);
    for (unsigned i = 0; i < soundParamCount; ++i)
        EXPECT_EQ(reopened->userPreset().values[i], saved.values[i]) << i;
    EXPECT_EQ(reopened->userPreset().values[50], defaultSound()[50]);
    // Only which preset is remembered comes back: no parameter moved, the host heard nothing.
    for (unsigned i = 0; i < paramCount; ++i)
        EXPECT_EQ(reopened->getParamNormalized(i), defaultSound()[i]) << i;
    EXPECT_TRUE(reopenedHandler.calls.empty());
    // The star appears because the parameters still hold the default sound while the remembered
    // values are those of presets()[7].
    EXPECT_EQ(reopened->presetTitle(), saved.name + " *");
    reopened->terminate();
    reopened->release();
}

// The stream must stay empty, header included, so the preset has to be encoded before the first
// byte is written. The two halves fail for different reasons: a control character in the name,
// then a value above 1.
TEST_F(ControllerStateTest, AnUnencodablePresetWritesNothing) {
    remember(namedPreset("tab\there", defaultSound()));
    ByteStream stream;
    EXPECT_EQ(controller->getState(&stream), kResultFalse);
    EXPECT_TRUE(stream.bytes.empty());
    UserPreset outOfRange = kept;
    outOfRange.values[5] = 1.5;
    remember(outOfRange);
    EXPECT_EQ(controller->getState(&stream), kResultFalse);
    EXPECT_TRUE(stream.bytes.empty());
}

TEST_F(ControllerStateTest, AStreamThatRefusesBytesFails) {
    // Full after 0, 4, 11 bytes (inside the header) and one byte short of the payload.
    for (std::size_t limit : {std::size_t{0}, std::size_t{4}, std::size_t{11}, std::size_t{603}}) {
        // ByteStream takes the part of a write that still fits and then reports kResultFalse, so
        // getState has to check the result of the payload write as well as those of the header.
        ByteStream stream;
        stream.writeLimit = limit;
        EXPECT_EQ(controller->getState(&stream), kResultFalse) << limit;
    }
    ByteStream exact;
    // 12 + 592 bytes fit exactly, which shows that the failure at 603 is due to the one missing
    // byte.
    exact.writeLimit = 604;
    EXPECT_EQ(controller->getState(&exact), kResultOk);
}

TEST_F(ControllerStateTest, MissingStreamsAreInvalidArguments) {
    EXPECT_EQ(controller->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->userPreset().name, "Keep");
}

TEST_F(ControllerStateTest, ReadsOrRefusesEveryKindOfStream) {
    const std::vector<uint8_t> fat = encoded(namedPreset("Fat", presets()[1].values));
    std::vector<uint8_t> damaged = fat;
    // Flips a single bit and keeps the size, so the length check passes and only decoding can
    // notice the damage.
    damaged[30] ^= 0x01;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        tresult result;
        const char* rememberedAfter;  // name; "" = forgotten
        std::size_t bytesRead;        // how far setState read into the stream
    };
    const uint32 fatSize = uint32(fat.size());
    // bytesRead shows at which stage a stream is refused. A wrong tag, version or length stops at
    // 12, after the whole header; a payload that cannot be decoded is read in full first. The
    // largest length accepted for reading is 65536. An empty stream is not an error but means
    // nothing remembered, whereas 5 or 11 bytes are a broken header.
    const Case cases[] = {
        {"empty stream", {}, kResultOk, "", 0},
        {"header with no payload", emptyStateBytes, kResultOk, "", 12},
        {"valid preset", stateBytes(tag, 1, fatSize, fat), kResultOk, "Fat", 12 + fat.size()},
        {"5 bytes", {0x43, 0x42, 0x52, 0x54, 1}, kResultFalse, "Keep", 5},
        {"11 bytes", std::vector<uint8_t>(emptyStateBytes.begin(), emptyStateBytes.end() - 1),
         kResultFalse, "Keep", 11},
        {"component state tag", stateBytes(0x54524253, 1, 0, {}), kResultFalse, "Keep", 12},
        {"tag in the wrong byte order", stateBytes(0x43425254, 1, 0, {}), kResultFalse, "Keep", 12},
        {"version 0", stateBytes(tag, 0, 0, {}), kResultFalse, "Keep", 12},
        {"version 2", stateBytes(tag, 2, fatSize, fat), kResultFalse, "Keep", 12},
        {"length 65537 refused before any payload is read",
         stateBytes(tag, 1, 65537, std::vector<uint8_t>(65537)), kResultFalse, "Keep", 12},
        {"length 65536 is read, then not decodable",
         stateBytes(tag, 1, 65536, std::vector<uint8_t>(65536)), kResultFalse, "Keep", 12 + 65536},
        {"length 0xFFFFFFFF", stateBytes(tag, 1, 0xFFFFFFFF, fat), kResultFalse, "Keep", 12},
        {"short payload",
         stateBytes(tag, 1, fatSize, std::vector<uint8_t>(fat.begin(), fat.end() - 1)),
         kResultFalse, "Keep", 12 + fat.size() - 1},
        {"length shorter than the preset", stateBytes(tag, 1, fatSize - 4, fat), kResultFalse,
         "Keep", 12 + fat.size() - 4},
        {"damaged preset", stateBytes(tag, 1, fatSize, damaged), kResultFalse, "Keep",
         12 + fat.size()},
        {"preset that is no preset", stateBytes(tag, 1, 4, {1, 2, 3, 4}), kResultFalse, "Keep", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The accepted cases replace or forget the preset, so each case has to start from "Keep"
        // again.
        remember(kept);
        handler.calls.clear();
        ByteStream stream(c.bytes);
        EXPECT_EQ(controller->setState(&stream), c.result);
        EXPECT_EQ(stream.position, c.bytesRead);
        EXPECT_EQ(controller->userPreset().name, c.rememberedAfter);
        // Forgetting resets the values as well as the name: an empty name goes with the default
        // sound.
        const SoundValues& expected = std::string(c.rememberedAfter) == "Keep" ? kept.values
                                      : std::string(c.rememberedAfter) == "Fat"
                                          ? presets()[1].values
                                          : defaultSound();
        EXPECT_EQ(controller->userPreset().values, expected);
        // Holds for accepted streams too: restoring the remembered preset is not an edit and is
        // not reported to the host.
        EXPECT_TRUE(handler.calls.empty());
    }
}

// Unlike setState, which leaves the parameters alone, this call moves all 51 of them and drops the
// remembered preset.
TEST_F(ControllerStateTest, ComponentStateSetsAllParametersAndForgetsTheUserPreset) {
    SoundValues sound = presets()[12].values;
    sound[50] = 1.0;  // bypass on comes back too
    ByteStream stream;
    ASSERT_EQ(writeState(&stream, sound), kResultOk);
    stream.position = 0;
    remember(namedPreset("Same", presets()[12].values));
    ASSERT_EQ(controller->setComponentState(&stream), kResultOk);
    // Exact equality at every index also needs the factory preset to hold the transient controls
    // at their defaults, because reading the state resets those.
    for (unsigned i = 0; i < paramCount; ++i)
        EXPECT_EQ(controller->getParamNormalized(i), sound[i]) << i;
    // Forgotten even though its values equal the new sound.
    EXPECT_EQ(controller->userPreset().name, "");
    EXPECT_EQ(controller->userPreset().values, defaultSound());
    // With no user preset left, the title names the factory preset whose sound matches, numbered
    // from 1: index 12 shows as 13.
    EXPECT_EQ(controller->presetTitle(), "13  Tech House Punch");
    EXPECT_TRUE(handler.calls.empty());  // the processor already has this sound
}

TEST_F(ControllerStateTest, UnreadableComponentStateChangesNothing) {
    // The parameters start at preset 2 while the streams carry preset 9, so even a partly applied
    // state would show.
    setSound(presets()[2].values);
    SoundValues valid = presets()[9].values;
    ByteStream good;
    ASSERT_EQ(writeState(&good, valid), kResultOk);
    std::vector<uint8_t> badTag = good.bytes;
    badTag[0] ^= 0xFF;
    // Only the last byte of the last value is missing. The 50 complete values before it must not
    // reach the parameters either.
    const std::vector<uint8_t> truncated(good.bytes.begin(), good.bytes.end() - 1);
    for (const std::vector<uint8_t>& bytes : {badTag, truncated, std::vector<uint8_t>{}}) {
        ByteStream stream(bytes);
        EXPECT_EQ(controller->setComponentState(&stream), kResultFalse);
        for (unsigned i = 0; i < paramCount; ++i)
            EXPECT_EQ(controller->getParamNormalized(i), presets()[2].values[i]) << i;
        EXPECT_EQ(controller->userPreset().name, "Keep");
    }
    // A missing stream gives kResultFalse here, where getState and setState answer
    // kInvalidArgument.
    EXPECT_EQ(controller->setComponentState(nullptr), kResultFalse);
    EXPECT_EQ(controller->userPreset().name, "Keep");
}

}  // namespace
}  // namespace tarrabel::test
