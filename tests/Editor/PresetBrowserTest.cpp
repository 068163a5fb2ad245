/*
 * Drives the preset browser through its menu, arrows, buttons and file dialogs, with preset files
 * in a folder on disk and a scripted desktop in place of the real one. That desktop records each
 * request and answers it before the editor's call returns, so a test sets the answer first, acts,
 * and then reads the outcome from the desktop's lists and the controller. Lists recorded by the
 * desktop pile up, which is why tests clear them between steps. Menu commands tie the parts
 * together: 100 plus the index for factory presets, 1000 plus the list position for user presets,
 * small numbers for the fixed entries.
 */
#include "../UserPresets/PresetFileFixtures.h"
#include "Core/FactoryPresets.h"
#include "Editor/DisplayText.h"
#include "Editor/PresetMenu.h"
#include "Editor/ProposedName.h"
#include "EditorFixture.h"

namespace tarrabel::test {
namespace {

using testing::Bytes;
using testing::encoded;
using testing::readBytes;
using testing::samplePreset;
using testing::utf8Path;
using testing::writeBytes;

#ifdef _WIN32
constexpr const char* cannotLocate = "Cannot locate your Windows user folder.";
constexpr const char* cannotShow = "Cannot open the preset folder in Explorer.";
// Fine as a file name, too long (600 UTF-8 bytes) as a preset name.
const std::string rejectedStem = [] {
    // Each round adds one character of three bytes but one UTF-16 unit. The stem is thus 200 units
    // for Windows, which fits a file name, and 600 bytes for the preset name check, whose limit is
    // 512.
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xE7\x95\x8C";
    return s;
}();
#else
constexpr const char* cannotLocate = "Cannot locate your home folder.";
constexpr const char* cannotShow = "Cannot open the preset folder in a file manager.";
// POSIX file systems accept a tab in a file name, while Windows does not. The long stem would not
// do here, since common file systems limit a name to 255 bytes.
const std::string rejectedStem = "Tab\tName";  // a control character
#endif
constexpr const char* cannotCreate = "Cannot create your user preset folder.";
constexpr const char* placeholder = "No presets yet - use SAVE AS...";

// Gives each test a user preset folder that exists, plus helpers to fill it and to read the menu
// the editor asked for.
class PresetBrowserTest : public AttachedEditorTest {
protected:
    void SetUp() override {
        AttachedEditorTest::SetUp();
        // Made up front so that tests can write files before the browser has looked at the folder.
        fs::create_directories(folder);
    }

    // The stem is UTF-8. The extension is joined on before the conversion, so a dot in the stem
    // does no harm, as it would with replace_extension.
    fs::path file(const std::string& stem) const { return folder / utf8Path(stem + ".tarrabel"); }

    // A preset file named `stem` holding a distinct sound (its stored name is `stem` too
    // unless given).
    UserPreset addFile(const std::string& stem, double shift, const std::string& stored = "") {
        // The returned preset lets a test compare sounds later without reading the file back.
        // Different shifts keep the sounds apart; an empty `stored` means "same as the stem", so a
        // file with an empty stored name cannot be made this way.
        UserPreset preset = samplePreset(stored.empty() ? stem : stored, shift);
        writeBytes(file(stem), encoded(preset));
        return preset;
    }

    // Opens the menu and returns what was shown. The reference points into desktop->menus, so it
    // is dead after the next call, which clears that list. The answer set in chooseMenu is carried
    // out too; by default it is 0, a dismissal.
    const Menu& openMenu() {
        desktop->menus.clear();
        editor->presetMenu();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_EQ(desktop->menus.size(), 1u);
        return desktop->menus.back().menu;
    }
    // The factory submenu comes first and the user submenu second. at() throws if an entry is
    // missing, which fails the test instead of reading past the end.
    static const std::vector<MenuItem>& factoryItems(const Menu& menu) {
        return menu.items.at(0).submenu;
    }
    static const std::vector<MenuItem>& userItems(const Menu& menu) {
        return menu.items.at(1).submenu;
    }
    // Collects the marks of both submenus, factory first. Comparing with a single command
    // therefore also shows that nothing is marked in the other submenu.
    static std::vector<int> checkedCommands(const Menu& menu) {
        std::vector<int> checked;
        for (const MenuItem& item : factoryItems(menu))
            if (item.checked) checked.push_back(item.command);
        for (const MenuItem& item : userItems(menu))
            if (item.checked) checked.push_back(item.command);
        return checked;
    }

    // Compares the sound alone; the name is checked separately through userPreset().
    bool sameAsCurrent(const UserPreset& preset) {
        return sameSound(controller->soundValues(), preset.values);
    }
};

TEST_F(PresetBrowserTest, MenuOfAnEmptyFolderHoldsThePlaceholder) {
    fs::remove(folder);  // created again on the way
    // Preset 3 should put the one mark on command 103.
    controller->loadPreset(3);
    const Menu& menu = openMenu();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(desktop->messages.empty());

    Menu expected;
    MenuItem factory = commandItem("FACTORY PRESETS", 0);
    for (int i = 0; i < factoryPresetCount; ++i) {
        factory.submenu.push_back(commandItem(presets()[i].name, 100 + i, i == 3));
    }
    MenuItem user = commandItem("USER PRESETS", 0);
    // Command 0 is what a dismissed menu gives as well, so the placeholder can lead to no action
    // of its own.
    user.submenu.push_back(commandItem(placeholder, 0, false, true));
    MenuItem separator;
    separator.separator = true;
    expected.items = {factory,
                      user,
                      separator,
                      commandItem("Save as...", 1),
                      commandItem("Load file...", 2),
                      commandItem("Open user preset folder", 3)};
    // Compares the whole tree at once: texts, commands, marks and order.
    EXPECT_EQ(menu, expected);
    EXPECT_EQ(desktop->menus.back().x, 478);
    EXPECT_EQ(desktop->menus.back().y, 72);

    // The menu position follows the scale factor: 478 * 1.5 = 717 and 72 * 1.5 = 108.
    view->setContentScaleFactor(1.5f);
    openMenu();
    EXPECT_EQ(desktop->menus.back().x, 717);
    EXPECT_EQ(desktop->menus.back().y, 108);

    // A sound that matches no factory preset checks nothing.
    controller->setParamNormalized(2, 0.123456);
    // Shows that the mark follows the sound and not the preset loaded last.
    EXPECT_TRUE(checkedCommands(openMenu()).empty());
}

// The folder can fail in two ways, not found or not creatable, and both must leave the factory
// presets usable.
TEST_F(PresetBrowserTest, FailingFolderIsReportedAndTheBrowserGoesOnWithoutUserPresets) {
    struct Case {
        bool found, creatable;
        const char* message;
    };
    for (const Case& c : {Case{false, true, cannotLocate}, Case{true, false, cannotCreate}}) {
        SCOPED_TRACE(c.message);
        // Read by the fixture when the editor asks for the folder, so the failure can be switched
        // on after the editor is attached.
        folderFound = c.found;
        folderCreatable = c.creatable;
        desktop->messages.clear();

        const Menu& menu = openMenu();
        // The menu still opens, and its user part looks like that of an empty folder.
        ASSERT_EQ(userItems(menu).size(), 1u);
        EXPECT_EQ(userItems(menu)[0].text, placeholder);

        // From the last factory preset the next step would enter the user presets; with none
        // available it wraps to 0.
        controller->loadPreset(19);
        editor->stepPreset(+1);
        EXPECT_EQ(controller->presetIndex(), 0);

        click(650, 85);  // "SAVE AS..."
        click(760, 85);  // "LOAD..."
        click(840, 85);  // "FOLDER"
        EXPECT_TRUE(desktop->dialogs.empty());
        EXPECT_TRUE(desktop->openedFolders.empty());
        // One message for every action that needs the folder: the menu, the arrow step and the
        // three buttons make five.
        EXPECT_EQ(desktop->messages, std::vector<std::string>(5, c.message));
    }
}

TEST_F(PresetBrowserTest, UserItemsShowNamesAsTheyAreAndCheckTheRememberedOne) {
    // Written out of order on purpose: commands count from 1000 in sorted order, so A gets 1000
    // although it was added last.
    addFile("B", 0.2);
    addFile("Rock & Roll", 0.3);
    addFile("A", 0.1);
    // A user preset whose sound is factory preset 2's: still only the user item is checked.
    UserPreset same{"Same", presets()[2].values};
    writeBytes(file("Same"), encoded(same));
    editor->loadFile(file("Same"));
    // Makes sure the sound really equals factory preset 2. Without that, the missing mark on
    // command 102 would prove nothing.
    ASSERT_EQ(controller->presetIndex(), 2);

    const Menu& menu = openMenu();
    std::vector<std::pair<std::string, int>> items;
    // The ampersand is plain at this level; doubling it for display is left to the Win32 menu.
    for (const MenuItem& item : userItems(menu)) items.emplace_back(item.text, item.command);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{
                         {"A", 1000}, {"B", 1001}, {"Rock & Roll", 1002}, {"Same", 1003}}));
    EXPECT_EQ(checkedCommands(menu), std::vector<int>{1003});

    editor->loadFile(file("Rock & Roll"));
    EXPECT_EQ(checkedCommands(openMenu()), std::vector<int>{1002});
}

// Runs one command of each kind, and some that belong to no item, through the same menu call.
TEST_F(PresetBrowserTest, MenuCommandsAreCarriedOutAndRedrawn) {
    addFile("A", 0.1);
    const UserPreset b = addFile("B", 0.2);
    struct Case {
        int command;
        int factory;       // presetIndex() afterwards, or -2: not checked
        const char* user;  // remembered name afterwards
        std::size_t dialogs, folders;
    };
    // With two user files the valid user commands are 1000 and 1001, and the 20 factory presets
    // end at 119. So 1002 and 120 lie just past the lists and must change nothing, like the
    // dismissal 0.
    const Case cases[] = {
        {105, 5, "", 0, 0}, {1001, -2, "B", 0, 0}, {1, 0, "", 1, 0},    {2, 0, "", 1, 0},
        {3, 0, "", 0, 1},   {0, 0, "", 0, 0},      {1002, 0, "", 0, 0}, {120, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Gives each case the same start. It also drops the user preset remembered by an earlier
        // case, else "B" would still be named after the case with command 1001.
        controller->loadPreset(0);
        desktop->dialogs.clear();
        desktop->openedFolders.clear();
        // The lambda stays installed after the loop and refers to an element of `cases`, which
        // lives until the end of the test.
        desktop->chooseMenu = [&c](const Menu&) { return c.command; };
        const int before = window->invalidations;
        editor->presetMenu();
        // A redraw is expected even when the menu was dismissed or the command is unknown.
        EXPECT_GT(window->invalidations, before);
        if (c.factory != -2) {
            EXPECT_EQ(controller->presetIndex(), c.factory);
        }
        EXPECT_EQ(controller->userPreset().name, c.user);
        EXPECT_EQ(desktop->dialogs.size(), c.dialogs);
        EXPECT_EQ(desktop->openedFolders.size(), c.folders);
    }
    EXPECT_TRUE(desktop->messages.empty());
    // Still answered with 120 from the last case, so the sound remains that of factory preset 0.
    editor->presetMenu();
    controller->editorModel().session().forget();
    desktop->chooseMenu = [](const Menu&) { return 1001; };
    editor->presetMenu();
    // The sound was factory preset 0's until now, so a match with B can come only from the choice
    // made after forget().
    EXPECT_TRUE(sameAsCurrent(b));
}

TEST_F(PresetBrowserTest, ChoiceLoadsWhatWasListedWhenTheMenuOpened) {
    const UserPreset a = addFile("A", 0.1);
    addFile("B", 0.2);
    // Runs while the menu is open, between the listing and the choice. If the folder were listed
    // again for the choice, 1000 would mean "0 Early" and not A.
    desktop->chooseMenu = [this](const Menu&) {
        addFile("0 Early", 0.3);  // would now be listed first
        return 1000;
    };
    editor->presetMenu();
    EXPECT_EQ(controller->userPreset().name, "A");
    EXPECT_TRUE(sameAsCurrent(a));

    // The listed file gone by the time of the choice: the reader's message, nothing changes.
    desktop->chooseMenu = [this](const Menu&) {
        fs::remove(file("B"));
        return 1002;
    };
    // Emptied here so that the check below covers this choice alone and not the loading of A.
    handler.calls.clear();
    // The menu now lists "0 Early", A and B as 1000, 1001 and 1002, so 1002 is B.
    editor->presetMenu();
    ASSERT_EQ(desktop->messages.size(), 1u);
    UserPreset unused;
    std::string error;
    // Asks the reader for its own text, so the test does not depend on the wording.
    readPresetFile(file("B"), unused, error);
    EXPECT_EQ(desktop->messages[0], error);
    EXPECT_EQ(controller->userPreset().name, "A");
    EXPECT_TRUE(handler.calls.empty());
}

// The ring is the 20 factory presets followed by the user presets by name, and then factory preset
// 0 again.
TEST_F(PresetBrowserTest, ArrowsWalkTheRingOfFactoryAndUserPresets) {
    addFile("A", 0.1);
    addFile("B", 0.2);
    // From: a factory preset (>= 0), a user preset, a sound matching nothing ("?"), or a
    // remembered preset whose file is gone ("Gone").
    struct Case {
        int fromFactory;
        const char* fromUser;
        int delta;
        int toFactory;  // -1: the user preset below
        const char* toUser;
    };
    // Going up, 19 leads to A, A to B and B to 0; going down, 0 leads to B and A to 19. From a
    // place that is not on the ring, both directions lead to factory preset 0.
    const Case cases[] = {
        {19, "", +1, -1, "A"},   {-1, "A", +1, -1, "B"}, {-1, "B", +1, 0, ""},
        {0, "", -1, -1, "B"},    {-1, "A", -1, 19, ""},  {7, "", +1, 8, ""},
        {-1, "?", +1, 0, ""},    {-1, "?", -1, 0, ""},   {-1, "Gone", +1, 0, ""},
        {-1, "Gone", -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fromFactory << c.fromUser << " " << c.delta);
        const std::string from = c.fromUser;
        if (c.fromFactory >= 0) {
            controller->loadPreset(c.fromFactory);
        } else if (from == "?") {
            // Loading first clears the remembered preset of the case before; the parameter change
            // then leaves a sound without a match.
            controller->loadPreset(4);
            controller->setParamNormalized(2, 0.123456);
        } else if (from == "Gone") {
            // Remembered without writing a file, so the name is known but the list does not hold
            // it.
            controller->rememberUserPreset(samplePreset("Gone", 0.4));
        } else {
            editor->loadFile(file(from));
        }
        editor->stepPreset(c.delta);
        // Checked for factory targets as well: there the name must be empty, which shows that the
        // step dropped the remembered user preset.
        EXPECT_EQ(controller->userPreset().name, c.toUser);
        if (c.toFactory >= 0) {
            EXPECT_EQ(controller->presetIndex(), c.toFactory);
        }
    }

    // Without user presets the ring is the factory presets alone.
    fs::remove(file("A"));
    // The next steps must notice that the files are gone, so they also cover a changed folder.
    fs::remove(file("B"));
    controller->loadPreset(19);
    editor->stepPreset(+1);
    EXPECT_EQ(controller->presetIndex(), 0);
    editor->stepPreset(-1);
    EXPECT_EQ(controller->presetIndex(), 19);
    EXPECT_TRUE(desktop->messages.empty());
}

// Files that fail to load are stepped over, with one message a step; the ring goes on.
TEST_F(PresetBrowserTest, ArrowsStepOverPresetsThatFailToLoad) {
    addFile("A", 0.1);
    // The names sort the two broken files between A and D, so a step from either side has to cross
    // both.
    writeBytes(file("B damaged"), Bytes{0});
    writeBytes(file("C empty"), Bytes{});
    addFile("D", 0.4);
    const std::string notPreset = "This is not a Tarrabel .tarrabel file.";
    struct Case {
        int fromFactory;  // -1: the user preset below
        const char* fromUser;
        int delta;
        int toFactory;  // -1: the user preset below
        const char* toUser;
        std::string message;  // empty: none
    };
    // The message counts the skipped files and names the first one met: "B damaged" going up from
    // A, "C empty" going down from D. The last two cases cross no broken file and stay silent.
    const Case cases[] = {
        {-1, "A", +1, -1, "D",
         "Skipped 2 presets that cannot be loaded. \"B damaged\": " + notPreset},
        {-1, "D", -1, -1, "A",
         "Skipped 2 presets that cannot be loaded. \"C empty\": " + notPreset},
        {19, "", +1, -1, "A", ""},
        {-1, "D", +1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fromFactory << c.fromUser << " " << c.delta);
        if (c.fromFactory >= 0) {
            controller->loadPreset(c.fromFactory);
        } else {
            editor->loadFile(file(c.fromUser));
        }
        // After the starting preset is loaded, so that only messages of the step itself count.
        desktop->messages.clear();
        editor->stepPreset(c.delta);
        EXPECT_EQ(controller->userPreset().name, c.toUser);
        if (c.toFactory >= 0) {
            EXPECT_EQ(controller->presetIndex(), c.toFactory);
        }
        EXPECT_EQ(desktop->messages, c.message.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
    }

    // Only broken files after the last good one: round to the factory presets.
    fs::remove(file("D"));
    editor->loadFile(file("A"));
    desktop->messages.clear();
    editor->stepPreset(+1);
    // From A the step passes both broken files, finds no user preset left and wraps to factory
    // preset 0, still with one message for the two.
    EXPECT_EQ(controller->presetIndex(), 0);
    EXPECT_EQ(desktop->messages.size(), 1u);
}

// The name comes from the remembered user preset, else from the matching factory preset, else from
// a fixed default.
TEST_F(PresetBrowserTest, SaveDialogProposesANameFromTheCurrentPreset) {
    struct Case {
        int factory;       // loaded first; -1: then changed to match nothing
        const char* user;  // then remembered, if not empty
        const char* proposed;
    };
    // The third case has a matching factory preset too, and the user name wins. Its slash and
    // colon become dashes.
    const Case cases[] = {
        {3, "", "04 Peak Time.tarrabel"},
        {-1, "", "My Tarrabel.tarrabel"},
        {0, "Kick/Snare: v2", "Kick-Snare- v2.tarrabel"},
    };
    for (const Case& c : cases) {
        controller->loadPreset(c.factory < 0 ? 0 : c.factory);
        if (c.factory < 0) controller->setParamNormalized(2, 0.123456);
        // After loadPreset, which would drop the remembered name again.
        if (*c.user) controller->rememberUserPreset(samplePreset(c.user));
        desktop->dialogs.clear();
        // The scripted dialog is cancelled by default, so the request is recorded and no file is
        // written.
        editor->fileDialog(true);
        ASSERT_EQ(desktop->dialogs.size(), 1u);
        const FileDialogRequest& request = desktop->dialogs[0];
        EXPECT_EQ(request.proposedName, c.proposed);
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Save Tarrabel preset - choose a name");
        EXPECT_EQ(request.folder, folder);
    }
    desktop->dialogs.clear();
    editor->fileDialog(false);
    ASSERT_EQ(desktop->dialogs.size(), 1u);
    EXPECT_FALSE(desktop->dialogs[0].save);
    EXPECT_EQ(desktop->dialogs[0].title, "Load Tarrabel preset");
    // The user preset of the last case is still remembered, yet a load dialog proposes nothing.
    EXPECT_EQ(desktop->dialogs[0].proposedName, "");
    EXPECT_EQ(desktop->dialogs[0].folder, folder);
}

TEST(ProposedName, ReplacesControlAndReservedCharactersOnly) {
    // Nine reserved characters and the control codes 0x01 and 0x1F become dashes, one for one;
    // 0x7F stays.
    EXPECT_EQ(proposedPresetFileName("a<b>c:d\"e/f\\g|h?i*j\x01k\x1fl\x7fm", -1),
              "a-b-c-d-e-f-g-h-i-j-k-l\x7fm.tarrabel");
    // A given name wins over the factory index, and multi-byte characters pass untouched.
    EXPECT_EQ(proposedPresetFileName("Caf\xC3\xA9 \xE2\x99\xAA", 5),
              "Caf\xC3\xA9 \xE2\x99\xAA.tarrabel");
    EXPECT_EQ(proposedPresetFileName("", 19), "20 Hardstyle Tail.tarrabel");
    // Replacement comes before the spaces are tidied: the tab turns into a dash, then runs of
    // spaces shrink to one and the ends are trimmed. The dash therefore stays at the end.
    EXPECT_EQ(proposedPresetFileName("  Deep   Sub \t ", -1), "Deep Sub -.tarrabel");
    EXPECT_EQ(proposedPresetFileName("   ", -1), "My Tarrabel.tarrabel");
}

// U+FFFD (EF BF BD) stands in for each byte that cannot begin a valid character, so one bad
// sequence may give several.
TEST(DisplayableUtf8, ReplacesBytesThatStartNoCharacter) {
    EXPECT_EQ(displayableUtf8("Caf\xC3\xA9 \xF0\x9F\xA5\x81"), "Caf\xC3\xA9 \xF0\x9F\xA5\x81");
    // The literals are split because b is a hex digit and would be read as part of the escape
    // before it.
    EXPECT_EQ(displayableUtf8("a\xFF"
                              "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(displayableUtf8("\xC3"), "\xEF\xBF\xBD");                  // cut short
    // C0 AF would be a two-byte form of "/", which UTF-8 forbids. Both bytes are replaced, as AF
    // cannot start a character either.
    EXPECT_EQ(displayableUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
    EXPECT_EQ(displayableUtf8("\xED\xA0\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
}

TEST_F(PresetBrowserTest, SaveWritesTheSoundUnderTheFileNameAndChecksIt) {
    controller->loadPreset(4);
    // Taken before saving, to compare with both the file and the controller afterwards.
    const SoundValues sound = controller->soundValues();
    desktop->answerDialog = [this](const FileDialogRequest&) {
        return chosenFile(folder / "Deep.txt");
    };
    editor->fileDialog(true);
    // A wrong extension is refused rather than corrected, and nothing is written or remembered.
    EXPECT_EQ(desktop->messages,
              std::vector<std::string>{"Please use the .tarrabel file extension."});
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(controller->userPreset().name, "");

    desktop->answerDialog = [this](const FileDialogRequest&) {
        return chosenFile(folder / "Deep.tarrabel");
    };
    const int before = window->invalidations;
    editor->fileDialog(true);
    EXPECT_GT(window->invalidations, before);
    UserPreset saved;
    std::string error;
    ASSERT_TRUE(readPresetFile(folder / "Deep.tarrabel", saved, error)) << error;
    // The stored name is taken from the chosen file, without the extension.
    EXPECT_EQ(saved.name, "Deep");
    EXPECT_TRUE(sameSound(saved.values, sound));
    EXPECT_EQ(controller->userPreset().name, "Deep");
    EXPECT_TRUE(sameSound(controller->soundValues(), sound));  // the sound is untouched
    EXPECT_EQ(controller->presetIndex(), 4);
    // Factory preset 4 still matches the sound, but the saved user preset takes the mark.
    EXPECT_EQ(checkedCommands(openMenu()), std::vector<int>{1000});
    // The one message is that of the refused "Deep.txt"; the save itself adds none.
    EXPECT_EQ(desktop->messages.size(), 1u);
}

TEST_F(PresetBrowserTest, LoadedPresetIsKnownByItsFileName) {
    // File name and stored name differ, to show which of them the browser goes by.
    const UserPreset stored = addFile("X", 0.25, "Y");
    desktop->answerDialog = [this](const FileDialogRequest&) { return chosenFile(file("X")); };
    click(760, 85);  // "LOAD..."
    EXPECT_EQ(controller->userPreset().name, "X");
    EXPECT_TRUE(sameAsCurrent(stored));
    EXPECT_EQ(controller->presetTitle(), "X");
    EXPECT_EQ(checkedCommands(openMenu()), std::vector<int>{1000});
    EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(PresetBrowserTest, BadFilesInTheLoadDialogKeepTheSoundAndTheRememberedPreset) {
    const UserPreset a = addFile("A", 0.1);
    editor->loadFile(file("A"));
    const Bytes good = encoded(samplePreset("B", 0.2));
    Bytes damaged = good;
    // Flips a single bit in the middle, so the length stays right and the content alone is wrong.
    damaged[damaged.size() / 2] ^= 0x40;
    const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // One byte over the limit, the smallest size that is too large.
    const Bytes oversized(maxPresetBytes + 1, 0);
    const std::pair<const char*, Bytes> files[] = {
        {"Damaged", damaged}, {"Truncated", truncated}, {"Empty", {}}, {"Oversized", oversized}};
    for (const auto& [stem, bytes] : files) {
        SCOPED_TRACE(stem);
        writeBytes(file(stem), bytes);
        UserPreset unused;
        std::string readerMessage;
        // The reader must refuse the file by itself; its message is then the one the editor has to
        // pass on unchanged.
        ASSERT_FALSE(readPresetFile(file(stem), unused, readerMessage));

        desktop->messages.clear();
        handler.calls.clear();
        // A copy of its own for the lambda, which stays installed in the desktop after this round
        // of the loop.
        const fs::path chosen = file(stem);
        desktop->answerDialog = [chosen](const FileDialogRequest&) { return chosenFile(chosen); };
        editor->fileDialog(false);
        EXPECT_EQ(desktop->messages, std::vector<std::string>{readerMessage});
        EXPECT_TRUE(handler.calls.empty());
        EXPECT_EQ(controller->userPreset().name, "A");
        EXPECT_TRUE(sameAsCurrent(a));
    }
}

TEST_F(PresetBrowserTest, RejectedNamesNeitherSaveNorLoadAndKeepTheFile) {
    const UserPreset a = addFile("A", 0.1);
    editor->loadFile(file("A"));
    // The stored name "Old" is acceptable, so a refusal further down can come only from the name
    // of the file.
    const Bytes existing = encoded(samplePreset("Old", 0.3));
    const fs::path target = file(rejectedStem);
    writeBytes(target, existing);

    desktop->answerDialog = [target](const FileDialogRequest&) { return chosenFile(target); };
    editor->fileDialog(true);
    EXPECT_EQ(desktop->messages,
              std::vector<std::string>{
                  "Use a non-empty name (up to 512 UTF-8 bytes), without control characters."});
    // The name is checked before anything is written, so the file already there keeps its bytes.
    EXPECT_EQ(readBytes(target), existing);
    EXPECT_EQ(controller->userPreset().name, "A");

    // A folder that does not exist: the writer's message, nothing remembered.
    desktop->messages.clear();
    desktop->answerDialog = [this](const FileDialogRequest&) {
        // Name and extension are fine here, so the save gets as far as the writer, which does not
        // create the missing folder.
        return chosenFile(folder / "missing" / "Deep.tarrabel");
    };
    editor->fileDialog(true);
    EXPECT_EQ(desktop->messages,
              std::vector<std::string>{"Cannot save in this folder. Choose a writable location."});
    EXPECT_EQ(controller->userPreset().name, "A");

    // Loading the same file: read fine, refused by the controller under its file name.
    desktop->messages.clear();
    handler.calls.clear();
    const int before = window->invalidations;
    editor->loadFile(target);
    EXPECT_EQ(
        desktop->messages,
        std::vector<std::string>{"Invalid preset name or settings. The current sound was kept."});
    // The editor redraws after a refused load too.
    EXPECT_GT(window->invalidations, before);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(controller->userPreset().name, "A");
    EXPECT_TRUE(sameAsCurrent(a));
}

// A dialog that could not open is reported, once for saving and once for loading, while a
// cancelled one stays silent.
TEST_F(PresetBrowserTest, DialogFailureIsReportedAndCancelDoesNothing) {
    desktop->answerDialog = [](const FileDialogRequest&) {
        return FileDialogResult{FileDialogResult::Outcome::failed, {}};
    };
    editor->fileDialog(true);
    editor->fileDialog(false);
    EXPECT_EQ(desktop->messages,
              std::vector<std::string>(2, "The file dialog could not be opened."));

    desktop->messages.clear();
    desktop->answerDialog = [](const FileDialogRequest&) { return FileDialogResult{}; };
    editor->fileDialog(true);
    editor->fileDialog(false);
    EXPECT_TRUE(desktop->messages.empty());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(PresetBrowserTest, FolderButtonShowsTheFolderOrSaysWhyNot) {
    click(840, 85);
    // The button passes the user preset folder itself to the desktop, with no message when it
    // opens.
    EXPECT_EQ(desktop->openedFolders, std::vector<fs::path>{folder});
    EXPECT_TRUE(desktop->messages.empty());
    // The scripted desktop still records the folder but reports that the file browser did not
    // start.
    desktop->folderOpens = false;
    click(840, 85);
    EXPECT_EQ(desktop->messages, std::vector<std::string>{cannotShow});
}

}  // namespace
}  // namespace tarrabel::test
