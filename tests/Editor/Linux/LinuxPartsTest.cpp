// The Linux window's parts that need no X server: the message layout, the file dialog
// helpers' argument vectors and answers, portal URIs, helper processes, and the run-loop
// registrations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>

#include "Editor/Layout.h"
#include "Editor/Linux/ChildProcess.h"
#include "Editor/Linux/FileChooser.h"
#include "Editor/Linux/MessageWindow.h"
#include "Editor/Linux/RunLoopHandlers.h"
#include "Vst3/HostRunLoop.h"
#include "X11RunLoop.h"

namespace tarrabel::test {
namespace {

// 7 pixels a byte at 12 px, in proportion to the size.
float fakeMeasure(const std::string& text, float size, bool) {
    // Counts bytes, not characters: ten bytes at 13 px measure 10 * 7 * 13 / 12, about 75.8
    // pixels.
    return static_cast<float>(text.size()) * 7.0f * size / 12.0f;
}

TEST(MessageLayout, WrapsLongMessagesAndPlacesTheButtonBelow) {
    // The 60 bytes of this message measure 455 pixels at 13 px, more than the 354 allowed to a
    // line below, so it needs at least two lines; 46 bytes are the most that fit in one.
    const MessageLayout one = layoutMessage(
        "Invalid preset name or settings. The current sound was kept.", 1.0f, fakeMeasure);
    ASSERT_GE(one.lines.size(), 2u);
    for (const std::string& line : one.lines) EXPECT_LE(fakeMeasure(line, 13, false), 354.0f);
    // Strictly below the text: the button's top lies past the bottom of the last line, and its own
    // bottom still inside the window.
    EXPECT_GT(one.button.y, one.lines.size() * one.lineHeight);
    EXPECT_LE(one.button.y + one.button.height, static_cast<float>(one.height));
    // A larger scale must not move the line breaks: the same lines come out, in a window exactly
    // twice as wide.
    const MessageLayout scaled = layoutMessage(
        "Invalid preset name or settings. The current sound was kept.", 2.0f, fakeMeasure);
    EXPECT_EQ(scaled.lines, one.lines);
    EXPECT_EQ(scaled.width, 2 * one.width);
}

TEST(FileDialogHelpers, ArgumentVectorsForZenityAndKdialog) {
    // The two spaces in the name must survive: folder and name are joined into a single argument,
    // and no shell sees it to split it.
    FileDialogRequest save{true, "/home/u/Presets", "04  Peak Time.tarrabel",
                           "Save Tarrabel preset - choose a name"};
    const std::vector<std::string> zenity =
        helperArguments(HelperKind::zenity, "/usr/bin/zenity", save, 0x400001);
    const std::vector<std::string> expectedZenity = {
        "/usr/bin/zenity", "--file-selection",
        "--title",         "Save Tarrabel preset - choose a name",
        "--filename",      "/home/u/Presets/04  Peak Time.tarrabel",
        "--file-filter",   "Tarrabel presets (*.tarrabel) | *.tarrabel",
        "--save",          "--confirm-overwrite"};
    EXPECT_EQ(zenity, expectedZenity);

    // With no name to suggest, the folder alone is passed, and it gets a trailing slash.
    FileDialogRequest load{false, "/home/u/Presets", "", "Load Tarrabel preset"};
    const std::vector<std::string> kdialog =
        helperArguments(HelperKind::kdialog, "/usr/bin/kdialog", load, 0x400001);
    // The parent window goes to kdialog in decimal: 0x400001 is 4194305. The zenity arguments
    // above carry no window at all.
    const std::vector<std::string> expectedKdialog = {"/usr/bin/kdialog",
                                                      "--title",
                                                      "Load Tarrabel preset",
                                                      "--attach",
                                                      "4194305",
                                                      "--getopenfilename",
                                                      "/home/u/Presets/",
                                                      "Tarrabel presets (*.tarrabel)"};
    EXPECT_EQ(kdialog, expectedKdialog);
}

TEST(FileDialogHelpers, AnswersBecomeResults) {
    using Outcome = FileDialogResult::Outcome;
    struct Case {
        int exit;
        const char* output;
        bool save;
        Outcome outcome;
        const char* path;
    };
    // Exit 0 with one line is a choice; exit 1, or no output with exit 0 or -1, is a cancel. With
    // -1 the output alone decides, so a path that was printed still counts. Exit 255 and an answer
    // of two lines are failures. The extension is added only when saving and only to a name that
    // has none: "Deep" becomes "Deep.tarrabel", "Deep.txt" stays. A byte that is not valid UTF-8
    // passes through unchanged.
    const Case cases[] = {
        {0, "/tmp/Deep.tarrabel\n", true, Outcome::chosen, "/tmp/Deep.tarrabel"},
        {0, "/tmp/Deep\n", true, Outcome::chosen, "/tmp/Deep.tarrabel"},  // the default extension
        {0, "/tmp/Deep.txt\n", true, Outcome::chosen, "/tmp/Deep.txt"},
        {0, "/tmp/Deep\n", false, Outcome::chosen, "/tmp/Deep"},
        {0, "/tmp/x\xFF.tarrabel\n", false, Outcome::chosen, "/tmp/x\xFF.tarrabel"},
        {1, "", true, Outcome::cancelled, ""},
        {0, "", false, Outcome::cancelled, ""},
        {-1, "/tmp/A.tarrabel\n", false, Outcome::chosen, "/tmp/A.tarrabel"},
        {-1, "", false, Outcome::cancelled, ""},
        {255, "", false, Outcome::failed, ""},
        {0, "/a\n/b\n", false, Outcome::failed, ""},
    };
    for (const Case& c : cases) {
        const FileDialogResult result = helperResult(c.exit, c.output, c.save);
        EXPECT_EQ(result.outcome, c.outcome) << c.exit << " " << c.output;
        EXPECT_EQ(result.path.string(), c.path) << c.exit << " " << c.output;
    }
}

TEST(FileDialogHelpers, PortalUrisBecomePaths) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    // Only local files give a path: the host part is empty or "localhost". Escapes are decoded to
    // raw bytes, so %FF need not form valid UTF-8. An escape cut short by the end of the URI stays
    // as text, while wrong hex digits or an encoded zero byte, which would end a C path early,
    // refuse the whole URI.
    const Case cases[] = {
        {"file:///home/u/Rock%20%26%20Roll.tarrabel", "/home/u/Rock & Roll.tarrabel"},
        {"file://localhost/tmp/a.tarrabel", "/tmp/a.tarrabel"},
        {"file:///tmp/%FF.tarrabel", "/tmp/\xFF.tarrabel"},
        {"file://server/share/a.tarrabel", std::nullopt},
        {"https://example.invalid/a", std::nullopt},
        {"file:///tmp/%2", "/tmp/%2"},
        {"file:///tmp/%zz", std::nullopt},
        {"file:///tmp/%00", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pathFromFileUri(c.uri), c.path) << c.uri;
}

// A scratch folder for helper programs, removed at the end.
class HelperFolder {
public:
    HelperFolder()
        : folder(std::filesystem::temp_directory_path() /
                 ("tarrabel-helpers-" + std::to_string(::getpid()) + "-" +
                  std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder);
    }
    ~HelperFolder() { std::filesystem::remove_all(folder); }
    std::filesystem::path script(const std::string& name, const std::string& body) const {
        std::filesystem::path path = folder / name;
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before anyone can run it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::filesystem::path folder;
};

// PATH, DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR for one test, then as they were.
class Environment {
public:
    // The old values are noted before anything changes. With neither a bus address nor a runtime
    // folder to look for a socket in, the session bus stays out of reach, and the dialog has to
    // come from a helper on PATH. Declared after the HelperFolder in each test, this object goes
    // first, so PATH is restored before the folder disappears.
    explicit Environment(const std::string& path) {
        keep("PATH");
        keep("DBUS_SESSION_BUS_ADDRESS");
        keep("XDG_RUNTIME_DIR");
        ::setenv("PATH", path.c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~Environment() {
        for (const auto& [name, value] : kept) {
            // A variable that was unset is unset again, not left as an empty string, which
            // programs can tell apart.
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    void keep(const char* name) {
        // The value is copied, because the pointer from getenv may not survive the setenv and
        // unsetenv calls that follow.
        const char* value = std::getenv(name);
        kept.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
};

TEST(ChildProcess, RunsAnArgumentVectorAndReadsItsOutput) {
    HelperFolder helpers;
    // Each argument is printed with a bar after it, so the output shows where one ends and the
    // next begins; the unusual exit status proves that the script's own status comes back.
    const auto echo = helpers.script("answer", "printf '%s|' \"$@\"; exit 3");
    Environment environment(helpers.folder.string() + ":/bin:/usr/bin");
    EXPECT_EQ(findOnPath("answer"), echo.string());
    EXPECT_EQ(findOnPath("no-such-helper"), "");
    EXPECT_EQ(findOnPath("../answer"), "");

    // Arguments reach the helper as they are: no shell splits or expands them.
    auto process = ChildProcess::start({echo.string(), "a b", "$HOME", "*; rm -rf x"}, true,
                                       ChildProcess::OnDestroy::terminate);
    ASSERT_TRUE(process);
    int status = 0;
    // Output is drained to its end before the status is asked for. Each loop gives up after 500
    // waits of 10 ms, about 5 seconds, so a stuck helper fails the test instead of hanging it.
    for (int i = 0; i < 500 && process->readAvailable(); ++i) ::usleep(10000);
    for (int i = 0; i < 500 && !process->exited(status); ++i) ::usleep(10000);
    EXPECT_EQ(process->text(), "a b|$HOME|*; rm -rf x|");
    EXPECT_EQ(status, 3);
    // A program that does not exist is reported by start itself, not by a process that fails
    // later.
    EXPECT_FALSE(ChildProcess::start({(helpers.folder / "missing").string()}, true,
                                     ChildProcess::OnDestroy::terminate));
}

TEST(HelperChooser, AZenityOnPathAnswersThroughTheRunLoop) {
    HelperFolder helpers;
    const std::filesystem::path log = helpers.folder / "arguments";
    // Notes its arguments one a line, then answers by mode: a path without extension and exit 0
    // when saving, exit 1 and no output otherwise.
    helpers.script("zenity",
                   "printf '%s\\n' \"$@\" > '" + log.string() +
                       "'\ncase \"$*\" in *--save*) echo /tmp/Chosen; exit 0;; esac\nexit 1");
    Environment environment(helpers.folder.string() + ":/bin:/usr/bin");
    X11RunLoop loop;
    HostRunLoop hostLoop(loop);  // as a VST 3 view hands it to the editor
    HostTimer timer;  // as the editor's window has: watch changes from inside a call wait for it
    ASSERT_TRUE(timer.start(hostLoop, 10, [] {}));
    ChooserContext context;
    context.runLoop = &hostLoop;

    std::optional<FileDialogResult> answer;
    auto chooser = startFileChooser({true, "/tmp", "My Tarrabel.tarrabel", "Save"}, context,
                                    [&](const FileDialogResult& result) { answer = result; });
    ASSERT_TRUE(chooser);
    EXPECT_EQ(loop.eventHandlerCount(), 1);
    // Two things move the dialog on: the run loop, which serves the watch, and tick(), which the
    // test has to call itself because the timer above does nothing of its own. At most 100 rounds
    // of 20 ms.
    for (int i = 0; i < 100 && !answer; ++i) {
        loop.runFor(20);
        chooser->tick();
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(answer->path, "/tmp/Chosen.tarrabel");
    // The timer's next call takes the finished watch off the host's list; 30 ms leave room for
    // that at a period of 10 ms.
    loop.runFor(30);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    std::ifstream arguments(log);
    std::string first;
    std::getline(arguments, first);
    EXPECT_EQ(first, "--file-selection");
    chooser.reset();

    // Loading: the script answers "cancelled".
    answer.reset();
    chooser = startFileChooser({false, "/tmp", "", "Load"}, context,
                               [&](const FileDialogResult& result) { answer = result; });
    ASSERT_TRUE(chooser);
    for (int i = 0; i < 100 && !answer; ++i) {
        loop.runFor(20);
        chooser->tick();
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::cancelled);
}

TEST(HelperChooser, ClosingARunningDialogEndsItsHelperAndCallsNothing) {
    HelperFolder helpers;
    const std::filesystem::path pidFile = helpers.folder / "pid";
    // The shell writes its own pid and then becomes the sleep through exec, so the noted pid is
    // that of the process to be ended, with no child of the shell left over.
    helpers.script("kdialog", "echo $$ > '" + pidFile.string() + "'\nexec sleep 30");
    Environment environment(helpers.folder.string() + ":/bin:/usr/bin");
    X11RunLoop loop;
    HostRunLoop hostLoop(loop);  // as a VST 3 view hands it to the editor
    ChooserContext context;
    context.runLoop = &hostLoop;
    bool called = false;
    auto chooser = startFileChooser({false, "/tmp", "", "Load"}, context,
                                    [&](const FileDialogResult&) { called = true; });
    ASSERT_TRUE(chooser);
    pid_t pid = 0;
    // Until the script has written its file the read fails and pid stays 0, so the loop tries
    // again, for about 2 seconds.
    for (int i = 0; i < 200 && pid == 0; ++i) {
        loop.runFor(10);
        std::ifstream(pidFile) >> pid;
    }
    ASSERT_GT(pid, 0);
    chooser.reset();
    EXPECT_FALSE(called);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
    // not waited for still counts as existing, so this also checks the reaping.
    EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped
}

TEST(HelperChooser, NoDialogAtAll) {
    HelperFolder helpers;
    // PATH holds nothing but this empty folder, so neither zenity nor kdialog can be found, even
    // where they are installed.
    Environment environment(helpers.folder.string());
    X11RunLoop loop;
    HostRunLoop hostLoop(loop);  // as a VST 3 view hands it to the editor
    ChooserContext context;
    context.runLoop = &hostLoop;
    EXPECT_FALSE(startFileChooser({false, "/tmp", "", "Load"}, context,
                                  [](const FileDialogResult&) { FAIL(); }));
}

TEST(RunLoopHandlers, RegisterOnceAndLeaveNothingBehind) {
    X11RunLoop loop;
    HostRunLoop hostLoop(loop);  // as a VST 3 view hands it to the editor
    int ticks = 0;
    {
        HostTimer timer;
        ASSERT_TRUE(timer.start(hostLoop, 10, [&] { ++ticks; }));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        HostFdWatch watch;
        int reads = 0;
        ASSERT_TRUE(watch.start(hostLoop, fds[0], [&] {
            char byte;
            if (::read(fds[0], &byte, 1) == 1) ++reads;
            // One byte of the two stays in the pipe, so the descriptor remains readable. A watch
            // that was still being served would read it too and bring the count to 2.
            watch.stop();  // from inside its own call
        }));
        EXPECT_EQ(loop.timerCount(), 1);
        EXPECT_EQ(loop.eventHandlerCount(), 1);
        ASSERT_EQ(::write(fds[1], "xy", 2), 2);
        loop.runFor(60);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(loop.eventHandlerCount(), 0);
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // About six calls fit into 60 ms; asking for two leaves room for a slow machine.
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(loop.timerCount(), 0);
}

// A host that walks its handlers in place (the SDK's editorhost) sees no change of its list
// during the walk: watches started and stopped from inside a watch's call reach it at the
// next timer call, in order.
TEST(RunLoopHandlers, ChangesFromInsideAWatchWaitForTheNextTimerCall) {
    X11RunLoop loop;
    HostRunLoop hostLoop(loop);  // as a VST 3 view hands it to the editor
    loop.walkInPlace(true);
    int first[2];
    int second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    int secondReads = 0;
    {
        // Declared before the watches, the timer is destroyed after them.
        HostTimer timer;
        ASSERT_TRUE(timer.start(hostLoop, 20, [] {}));
        HostFdWatch next;
        HostFdWatch shortLived;  // started and stopped again before the host sees it
        HostFdWatch watch;
        ASSERT_TRUE(watch.start(hostLoop, first[0], [&] {
            char byte;
            ASSERT_EQ(::read(first[0], &byte, 1), 1);
            watch.stop();
            // Start and stop are both made within the call, so the host never gets to register
            // this one; its callback fails the test if it runs.
            ASSERT_TRUE(shortLived.start(hostLoop, first[0], [] { FAIL(); }));
            shortLived.stop();
            ASSERT_TRUE(next.start(hostLoop, second[0], [&] {
                char b;
                if (::read(second[0], &b, 1) == 1) ++secondReads;
            }));
        }));
        ASSERT_EQ(::write(first[1], "x", 1), 1);
        ASSERT_EQ(::write(second[1], "y", 1), 1);
        // Shorter than the timer's 20 ms, so the first watch has run but its changes are still
        // waiting: the one handler counted here is the old watch, already stopped.
        loop.runFor(5);
        EXPECT_TRUE(runLoopChangesPending());
        EXPECT_EQ(loop.eventHandlerCount(), 1);
        loop.runFor(80);
        EXPECT_FALSE(runLoopChangesPending());
        // Still one handler, but now it is `next`: the old watch has left and the new one has
        // joined. The byte written before it was registered is read exactly once.
        EXPECT_EQ(loop.eventHandlerCount(), 1);
        EXPECT_EQ(secondReads, 1);
    }
    EXPECT_EQ(loop.changesDuringWalk(), 0);
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    EXPECT_EQ(loop.timerCount(), 0);
    for (int fd : {first[0], first[1], second[0], second[1]}) ::close(fd);
}

// A watch stopped from inside its own call, with no timer to carry the change out: the
// bridge carries it out when it goes, so that no note outlives the host's loop.
TEST(RunLoopHandlers, TheBridgeCarriesOutItsNotesWhenItGoes) {
    X11RunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        // The bridge is declared before the watch and so destroyed after it, when the stop noted
        // in the watch's call is still to be carried out.
        HostRunLoop hostLoop(loop);
        HostFdWatch watch;
        ASSERT_TRUE(watch.start(hostLoop, fds[0], [&] {
            char byte;
            EXPECT_EQ(::read(fds[0], &byte, 1), 1);
            watch.stop();
        }));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        // However long the loop runs, nothing carries the change out without a timer: the handler
        // stays registered, though its pipe is empty and it is not called again.
        loop.runFor(30);
        EXPECT_TRUE(runLoopChangesPending());
        EXPECT_EQ(loop.eventHandlerCount(), 1);
    }
    EXPECT_FALSE(runLoopChangesPending());
    EXPECT_EQ(loop.eventHandlerCount(), 0);
    for (int fd : fds) ::close(fd);
}

}  // namespace
}  // namespace tarrabel::test
