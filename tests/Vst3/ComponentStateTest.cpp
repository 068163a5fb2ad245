/*
 * Checks writeState and readState against byte streams built by hand. stateBytes lays out a header
 * of three little-endian words followed by doubles. read runs the reader over such bytes and
 * returns its verdict, the values and the final stream position, while written captures what the
 * writer produces. Reading starts from an array filled with a marker value, so a rejected stream
 * can be shown to have changed nothing. ScriptedStream supplies the failing calls.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ScriptedStream.h"
#include "Vst3/ComponentState.h"
#include "public.sdk/source/common/memorystream.h"

namespace tarrabel {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Shifts the lowest byte out first, so the order does not depend on the machine: 51 becomes 33 00
// 00 00 in hex.
void putU32(Bytes& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void putDouble(Bytes& out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int s = 0; s < 64; s += 8) out.push_back(static_cast<uint8_t>(bits >> s));
}

// A stream laid out by hand, independent of the writer under test.
Bytes stateBytes(uint32_t count, const std::vector<double>& values, uint32_t version = 1,
                 uint32_t tag = 0x54524253) {
    Bytes out;
    putU32(out, tag);
    putU32(out, version);
    putU32(out, count);
    for (double v : values) putDouble(out, v);
    return out;
}

// Values that differ from every default, so a missed or misplaced read shows.
std::vector<double> distinctValues(unsigned count) {
    // The values run from 0.5/31 (about 0.016) to 29.5/31 (about 0.952), strictly inside 0..1, so
    // the reader's limiting never alters them. The sequence repeats after 30 entries.
    std::vector<double> values;
    for (unsigned k = 0; k < count; ++k) values.push_back((k % 30 + 0.5) / 31.0);
    return values;
}

// Marks the caller's array so that "left untouched" can be checked.
SoundValues sentinel() {
    SoundValues values;
    values.fill(0.123);
    return values;
}

struct Reading {
    bool accepted;
    SoundValues values;
    Steinberg::int64 position;  // where the reader left the stream
};

// Takes the bytes by value because MemoryStream wants a writable pointer and works directly on
// that buffer, which has to outlive the stream.
Reading read(Bytes bytes) {
    Steinberg::MemoryStream stream(bytes.data(), static_cast<Steinberg::TSize>(bytes.size()));
    Reading reading{false, sentinel(), 0};
    reading.accepted = readState(&stream, reading.values);
    stream.tell(&reading.position);
    return reading;
}

Bytes written(const SoundValues& values) {
    Steinberg::MemoryStream stream;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with
    // a result cannot do.
    EXPECT_EQ(writeState(&stream, values), Steinberg::kResultOk);
    // Copies the bytes out, since the stream frees its own buffer when it goes out of scope.
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

TEST(ComponentStateWriter, DefaultSoundIs420BytesLaidOutLittleEndian) {
    const Bytes bytes = written(defaultSound());
    // 12 header bytes plus 51 doubles of 8 bytes make 420.
    ASSERT_EQ(bytes.size(), 420u);
    // Spelled out byte by byte, so that a mistake in putU32 cannot hide the same mistake in the
    // writer.
    const Bytes header{0x53, 0x42, 0x52, 0x54, 1, 0, 0, 0, 51, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), header);
    // "A Enabled" defaults to on: 1.0.
    const Bytes one{0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20), one);

    const SoundValues sound = defaultSound();
    const std::vector<double> defaults(sound.begin(), sound.end());
    EXPECT_EQ(bytes, stateBytes(51, defaults));
}

TEST(ComponentStateWriter, NullStreamIsAnInvalidArgument) {
    EXPECT_EQ(writeState(nullptr, defaultSound()), Steinberg::kInvalidArgument);
}

TEST(ComponentStateWriter, StopsAtTheFirstFailingWrite) {
    const Bytes full = written(defaultSound());
    // One write call for each of the three header words and each of the 51 values. Gathering them
    // into fewer calls in the writer would break the call counts checked below.
    constexpr int writes = 3 + 51;
    for (auto failure :
         {test::ScriptedStream::Failure::refused, test::ScriptedStream::Failure::shortWrite}) {
        for (int good = 0; good < writes; ++good) {
            SCOPED_TRACE(testing::Message()
                         << "good writes " << good << ", failure " << static_cast<int>(failure));
            test::ScriptedStream stream(good, failure);
            EXPECT_EQ(writeState(&stream, defaultSound()), Steinberg::kResultFalse);
            // The failing call is the last one: with 5 good writes the sixth fails and no seventh
            // follows.
            EXPECT_EQ(stream.writeCalls(), good + 1);
            // What was written so far stays, and is a prefix of the full state.
            const std::size_t kept = stream.bytes().size();
            ASSERT_LE(kept, full.size());
            // Comparing a prefix leaves open how many bytes the failing call itself stored.
            EXPECT_EQ(stream.bytes(), Bytes(full.begin(), full.begin() + kept));
        }
        // With 54 good writes the scripted failure is never reached, so the same kind of stream
        // now succeeds.
        test::ScriptedStream stream(writes, failure);
        EXPECT_EQ(writeState(&stream, defaultSound()), Steinberg::kResultOk);
        EXPECT_EQ(stream.bytes(), full);
    }
}

TEST(ComponentStateReader, RoundTripsEveryValueButTheTransientControls) {
    SoundValues values{};
    // Steps of 0.618034 wrapped at 1 spread distinct values over the range: 0, 0.618, 0.236, 0.854
    // and so on. All are in range, so exact equality can be expected after the round trip.
    for (unsigned i = 0; i < paramCount; ++i) values[i] = std::fmod(i * 0.618034, 1.0);
    const Reading r = read(written(values));
    ASSERT_TRUE(r.accepted);
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) {
        const bool transient =
            i == pitchBendIndex || i == auditionTriggerIndex || i == allSoundsOffIndex;
        EXPECT_EQ(r.values[i], transient ? defaults[i] : values[i]) << "index " << i;
    }
}

TEST(ComponentStateReader, AcceptsAnyCountUpTo51AndDefaultsTheRest) {
    const SoundValues defaults = defaultSound();
    // Runs one past the limit, so that 51 is shown to be the last accepted count and 52 the first
    // refused one.
    for (uint32_t count = 0; count <= 52; ++count) {
        SCOPED_TRACE(testing::Message() << "N = " << count);
        const auto values = distinctValues(count);
        const Reading r = read(stateBytes(count, values));
        if (count > 51) {
            EXPECT_FALSE(r.accepted);
            EXPECT_EQ(r.values, sentinel());
            continue;
        }
        ASSERT_TRUE(r.accepted);
        // The reader stops right after the counted values: for N = 40 that is byte 332.
        EXPECT_EQ(r.position, 12 + 8 * Steinberg::int64{count});
        for (unsigned i = 0; i < paramCount; ++i) {
            const bool transient = i >= pitchBendIndex && i <= allSoundsOffIndex;
            // With N = 40, indices 0 to 39 come from the stream and 40 to 50 from the defaults. A
            // transient control takes its default even when the stream holds a value for it.
            const double expected = (i < count && !transient) ? values[i] : defaults[i];
            EXPECT_EQ(r.values[i], expected) << "index " << i;
        }
    }
}

TEST(ComponentStateReader, NeverReadsPastTheCountedValues) {
    // N = 40 followed by 51 values: the last 11 are someone else's bytes.
    const Reading r = read(stateBytes(40, distinctValues(51)));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.position, 12 + 8 * 40);
    // Index 40 is the first one not counted. The stream does hold 10.5/31 in that place, so
    // reading one value too many would show here.
    EXPECT_EQ(r.values[40], defaultSound()[40]);
    EXPECT_EQ(r.values[50], defaultSound()[50]);
}

TEST(ComponentStateReader, TransientControlsAlwaysComeBackAtRestAndBypassIsKept) {
    const Reading r = read(stateBytes(51, std::vector<double>(51, 1.0)));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.values[pitchBendIndex], 0.5);  // no bend
    EXPECT_EQ(r.values[auditionTriggerIndex], 0.0);
    EXPECT_EQ(r.values[allSoundsOffIndex], 0.0);
    EXPECT_EQ(r.values[bypassIndex], 1.0);
    // The last sound value, next to the transient controls, must not be reset along with them.
    EXPECT_EQ(r.values[46], 1.0);
}

TEST(ComponentStateReader, ValuesOutsideTheRangeAreLimitedNonFiniteOnesRejected) {
    struct Case {
        double value;
        bool accepted;
        // Compared only for accepted streams; the rejected cases just fill it with 0.
        double stored;
    };
    // The smallest positive double, well inside 0..1, so limiting alone would leave it unchanged.
    const double lowest = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {-0.25, true, 0.0},  {1.5, true, 1.0}, {1e308, true, 1.0}, {-1e308, true, 0.0},
        {lowest, true, 0.0}, {0.0, true, 0.0}, {1.0, true, 1.0},   {nan, false, 0},
        {inf, false, 0},     {-inf, false, 0},
    };
    // The same value first, in the middle and last, and at a transient control,
    // where a non-finite value still rejects the stream. A subnormal value reads as 0, as
    // the audio thread reads it.
    for (const Case& c : cases) {
        for (unsigned at : {0u, 3u, 48u, 50u}) {
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at " << at);
            auto values = distinctValues(51);
            values[at] = c.value;
            const Reading r = read(stateBytes(51, values));
            EXPECT_EQ(r.accepted, c.accepted);
            if (!c.accepted) {
                // Index 48 is transient: its stored value is replaced by the default, so there
                // only acceptance is checked.
                EXPECT_EQ(r.values, sentinel());
            } else if (at != 48) {
                EXPECT_EQ(r.values[at], c.stored);
            }
        }
    }
}

TEST(ComponentStateReader, RejectsForeignHeaders) {
    const auto values = distinctValues(51);
    // Each case carries all 51 values, so the header alone is the reason to refuse it. The count
    // 0xFFFFFFFF would be -1 as a signed number and would pass a signed test against 51.
    const Bytes cases[] = {
        stateBytes(51, values, 2),  // a later format
        stateBytes(51, values, 0),
        stateBytes(51, values, 1, 0x53425254),  // tag written big-endian
        stateBytes(51, values, 1, 0x54524243),  // the controller's "TRBC"
        stateBytes(0xFFFFFFFF, values),
        stateBytes(0x00000033u << 24, values),  // count written big-endian
    };
    for (const Bytes& bytes : cases) {
        const Reading r = read(bytes);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.values, sentinel());
    }
}

TEST(ComponentStateReader, RejectsEveryTruncation) {
    const Bytes full = written(defaultSound());
    // Covers cuts inside a word or a value as well as cuts between values, where the header still
    // promises 51. As the array must stay untouched even at 419 bytes, the reader can hand over
    // its values only after the last read.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const Reading r = read(Bytes(full.begin(), full.begin() + size));
        EXPECT_FALSE(r.accepted) << size << " bytes";
        EXPECT_EQ(r.values, sentinel()) << size << " bytes";
    }
}

TEST(ComponentStateReader, HeaderAloneWithNoValuesIsTheDefaultSound) {
    const Reading r = read(stateBytes(0, {}));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.values, defaultSound());
}

TEST(ComponentStateReader, RefusesANullStreamAndAFailingOne) {
    // Both refusals share this array, so the one check at the end covers them together.
    SoundValues values = sentinel();
    EXPECT_FALSE(readState(nullptr, values));
    test::ScriptedStream unreadable(0, test::ScriptedStream::Failure::refused);
    EXPECT_FALSE(readState(&unreadable, values));
    EXPECT_EQ(values, sentinel());
}

}  // namespace
}  // namespace tarrabel
