// VST 3 preset files as the host writes and reads them: the documented byte layout, damaged
// files refused with a message, and meta information that keeps any preset name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "VstPresetFile.h"

namespace tarrabel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The three parts have different sizes (3, 2 and 4 bytes), so parts written in the wrong order
// would show up as wrong offsets. The class id mixes upper and lower case hexadecimal digits, and
// both must be kept.
const VstPreset sample{"0123456789ABCDEF0123456789abcdef", {1, 2, 3}, {4, 5}, "<x/>"};

// Copies the bytes out because fields need not be aligned: the entry count of the sample sits at
// offset 61. The caller makes sure that the whole field lies inside the file.
template <typename Int>
Int intAt(const Bytes& bytes, std::size_t at) {
    Int value{};
    std::memcpy(&value, &bytes[at], sizeof value);  // the file and the test machine: LE
    return value;
}

// Overwrites a field in place without changing the file size. Callers name Int explicitly, since
// it decides how many bytes are written: a plain -1 would fill only half of a 64-bit offset.
template <typename Int>
void setInt(Bytes& bytes, std::size_t at, Int value) {
    std::memcpy(&bytes[at], &value, sizeof value);
}

std::string textAt(const Bytes& bytes, std::size_t at, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(&bytes[at]), length);
}

TEST(VstPresetFile, WritesTheDocumentedLayout) {
    const Bytes bytes = encodeVstPreset(sample);
    // Header: id, version, class id, offset of the chunk list.
    EXPECT_EQ(textAt(bytes, 0, 4), "VST3");
    EXPECT_EQ(intAt<std::int32_t>(bytes, 4), 1);
    EXPECT_EQ(textAt(bytes, 8, 32), sample.classId);
    // The header takes 4 + 4 + 32 + 8 = 48 bytes. The three chunks follow without padding, which
    // puts the list at 57.
    const std::int64_t list = 48 + 3 + 2 + 4;
    EXPECT_EQ(intAt<std::int64_t>(bytes, 40), list);
    // The chunks' data back to back, then the list: id, count, (id, offset, size) each.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.begin() + 53), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(textAt(bytes, 53, 4), "<x/>");
    EXPECT_EQ(textAt(bytes, list, 4), "List");
    EXPECT_EQ(intAt<std::int32_t>(bytes, list + 4), 3);
    const struct {
        const char* id;
        std::int64_t offset, size;
    } entries[] = {{"Comp", 48, 3}, {"Cont", 51, 2}, {"Info", 53, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        // An entry has 4 + 8 + 8 = 20 bytes and the first comes after the list's id and count.
        // Entry 1 is therefore at 57 + 8 + 20 = 85.
        const std::size_t at = list + 8 + 20 * i;
        EXPECT_EQ(textAt(bytes, at, 4), entries[i].id);
        EXPECT_EQ(intAt<std::int64_t>(bytes, at + 4), entries[i].offset);
        EXPECT_EQ(intAt<std::int64_t>(bytes, at + 12), entries[i].size);
    }
    // 57 + 8 + 3 * 20 = 125: nothing may follow the last entry.
    EXPECT_EQ(bytes.size(), std::size_t(list + 8 + 60));

    VstPreset read;
    std::string error;
    ASSERT_TRUE(decodeVstPreset(bytes, read, error)) << error;
    EXPECT_EQ(read, sample);

    // Without a controller state or meta information only the component state is listed.
    const VstPreset bare{sample.classId, {9}, {}, ""};
    const Bytes small = encodeVstPreset(bare);
    // One data byte puts the list at 49, and its count comes after the 4-byte id.
    EXPECT_EQ(intAt<std::int32_t>(small, 49 + 4), 1);
    // The destination still holds the full sample here, so equality also proves that decoding
    // empties the parts the file does not list.
    ASSERT_TRUE(decodeVstPreset(small, read, error)) << error;
    EXPECT_EQ(read, bare);
}

TEST(VstPresetFile, RefusesDamagedFilesAndSaysWhy) {
    const Bytes good = encodeVstPreset(sample);
    // Positions in the encoded sample: the "Comp" entry is at 65 and the "Cont" entry at 85. They
    // hold only as long as the sample's part sizes stay the same.
    const std::size_t list = 57, comp = list + 8, cont = comp + 20;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        // A piece of the expected error text, not the whole, so the rest of the wording may
        // change.
        const char* message;
    };
    // Each case breaks one thing in an otherwise good file. With a count of 4 the list would need
    // 88 bytes but has 68. A component chunk of 10 bytes would run from 48 to 58, past the list at
    // 57. The huge chunk's offset plus size, 51 + INT64_MAX, does not fit in 64 signed bits, so a
    // check that simply adds the two would overflow.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "too short"},
        {"header cut", [](Bytes& b) { b.resize(47); }, "too short"},
        {"foreign id", [](Bytes& b) { b[0] = 'X'; }, "not a VST 3 preset"},
        {"version 2", [](Bytes& b) { b[4] = 2; }, "version 2"},
        {"class id not hex", [](Bytes& b) { b[20] = 'G'; }, "hexadecimal"},
        {"list past the end", [](Bytes& b) { setInt<std::int64_t>(b, 40, std::int64_t(b.size())); },
         "outside"},
        {"list in the header", [](Bytes& b) { setInt<std::int64_t>(b, 40, 16); }, "outside"},
        {"list offset negative", [](Bytes& b) { setInt<std::int64_t>(b, 40, -1); }, "outside"},
        {"no list id", [=](Bytes& b) { b[list] = 'X'; }, "list is missing"},
        {"count negative", [=](Bytes& b) { setInt<std::int32_t>(b, list + 4, -1); }, "count"},
        {"count too large", [=](Bytes& b) { setInt<std::int32_t>(b, list + 4, 1 << 30); }, "count"},
        {"one entry more", [=](Bytes& b) { setInt<std::int32_t>(b, list + 4, 4); }, "cut short"},
        {"last byte cut", [](Bytes& b) { b.pop_back(); }, "cut short"},
        {"bytes appended", [](Bytes& b) { b.push_back(0); }, "follow"},
        {"chunk into the list", [=](Bytes& b) { setInt<std::int64_t>(b, comp + 12, 10); }, "Comp"},
        {"chunk size negative", [=](Bytes& b) { setInt<std::int64_t>(b, comp + 12, -3); }, "Comp"},
        {"chunk in the header", [=](Bytes& b) { setInt<std::int64_t>(b, comp + 4, 0); }, "Comp"},
        {"huge chunk", [=](Bytes& b) { setInt<std::int64_t>(b, cont + 12, INT64_MAX); }, "Cont"},
        {"two component states", [=](Bytes& b) { std::memcpy(&b[cont], "Comp", 4); }, "two"},
        {"no component state", [=](Bytes& b) { std::memcpy(&b[comp], "Prog", 4); }, "no comp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        // Filled beforehand, so that the comparison at the end of the loop shows a refused file
        // leaves the destination as it was.
        VstPreset read{"untouched", {7}, {}, ""};
        std::string error;
        EXPECT_FALSE(decodeVstPreset(bytes, read, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(read, (VstPreset{"untouched", {7}, {}, ""}));
    }

    // A chunk of a kind this host does not use is skipped.
    Bytes other = good;
    // cont + 20 is the third entry, "Info". Renaming it loses just the meta information, while the
    // same change to "Comp" above makes the file unusable.
    std::memcpy(&other[cont + 20], "Prog", 4);
    VstPreset read;
    std::string error;
    ASSERT_TRUE(decodeVstPreset(other, read, error)) << error;
    EXPECT_EQ(read.metaInfo, "");
    EXPECT_EQ(read.componentState, sample.componentState);
}

TEST(VstPresetFile, MetaInformationKeepsAnyName) {
    // The names hold a double space, every character that XML reserves, and UTF-8 beyond ASCII.
    // Each must come back unchanged after escaping and reading.
    for (const std::string name :
         {"01  Warehouse 909", "Kick & \"Snare\" <1> 'x'", "Grosse caisse \xC3\xA9t\xC3\xA9"}) {
        SCOPED_TRACE(name);
        const std::string xml = metaInfoXml({name, "Drum", "Tarrabel", "Instrument|Drum"});
        EXPECT_EQ(metaAttribute(xml, nameAttribute), name);
        EXPECT_EQ(metaAttribute(xml, categoryAttribute), "Drum");
        EXPECT_EQ(metaAttribute(xml, plugInNameAttribute), "Tarrabel");
        EXPECT_EQ(metaAttribute(xml, plugInCategoryAttribute), "Instrument|Drum");
        EXPECT_EQ(metaAttribute(xml, "MediaType"), "VstPreset");
    }
    // Another writer's spelling: other attribute order, single quotes, numeric references.
    const std::string foreign =
        "<MetaInfo><Attr type='string' value='A&#38;B &#x263A;' id='Name'/>"
        "<Attr id=\"Empty\"/></MetaInfo>";
    // Both decimal and hexadecimal references are resolved: &#38; gives "&", and &#x263A; becomes
    // the three UTF-8 bytes E2 98 BA.
    EXPECT_EQ(metaAttribute(foreign, "Name"), "A&B \xE2\x98\xBA");
    // An element without a value counts as absent and does not give an empty string. The same goes
    // for a value whose closing quote is missing.
    EXPECT_EQ(metaAttribute(foreign, "Empty"), std::nullopt);
    EXPECT_EQ(metaAttribute(foreign, "Missing"), std::nullopt);
    EXPECT_EQ(metaAttribute("<Attr id=\"Name\" value=\"cut", "Name"), std::nullopt);
}

TEST(VstPresetFile, FilesRoundTripAndUnreadableOnesSayWhich) {
    // A random number and the clock make the name unique, so test runs at the same time do not
    // share or delete each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tarrabel-vstpreset-" + std::to_string(std::random_device{}()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "01  Warehouse 909.vstpreset";
    std::string error;
    ASSERT_TRUE(writeVstPresetFile(file, sample, error)) << error;
    VstPreset read;
    ASSERT_TRUE(readVstPresetFile(file, read, error)) << error;
    EXPECT_EQ(read, sample);

    // The message has to name the file, so the user can tell which of several presets failed.
    EXPECT_FALSE(readVstPresetFile(folder / "missing.vstpreset", read, error));
    EXPECT_NE(error.find("missing.vstpreset"), std::string::npos) << error;
    // The parent folder "no" does not exist, and the writer must report that instead of creating
    // it.
    EXPECT_FALSE(writeVstPresetFile(folder / "no" / "such.vstpreset", sample, error));
    EXPECT_NE(error.find("such.vstpreset"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarrabel::test
