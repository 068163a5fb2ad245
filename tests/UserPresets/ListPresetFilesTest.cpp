/*
 * Checks which entries of a folder count as user presets, what they are called and in which order
 * they are listed. The extension rule is tested on bare paths first. A parameterized test then
 * builds a real folder from each ListCase, lists it and compares names and order in one step.
 * Single tests cover folders that cannot be opened and the path from saving through listing to
 * reading. What file systems treat differently is split by platform: unpaired surrogates on
 * Windows, symbolic links, control characters and invalid UTF-8 elsewhere.
 */
#include "PresetFileFixtures.h"

namespace tarrabel::testing {
namespace {

TEST(PresetExtension, MatchesTheLastExtensionIgnoringAsciiCase) {
    // Only the path text is judged here, and none of these files is created. In the full-width
    // case the following "a" is written as \x61, because a plain "a" would be read as one more
    // hexadecimal digit of \x94.
    const struct {
        const char* path;
        bool preset;
    } cases[] = {
        {"Deep.tarrabel", true},
        {"Deep.TARRABEL", true},
        {"Deep.TarRaBel", true},
        {"a..tarrabel", true},
        {"Deep.Kick.tarrabel", true},
        {"dir/Deep.tarrabel", true},
        {"Kick\xC3\xA9.tarrabel", true},
        {".tarrabel", false},  // a leading dot starts no extension
        {"dir/.tarrabel", false},
        {"Deep.tarrabel.tmp-12-3", false},
        {"Deep.tarrabel.bak", false},
        {"Deep.tarrabe", false},
        {"Deep.tarrabelx", false},
        {"Deep.tarrabel ", false},
        {"Deep.\xEF\xBD\x94\x61rrabel", false},  // a full-width t is no ASCII letter
        {"Deeptarrabel", false},
        {"dir.tarrabel/", false},
        {".", false},
        {"..", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The quotes make a trailing space or an empty path visible in a failure.
        EXPECT_EQ(presetExtension(utf8Path(c.path)), c.preset) << '"' << c.path << '"';
    }
}

// Keeps the order of the listing, so that one comparison of the result covers both selection and
// sorting.
std::vector<std::string> namesOf(const std::vector<PresetFile>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const PresetFile& file : files) {
        names.push_back(file.name);
    }
    return names;
}

// Folder contents (a trailing "/" makes a subfolder) and the names listed, in order.
struct ListCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* label;
    std::vector<std::string> entries;
    std::vector<std::string> listed;
};

// The scratch folder supplies the place to write to, the parameter interface the case to build
// there.
class ListFolder : public ScratchFolder, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFolder, ListsPresetFilesInDisplayOrder) {
    for (const std::string& entry : GetParam().entries) {
        // back() needs a non-empty entry, so no case may contain an empty string.
        if (entry.back() == '/') {
            fs::create_directory(folder / utf8Path(entry.substr(0, entry.size() - 1)));
        } else {
            // A single zero byte is no readable preset. That it is still listed shows that the
            // listing goes by the name and does not decode contents.
            writeBytes(folder / utf8Path(entry), Bytes{0});
        }
    }
    // A successful listing, even an empty one, must clear an old message.
    std::string error = "stale";
    const std::vector<PresetFile> files = listPresetFiles(folder, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(namesOf(files), GetParam().listed);
    for (const PresetFile& file : files) {
        EXPECT_EQ(file.path.parent_path(), folder);
        EXPECT_TRUE(presetExtension(file.path)) << file.path;
        // The path keeps the spelling found on disk: "c.TARRABEL" is listed as "c" but must still
        // be opened under its own extension.
        EXPECT_EQ(file.path.stem(), utf8Path(file.name));
    }
}

// Sorting applies to the names without extension. With it, "Kick 10.tarrabel" would come before
// "Kick.tarrabel", as a space (0x20) is lower than a dot (0x2E). Digits are compared as
// characters, not as numbers, so "Kick 10" precedes "Kick 2".
const std::vector<ListCase> listCases = {

    ListCase{
        "OnlyPresetFiles",
        {"b.tarrabel", "A.tarrabel", "c.TARRABEL", "d.txt", "e.tarrabel.tmp-12-3", "f.tarrabel/"},
        {"A", "b", "c"}},
    ListCase{"BareExtensionIsNoPreset", {".tarrabel", "x.tarrabel"}, {"x"}},
    ListCase{"OnlyTheLastExtensionGoes", {"Deep.Kick.tarrabel"}, {"Deep.Kick"}},
    ListCase{"PrefixFirst",
             {"Kick 2.tarrabel", "Kick.tarrabel", "Kick 10.tarrabel"},
             {"Kick", "Kick 10", "Kick 2"}},
    // Letters fold to lower case: "_" (0x5F) sorts before "a" (0x61) but after "A".
    ListCase{"FoldsToLowerCase", {"Ax.tarrabel", "_x.tarrabel", "ay.tarrabel"}, {"_x", "Ax", "ay"}},
    // Non-ASCII letters are not folded; their UTF-8 bytes are all 0x80 or above.
    ListCase{
        "NonAsciiByBytes",
        {"\xC3\x89lan.tarrabel", "Zed.tarrabel", "apple.tarrabel", "\xC3\xA9t\xC3\xA9.tarrabel"},
        {"apple", "Zed", "\xC3\x89lan", "\xC3\xA9t\xC3\xA9"}},
    ListCase{"Empty", {}, {}},
    // One rule on every system: only names a preset can have are listed. Windows
    // refuses control characters in file names; the rest is refused here.
    ListCase{"OnlyPresetNames",
             {"Fine.tarrabel", "   .tarrabel", "Del\x7F.tarrabel", " Lead.tarrabel",
              "\xE2\x80\xAEtl.tarrabel", "a&b%c.tarrabel"},
             {" Lead", "a&b%c", "Fine", "\xE2\x80\xAEtl"}}
#ifndef _WIN32
    ,
    ListCase{"NoControlCharactersOrInvalidUtf8",
             {"Tab\there.tarrabel", "New\nline.tarrabel", "Bad\xFFname.tarrabel",
              "Cut\xC3.tarrabel", "Ok.tarrabel"},
             {"Ok"}}
#endif

};

INSTANTIATE_TEST_SUITE_P(Folders, ListFolder, ::testing::ValuesIn(listCases),
                         [](const auto& info) { return std::string(info.param.label); });

using ListPresetFiles = ScratchFolder;

TEST_F(ListPresetFiles, FolderThatCannotBeOpened) {
    writeBytes(folder / "plain.tarrabel", Bytes{0});
    // A folder that does not exist, a plain file and an empty path all give the same message. The
    // empty path must not be taken for the current folder.
    for (const fs::path& missing : {folder / "missing", folder / "plain.tarrabel", fs::path()}) {
        std::string error;
        EXPECT_TRUE(listPresetFiles(missing, error).empty()) << missing;
        EXPECT_EQ(error, "Cannot open the user preset folder.") << missing;
    }
}

TEST_F(ListPresetFiles, FindsWhatASaveWrote) {
    std::string error;
    ASSERT_TRUE(writePresetFile(folder / "Deep.tarrabel", samplePreset("Deep"), error)) << error;
    const auto files = listPresetFiles(folder, error);
    ASSERT_EQ(files.size(), 1u);
    UserPreset preset;
    // Reads through the path from the listing, which must therefore be usable as it stands.
    ASSERT_TRUE(readPresetFile(files[0].path, preset, error)) << error;
    EXPECT_EQ(preset.name, "Deep");
}

#ifdef _WIN32
TEST(Utf8FromPath, ConvertsUtf16AndRefusesUnpairedSurrogates) {
    std::string utf8 = "stale";
    EXPECT_TRUE(utf8FromPath(fs::path(L"Kick\u00E9 \U0001F941"), utf8));
    // U+1F941 is a surrogate pair in UTF-16 and must be joined into one 4-byte sequence, not
    // converted half by half.
    EXPECT_EQ(utf8, "Kick\xC3\xA9 \xF0\x9F\xA5\x81");
    EXPECT_TRUE(utf8FromPath(fs::path(), utf8));
    EXPECT_EQ(utf8, "");
    // A high surrogate followed by an ordinary letter, then a low one on its own: neither has a
    // UTF-8 form, so the conversion reports failure.
    EXPECT_FALSE(utf8FromPath(fs::path(std::wstring{L'a', wchar_t(0xD800), L'b'}), utf8));
    EXPECT_FALSE(utf8FromPath(fs::path(std::wstring{wchar_t(0xDC00)}), utf8));
}

TEST_F(ListPresetFiles, NameWithoutUtf8FormIsLeftOut) {
    const fs::path odd = folder / fs::path(std::wstring{L'x', wchar_t(0xD800), L'.', L't', L'a',
                                                        L'r', L'r', L'a', L'b', L'e', L'l'});
    {
        std::ofstream out(odd, std::ios::binary);
        if (!out.is_open()) {
            GTEST_SKIP() << "this file system refuses unpaired surrogates in names";
        }
    }
    writeBytes(folder / "plain.tarrabel", Bytes{0});
    std::string error;
    const auto files = listPresetFiles(folder, error);
    // Leaving the name out is not an error: the other presets are still listed and no message
    // appears.
    EXPECT_EQ(error, "");
    EXPECT_EQ(namesOf(files), std::vector<std::string>{"plain"});
}
#else
// The links' targets lie in a sibling folder, so the listed folder holds nothing but links. The
// working one appears under its own name, "Linked", not its target's. A link without a target and
// a link to a folder are passed over without an error.
TEST_F(ListPresetFiles, FollowsSymbolicLinksToFilesOnly) {
    const fs::path elsewhere = folder / "elsewhere";
    const fs::path listed = folder / "listed";
    fs::create_directories(elsewhere / "folder.tarrabel");
    fs::create_directories(listed);
    writeBytes(elsewhere / "real.tarrabel", Bytes{0});
    fs::create_symlink(elsewhere / "real.tarrabel", listed / "Linked.tarrabel");
    fs::create_symlink(elsewhere / "gone.tarrabel", listed / "Broken.tarrabel");
    fs::create_directory_symlink(elsewhere / "folder.tarrabel", listed / "Folder.tarrabel");
    std::string error;
    const auto files = listPresetFiles(listed, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(namesOf(files), std::vector<std::string>{"Linked"});
}
#endif

}  // namespace
}  // namespace tarrabel::testing
