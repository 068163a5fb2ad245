/*
 * Tests the preset format from both sides, with the bytes laid out independently of the codec.
 * Layout builds a file by hand with its own checksum, which serves as the expected output of the
 * encoder and gives the decoder files that the encoder refuses to write. The helpers encode and
 * decode fill their outputs with recognisable contents first, so the tests can show that a refusal
 * leaves them alone. The tables of names and values run through both directions, since both must
 * apply the same rules. A further table fixes the order of the decoder's checks: magic and size,
 * version, layout, checksum, name, then the records one by one.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "UserPresets/PresetCodec.h"

namespace tarrabel {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The smallest positive double. Its negative is the closest value below zero and must already be
// refused.
constexpr double tiny = std::numeric_limits<double>::denorm_min();

// The messages are spelled out again here, so a change of wording in the codec fails these tests
// until both are changed.
const std::string notPreset = "This is not a Tarrabel .tarrabel file.";
const std::string badVersion = "This preset uses an unsupported format version.";
const std::string incomplete = "The preset is incomplete or invalid.";
const std::string damaged = "The preset is damaged (checksum mismatch).";
const std::string badName = "The preset name is invalid.";
const std::string badKey = "The preset contains unknown or duplicate settings.";
const std::string badValue = "The preset contains an invalid sound setting.";
// Saving explains the rule to the user, while loading a file with a bad name gives the shorter
// badName.
const std::string nameRules =
    "Use a non-empty name (up to 512 UTF-8 bytes), without control characters.";
const std::string valueRules = "Invalid sound setting. The preset was not saved.";

// Bitwise CRC-32/ISO-HDLC: an oracle independent of the library the codec uses.
uint32_t referenceCrc(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from 0 gives a mask: 1 becomes 0xFFFFFFFF and 0 stays 0. The
        // polynomial is thus applied exactly when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low byte first on any machine, as the shifts work on the value and not on its memory.
// 592 (0x250) becomes 50 02 00 00.
void putU32(Bytes& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
// Works on the bit pattern, so the sign of -0.0 and a NaN go into the file unchanged.
void putDouble(Bytes& out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int s = 0; s < 64; s += 8) out.push_back(static_cast<uint8_t>(bits >> s));
}
// Each byte is widened to 32 unsigned bits before the shift. As a plain int, a byte of 0x80 or
// more would be shifted into the sign bit. The caller makes sure that four bytes are there.
uint32_t getU32(const Bytes& b, std::size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

// Takes 4 + 8 = 12 bytes in the file, but may be larger in memory because of padding. It is
// therefore written field by field.
struct Record {
    uint32_t key;
    double value;
};

// The key is the parameter's index. Only the first soundParamCount values get a record, the
// performance controls after them do not.
std::vector<Record> recordsOf(const SoundValues& values) {
    std::vector<Record> records;
    for (uint32_t i = 0; i < soundParamCount; ++i) records.push_back({i, values[i]});
    return records;
}

// A preset laid out by hand; every field can be falsified, the checksum is right
// unless given.
struct Layout {
    // Must keep eight characters even when falsified, or all later fields would move.
    std::string magic = "TARRABEL";
    uint32_t version = 1;
    std::string name = "Kick";
    // Falsifies the length field without touching the name itself. count does the same for the
    // records.
    std::optional<uint32_t> nameSize{};  // default: the name's length
    std::optional<uint32_t> count{};     // default: the number of records
    std::vector<Record> records = recordsOf(defaultSound());
    std::optional<uint32_t> crc{};

    // Field offsets are magic 0, version 8, name length 12, record count 16 and name 20. The
    // records follow the name, and the checksum comes last.
    Bytes bytes() const {
        Bytes out(magic.begin(), magic.end());
        putU32(out, version);
        putU32(out, nameSize.value_or(static_cast<uint32_t>(name.size())));
        putU32(out, count.value_or(static_cast<uint32_t>(records.size())));
        out.insert(out.end(), name.begin(), name.end());
        for (const Record& r : records) {
            putU32(out, r.key);
            putDouble(out, r.value);
        }
        // Computed over everything written so far, including falsified fields. A wrong field thus
        // arrives with a matching checksum and has to be caught by its own check.
        putU32(out, crc.value_or(referenceCrc(out.data(), out.size())));
        return out;
    }
};

// A destination with recognisable contents, to show it is left alone.
UserPreset previous() {
    // 0.77 is a valid setting and equal to itself, so an untouched destination can be compared
    // with ==, which would not work with NaN.
    UserPreset preset{"Previous", {}};
    preset.values.fill(0.77);
    return preset;
}

// Stricter than ==, which takes 0.0 and -0.0 for equal and a NaN for different from itself.
bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct Decoded {
    bool ok;
    UserPreset preset;
    std::string error;
};

// The old error text is there on purpose: a successful decode has to clear it.
Decoded decode(const Bytes& bytes) {
    Decoded d{false, previous(), "stale"};
    d.ok = decodePreset(bytes, d.preset, d.error);
    return d;
}

// A refusal may change nothing but the error. Name and values are both compared, as a decoder
// writing straight into its destination could have replaced either before failing.
void expectRejected(const Bytes& bytes, const std::string& message) {
    const Decoded d = decode(bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, message);
    EXPECT_EQ(d.preset.name, previous().name);
    EXPECT_EQ(d.preset.values, previous().values);
}

struct Encoded {
    bool ok;
    Bytes bytes;
    std::string error;
};

Encoded encode(const UserPreset& preset) {
    // The three bytes stand for earlier output, which a refused preset must leave in place.
    Encoded e{false, {1, 2, 3}, "stale"};
    e.ok = encodePreset(preset, e.bytes, e.error);
    // The encoder's refusals are exactly validatePreset's.
    std::string why = "stale";
    // Every test that encodes also checks this agreement, for the result as well as for the
    // message, which is empty on success.
    EXPECT_EQ(validatePreset(preset, why), e.ok);
    EXPECT_EQ(why, e.error);
    return e;
}

// Checks the checksum used as reference before the other tests rely on it.
TEST(PresetChecksum, ReferenceMatchesTheStandardCheckValue) {
    const std::string digits = "123456789";
    EXPECT_EQ(referenceCrc(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()),
              0xCBF43926u);
}

TEST(PresetEncoder, FourByteNameGives592BytesInTheFixedLayout) {
    UserPreset preset{"Kick", defaultSound()};
    // Puts both ends of the allowed range into the file, 1.0 in the last sound setting and 0.0 in
    // one further up.
    preset.values[46] = 1.0;
    preset.values[20] = 0.0;
    const Encoded e = encode(preset);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.error, "");
    const Bytes& b = e.bytes;
    // 20 bytes of fixed fields, 4 for the name, 47 records of 12 bytes (564) and 4 for the
    // checksum make 592.
    ASSERT_EQ(b.size(), 592u);

    const Bytes header{'T', 'A', 'R', 'R', 'A', 'B', 'E', 'L', 1,   0,   0,   0,
                       4,   0,   0,   0,   47,  0,   0,   0,   'K', 'i', 'c', 'k'};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), header);
    // Record 0: key 0, then "A Enabled" = 1.0 least significant byte first.
    const Bytes firstRecord{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 36), firstRecord);

    // The default Layout already carries version 1 and the name "Kick", so the records are all
    // that needs replacing.
    EXPECT_EQ(b, Layout{.records = recordsOf(preset.values)}.bytes());
    // The checksum occupies the last four bytes, 588 to 591, and covers all bytes before them.
    EXPECT_EQ(getU32(b, 588), referenceCrc(b.data(), 588));

    const Decoded d = decode(b);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.preset.name, "Kick");
    for (unsigned i = 0; i < soundParamCount; ++i)
        EXPECT_TRUE(sameBits(d.preset.values[i], preset.values[i])) << "index " << i;
}

TEST(PresetEncoder, RoundTripsRandomSoundsBitForBit) {
    // The fixed seed repeats the same sounds on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 200; ++round) {
        UserPreset preset{"Round " + std::to_string(round), {}};
        // Fills the performance controls as well, although they are not saved.
        for (double& v : preset.values) v = unit(random);
        const Encoded e = encode(preset);
        ASSERT_TRUE(e.ok);
        const Decoded d = decode(e.bytes);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.preset.name, preset.name);
        for (unsigned i = 0; i < paramCount; ++i) {
            // Indices from soundParamCount on must come back as defaults, not as the random values
            // put in.
            const double expected = i < soundParamCount ? preset.values[i] : defaultSound()[i];
            ASSERT_TRUE(sameBits(d.preset.values[i], expected)) << "index " << i;
        }
    }
}

struct NameCase {
    const char* what;
    std::string name;
    bool valid;
};

// Most cases sit on either side of a limit. Controls below 0x20 and 0x7F are refused, but U+0080
// to U+009F are allowed. Spaces alone make no name, while a no-break space does. The zero byte
// case passes its length, since the string would otherwise end at "Ki". The limit counts bytes,
// not characters: 511 letters and one 2-byte character are 512 characters but 513 bytes, and too
// long.
const NameCase nameCases[] = {
    {"plain", "Kick", true},
    {"one letter", "K", true},
    {"spaces around letters", "  Deep Kick  ", true},
    {"empty", "", false},
    {"one space", " ", false},
    {"spaces only", "   ", false},
    {"512 spaces", std::string(512, ' '), false},
    {"tab", "Deep\tKick", false},
    {"line feed", "Kick\n", false},
    {"unit separator", "\x1F", false},
    {"zero byte", std::string("Ki\0ck", 5), false},
    {"delete", "Kick\x7F", false},
    {"lone continuation byte", "Kick \x80", false},
    {"overlong C0 80", "\xC0\x80", false},
    {"overlong C1 BF", "\xC1\xBF", false},
    {"overlong 3-byte", "\xE0\x9F\xBF", false},
    {"overlong 4-byte", "\xF0\x8F\xBF\xBF", false},
    {"first surrogate", "\xED\xA0\x80", false},
    {"last surrogate", "\xED\xBF\xBF", false},
    {"just below the surrogates", "\xED\x9F\xBF", true},
    {"just above the surrogates", "\xEE\x80\x80", true},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"lead byte F5", "\xF5\x80\x80\x80", false},
    {"lead byte FF", "\xFF", false},
    {"truncated at the end", "Kick \xE2\x82", false},
    {"2-byte lead alone", "\xC3", false},
    {"bad continuation", "\xE2\x28\xA1", false},
    {"lead where a continuation belongs", "\xC3\xC3\xA9", false},
    {"U+0080", "\xC2\x80", true},
    {"U+009F", "\xC2\x9F", true},
    {"no-break space only", "\xC2\xA0", true},
    {"accents", "Gr\xC3\xBCne T\xC3\xBCr", true},
    {"4-byte character", "\xF0\x9F\xA5\x81 808", true},
    {"512 bytes", std::string(512, 'k'), true},
    {"512 bytes of 2-byte characters",
     [] {
         // 256 characters of two bytes each reach the limit of 512 exactly.
         std::string s;
         for (int i = 0; i < 256; ++i) s += "\xC3\xA9";
         return s;
     }(),
     true},
    {"513 bytes", std::string(513, 'k'), false},
    {"511 bytes and a 2-byte character", std::string(511, 'k') + "\xC3\xA9", false},
};

TEST(PresetNames, EncoderAppliesTheNameRules) {
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.what);
        const Encoded e = encode(UserPreset{c.name, defaultSound()});
        EXPECT_EQ(e.ok, c.valid);
        if (c.valid) {
            // 20 bytes of fixed fields, 564 of records and 4 of checksum are 588, to which the
            // name adds its bytes.
            EXPECT_EQ(e.bytes.size(), 588 + c.name.size());
            EXPECT_EQ(e.error, "");
        } else {
            EXPECT_EQ(e.error, nameRules);
            EXPECT_EQ(e.bytes, (Bytes{1, 2, 3}));
        }
    }
}

TEST(PresetNames, DecoderAppliesTheSameRules) {
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.what);
        // Built by hand, because the encoder would refuse the bad names and they could never reach
        // the decoder.
        const Bytes bytes = Layout{.name = c.name}.bytes();
        if (c.valid) {
            const Decoded d = decode(bytes);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.preset.name, c.name);
        } else {
            // Longer than 512 bytes is a broken layout before it is a bad name.
            expectRejected(bytes, c.name.size() > 512 ? incomplete : badName);
        }
    }
}

struct ValueCase {
    double value;
    bool valid;
};

// The limits 0 and 1 belong to the range, and the next double above 1.0 does not. -0.0 is valid
// since it compares equal to 0. NaN makes every ordered comparison false, so a check of the form
// "below 0 or above 1" would let it through.
const ValueCase valueCases[] = {
    {0.0, true},        {1.0, true},   {-0.0, true},
    {tiny, true},       {0.5, true},   {std::nextafter(1.0, 2.0), false},
    {1.0000001, false}, {-0.5, false}, {-tiny, false},
    {nan, false},       {inf, false},  {-inf, false},
    {2.0, false},
};

TEST(PresetValues, EncoderRefusesSoundSettingsOutsideZeroToOne) {
    for (const ValueCase& c : valueCases) {
        // The first, a middle and the last sound setting, so a loop that starts late or stops
        // early is noticed.
        for (unsigned at : {0u, 23u, 46u}) {
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at " << at);
            UserPreset preset{"Kick", defaultSound()};
            preset.values[at] = c.value;
            const Encoded e = encode(preset);
            EXPECT_EQ(e.ok, c.valid);
            if (c.valid) {
                // The sign of -0.0 survives the trip.
                const Decoded d = decode(e.bytes);
                ASSERT_TRUE(d.ok) << d.error;
                EXPECT_TRUE(sameBits(d.preset.values[at], c.value));
            } else {
                EXPECT_EQ(e.error, valueRules);
                EXPECT_EQ(e.bytes, (Bytes{1, 2, 3}));
            }
        }
    }
}

TEST(PresetValues, DecoderRefusesTheSameSettings) {
    for (const ValueCase& c : valueCases) {
        for (unsigned at : {0u, 23u, 46u}) {
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at " << at);
            Layout layout;
            // Records are in key order here, so position and key are the same number.
            layout.records[at].value = c.value;
            if (c.valid) {
                const Decoded d = decode(layout.bytes());
                ASSERT_TRUE(d.ok) << d.error;
                EXPECT_TRUE(sameBits(d.preset.values[at], c.value));
            } else {
                expectRejected(layout.bytes(), badValue);
            }
        }
    }
}

// Indices 47 to 50 may hold anything, even NaN. The bytes must equal those of an untouched preset,
// which shows that the values neither block saving nor leak into the file.
TEST(PresetValues, PerformanceControlsAreNeitherCheckedNorWritten) {
    const Encoded plain = encode(UserPreset{"Kick", defaultSound()});
    ASSERT_TRUE(plain.ok);
    for (double wild : {nan, inf, -0.5, 2.0}) {
        UserPreset preset{"Kick", defaultSound()};
        for (unsigned i = soundParamCount; i < paramCount; ++i) preset.values[i] = wild;
        const Encoded e = encode(preset);
        ASSERT_TRUE(e.ok) << "value " << wild;
        EXPECT_EQ(e.bytes, plain.bytes);
    }
}

TEST(PresetDecoder, FillsEverythingWithoutARecordWithDefaults) {
    // One record is enough for a complete file: the remaining settings need not be present.
    const Decoded d = decode(Layout{.records = {{5, 0.25}}}.bytes());
    ASSERT_TRUE(d.ok) << d.error;
    SoundValues expected = defaultSound();
    expected[5] = 0.25;
    EXPECT_EQ(d.preset.values, expected);  // 47..50 too, although the destination held 0.77
    EXPECT_EQ(d.preset.name, "Kick");
}

TEST(PresetDecoder, AcceptsRecordsInAnyOrder) {
    SoundValues values{};
    // Gives each index a different value, so a record stored under the wrong key is noticed. All
    // of them are exact in binary and in range: index 46 gets 47/64.
    for (unsigned i = 0; i < paramCount; ++i) values[i] = (i + 1) / 64.0;
    Layout reversed{.records = recordsOf(values)};
    std::reverse(reversed.records.begin(), reversed.records.end());
    const Decoded d = decode(reversed.bytes());
    ASSERT_TRUE(d.ok) << d.error;
    for (unsigned i = 0; i < soundParamCount; ++i) EXPECT_EQ(d.preset.values[i], values[i]);
}

struct Rejection {
    const char* what;
    Bytes bytes;
    // Refers to one of the message constants above, which exist for the whole run, and so makes no
    // copy.
    const std::string& message;
};

// Cuts the file or pads it with zeros. It takes its argument by value, so the caller's bytes stay
// as they are.
Bytes resized(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Makes 48 records. As all 47 sound keys are already in use, a further valid key is necessarily a
// duplicate.
std::vector<Record> withExtra(Record extra) {
    auto records = recordsOf(defaultSound());
    records.push_back(extra);
    return records;
}

TEST(PresetDecoder, ReportsTheFirstFailingCheckAndLeavesThePresetAlone) {
    const Bytes valid = Layout{}.bytes();
    // Cases with two faults pin down which is reported. A count of 46 asks for 580 bytes where 592
    // are present, so the layout fails before the checksum. A name length of 0xFFFFFFF0 would wrap
    // around in a 32-bit sum and must not pass as small. The name C3 is followed by a key starting
    // with 80: together they would be a valid character, so the name check has to stop at the
    // name's end. Within a record the key is checked before the value, and an earlier record
    // before a later one.
    const Rejection cases[] = {
        {"empty", {}, notPreset},
        {"23 bytes", Bytes(valid.begin(), valid.begin() + 23), notPreset},
        {"65537 bytes", resized(valid, 65537), notPreset},
        {"wrong magic", Layout{.magic = "TARRABEl"}.bytes(), notPreset},
        {"wrong magic and version", Layout{.magic = "KICKDRUM", .version = 2}.bytes(), notPreset},

        {"version 2", Layout{.version = 2}.bytes(), badVersion},
        {"version 0", Layout{.version = 0}.bytes(), badVersion},
        {"version 2 and no records", Layout{.version = 2, .records = {}}.bytes(), badVersion},

        {"no records", Layout{.records = {}}.bytes(), incomplete},
        {"52 records", Layout{.count = 52}.bytes(), incomplete},
        {"count field too small", Layout{.count = 46}.bytes(), incomplete},
        {"count field huge", Layout{.count = 0xFFFFFFFF}.bytes(), incomplete},
        {"name length field too large", Layout{.nameSize = 5}.bytes(), incomplete},
        {"name length field huge", Layout{.nameSize = 0xFFFFFFF0}.bytes(), incomplete},
        {"one byte missing", Bytes(valid.begin(), valid.end() - 1), incomplete},
        {"one byte extra", resized(valid, valid.size() + 1), incomplete},
        {"65536 bytes", resized(valid, 65536), incomplete},
        {"incomplete and damaged", Layout{.count = 46, .crc = 1}.bytes(), incomplete},

        {"damaged", Layout{.crc = 0}.bytes(), damaged},
        {"damaged with a bad name", Layout{.name = "\t", .crc = 0}.bytes(), damaged},

        {"zero-length name", Layout{.name = ""}.bytes(), badName},
        // A sequence cut off by the end of the name must not borrow the key's first byte.
        {"name cut off before a key that could end it",
         Layout{.name = "\xC3", .records = {{0x80, 0.5}}}.bytes(), badName},
        {"bad name and duplicate key",
         Layout{.name = "\x80", .records = withExtra({0, 0.5})}.bytes(), badName},

        {"key 47", Layout{.records = {{47, 0.5}}}.bytes(), badKey},
        {"key 50", Layout{.records = {{3, 0.5}, {50, 0.5}}}.bytes(), badKey},
        {"key 2^32-1", Layout{.records = {{0xFFFFFFFF, 0.5}}}.bytes(), badKey},
        {"duplicate key", Layout{.records = {{7, 0.5}, {7, 0.5}}}.bytes(), badKey},
        {"48 records", Layout{.records = withExtra({46, 0.5})}.bytes(), badKey},
        {"key checked before value", Layout{.records = {{7, 0.5}, {7, nan}}}.bytes(), badKey},

        {"value checked in file order", Layout{.records = {{7, nan}, {7, 0.5}}}.bytes(), badValue},
        {"bad value before a bad key", Layout{.records = {{1, 1.5}, {99, 0.5}}}.bytes(), badValue},
    };
    for (const Rejection& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.bytes, c.message);
    }
}

TEST(PresetDecoder, AnySingleByteChangeIsCaught) {
    // The 2-byte character ensures that changes also hit part of a UTF-8 sequence. The result is
    // still the checksum message, as that check comes before the name's.
    const Bytes valid = Layout{.name = "Sub \xC3\xA9"}.bytes();
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // The lowest bit, the highest bit and all bits. None of them is zero, so the byte really
        // changes each time.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "offset " << at << " xor " << int{flip});
            Bytes changed = valid;
            changed[at] ^= flip;
            // The field that holds the offset decides the message: magic 0 to 7, version 8 to 11,
            // the two counts 12 to 19. Beyond these the checksum catches the change, including one
            // in its own four bytes. A CRC-32 detects any error confined to a single byte.
            const std::string& expected = at < 8    ? notPreset
                                          : at < 12 ? badVersion
                                          : at < 20 ? incomplete
                                                    : damaged;
            expectRejected(changed, expected);
        }
    }
}

TEST(PresetSoundComparison, ToleratesTinyDifferencesInTheSoundOnly) {
    for (unsigned at = 0; at < soundParamCount; ++at) {
        // Both start out equal, so the index under test alone decides the result.
        SoundValues a = defaultSound(), b = defaultSound();
        a[at] = 0.0;
        // With the other side at 0.0 the difference is exactly this number, without rounding. A
        // difference of 1e-5 still counts as the same sound, and the next larger double does not.
        b[at] = 1e-5;
        EXPECT_TRUE(sameSound(a, b)) << "index " << at;
        EXPECT_TRUE(sameSound(b, a)) << "index " << at;
        b[at] = std::nextafter(1e-5, 1.0);
        EXPECT_FALSE(sameSound(a, b)) << "index " << at;
        EXPECT_FALSE(sameSound(b, a)) << "index " << at;
        b[at] = nan;
        // A NaN must not pass as a tiny difference, although the comparison "greater than 1e-5" is
        // false for it.
        EXPECT_FALSE(sameSound(a, b)) << "index " << at;
    }
    // Performance controls do not belong to the sound: neither the largest possible difference nor
    // a NaN there may make two sounds differ.
    for (unsigned at = soundParamCount; at < paramCount; ++at) {
        SoundValues a = defaultSound(), b = defaultSound();
        a[at] = 0.0;
        b[at] = 1.0;
        EXPECT_TRUE(sameSound(a, b)) << "index " << at;
        b[at] = nan;
        EXPECT_TRUE(sameSound(a, b)) << "index " << at;
    }
}

}  // namespace
}  // namespace tarrabel
