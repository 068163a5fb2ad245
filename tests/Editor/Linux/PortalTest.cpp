// The XDG desktop portal's file dialog, against a stand-in portal on a private session bus
// (the test runs under dbus-run-session): the call's arguments, the answer arriving
// through the host's run loop, cancelling, closing a dialog in progress, and a portal
// without a file chooser handing over to a helper program.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "Editor/Linux/FileChooser.h"
#include "Vst3/HostRunLoop.h"
#include "X11RunLoop.h"

namespace tarrabel::test {
namespace {

// What the stand-in portal does with a file chooser call.
enum class Answer { choose, cancel, refuse, stayOpen };

// Owns org.freedesktop.portal.Desktop on the session bus and answers like the portal.
class StandInPortal : public Steinberg::Linux::IEventHandler {
public:
    // Each step needs the one before: the name is requested on the connection, and the loop then
    // watches that connection's descriptor, so calls reach onFDIsSet only while the loop runs.
    // Without a bus the constructor stops early, and bus and owned keep their defaults for ready()
    // to report.
    explicit StandInPortal(X11RunLoop& loop) : loop(loop) {
        DBusError error;
        dbus_error_init(&error);
        // A private connection belongs to this object alone, so the destructor may close it;
        // libdbus forbids closing a shared one.
        bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        dbus_error_free(&error);
        if (bus == nullptr) return;
        // By default libdbus ends the whole process when a bus connection drops, which would take
        // the test run with it.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        // Without queueing, the request either makes this connection the primary owner or fails,
        // so a name already held elsewhere shows up as ready() being false.
        owned = dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop",
                                      DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                      nullptr) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        int fd = -1;
        dbus_connection_get_unix_fd(bus, &fd);
        loop.registerEventHandler(this, fd);
    }
    // The handler leaves the loop before the connection closes, so the loop never watches a closed
    // descriptor. A private connection must be closed before its last reference is dropped.
    virtual ~StandInPortal() {
        loop.unregisterEventHandler(this);
        if (bus != nullptr) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }
    bool ready() const { return bus != nullptr && owned; }

    // Read when a call is handled, so a test sets it before running the loop.
    Answer answer = Answer::choose;
    std::string uri = "file:///tmp/Deep%20Kick.tarrabel";
    // What the last call carried.
    std::string method, parent, title, token, currentName, currentFolder;
    std::string closedRequest;

    // The zero timeout keeps the read from blocking the loop. The queue is then drained
    // completely, because messages already read into it would not make the descriptor readable
    // again. Each popped message is owned here and released after handling.
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        dbus_connection_read_write(bus, 0);
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            handle(message);
            dbus_message_unref(message);
        }
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override {
        return Steinberg::kNoInterface;
    }
    // The count is fixed because the fixture owns this object as a member; release() must never
    // delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    void handle(DBusMessage* message) {
        if (dbus_message_is_method_call(message, "org.freedesktop.portal.Request", "Close")) {
            // The object path is what identifies the request: it ends in the token of the dialog
            // being closed.
            closedRequest = dbus_message_get_path(message);
            return;
        }
        const bool open =
            dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile");
        const bool save =
            dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "SaveFile");
        // Other traffic on the connection, such as the bus's own NameAcquired signal, is dropped
        // here.
        if (!open && !save) return;
        method = open ? "OpenFile" : "SaveFile";
        // Refusing comes before the arguments are read, so token, title and the other recorded
        // fields keep their earlier values.
        if (answer == Answer::refuse) {
            reply(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "No file chooser"));
            return;
        }
        readArguments(message);
        // The request path is built from the caller's unique name without its colon and with dots
        // as underscores: sender ":1.42" and token "t7" give ".../request/1_42/t7".
        std::string sender = dbus_message_get_sender(message) + 1;
        for (char& c : sender) c = c == '.' ? '_' : c;
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* returned = dbus_message_new_method_return(message);
        const char* object = path.c_str();
        dbus_message_append_args(returned, DBUS_TYPE_OBJECT_PATH, &object, DBUS_TYPE_INVALID);
        // The method return goes out before any Response signal, so the caller has the request's
        // path first. With stayOpen this is the only answer.
        reply(returned);
        if (answer == Answer::stayOpen) return;

        DBusMessage* response =
            dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter args, results, entry, variant, uris;
        dbus_message_iter_init_append(response, &args);
        // Only choose and cancel get this far, so the code is 0 for a choice and 1 for a cancelled
        // dialog.
        const dbus_uint32_t code = answer == Answer::choose ? 0 : 1;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &code);
        // The dictionary is appended even when cancelled and then stays empty, so the signal's
        // signature is "ua{sv}" either way.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
        if (answer == Answer::choose) {
            const char* key = "uris";
            const char* value = uri.c_str();
            // Builds the entry "uris" as a variant holding an array with one string. Containers
            // must be closed in the reverse order of opening, innermost first.
            dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
            dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &value);
            dbus_message_iter_close_container(&variant, &uris);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&results, &entry);
        }
        dbus_message_iter_close_container(&args, &results);
        reply(response);
    }

    // Walks the arguments in their fixed order: parent window string, title string, then the
    // options dictionary. The strings point into the message, so they are copied into members
    // before the caller releases it.
    void readArguments(DBusMessage* message) {
        DBusMessageIter args, options;
        dbus_message_iter_init(message, &args);
        const char* text = nullptr;
        dbus_message_iter_get_basic(&args, &text);
        parent = text;
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &text);
        title = text;
        dbus_message_iter_next(&args);
        dbus_message_iter_recurse(&args, &options);
        // At the end of the dictionary the type becomes invalid, which ends the loop; an empty one
        // is never entered.
        while (dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&options, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            const std::string name = key;
            // The type is checked before reading, since get_basic writes whatever type it finds
            // into the pointer. Options of other types are skipped, apart from the folder below.
            if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&value, &text);
                if (name == "handle_token") token = text;
                if (name == "current_name") currentName = text;
            } else if (name == "current_folder") {
                DBusMessageIter bytes;
                dbus_message_iter_recurse(&value, &bytes);
                const char* data = nullptr;
                int length = 0;
                dbus_message_iter_get_fixed_array(&bytes, &data, &length);
                // The folder comes as a byte array, so its length is taken from the message and a
                // terminating zero byte is kept as part of the string.
                currentFolder.assign(data, static_cast<std::size_t>(length));
            }
            dbus_message_iter_next(&options);
        }
    }

    // Sends a return, an error or a signal and gives up the caller's reference, so the message
    // must not be used afterwards. The flush matters because onFDIsSet asks only for reading when
    // the descriptor is ready, and nothing else here pushes output.
    void reply(DBusMessage* message) {
        dbus_connection_send(bus, message, nullptr);
        dbus_connection_flush(bus);
        dbus_message_unref(message);
    }

    X11RunLoop& loop;
    DBusConnection* bus = nullptr;
    bool owned = false;
};

class Portal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "run this test under dbus-run-session";
        ASSERT_TRUE(portal.ready());
        context.runLoop = &hostLoop;
        // A recognisable window id; the saving test expects it back in hexadecimal as
        // "x11:1c00007".
        context.ownerWindow = 0x1c00007;
        context.noDialog = [this] { toldNoDialog = true; };
    }

    // Turns the loop at most 100 times, ticking the chooser after each turn, and returns empty if
    // no answer came. An answer already present returns at once, so tests reset it before starting
    // another dialog. A null chooser is tolerated.
    std::optional<FileDialogResult> run(std::unique_ptr<FileChooser>& chooser) {
        for (int i = 0; i < 100 && !answer; ++i) {
            loop.runFor(20);
            if (chooser) chooser->tick();
        }
        return answer;
    }

    // Declared before hostLoop and portal, which hold references to it, and so destroyed after
    // them: the portal's destructor still unregisters from a living loop.
    X11RunLoop loop;
    HostRunLoop hostLoop{loop};  // as a VST 3 view hands it to the editor
    StandInPortal portal{loop};
    ChooserContext context;
    std::optional<FileDialogResult> answer;
    bool toldNoDialog = false;
    ChooserDone done = [this](const FileDialogResult& result) { answer = result; };
};

TEST_F(Portal, SavingAsksTheDesktopsChooserAndGetsThePath) {
    auto chooser = startFileChooser(
        {true, "/home/u/Presets", "04  Peak Time.tarrabel", "Save Tarrabel preset - choose a name"},
        context, done);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(run(chooser));
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(answer->path, "/tmp/Deep Kick.tarrabel");
    EXPECT_EQ(portal.method, "SaveFile");
    EXPECT_EQ(portal.parent, "x11:1c00007");
    EXPECT_EQ(portal.title, "Save Tarrabel preset - choose a name");
    EXPECT_EQ(portal.currentName, "04  Peak Time.tarrabel");
    // The path has 15 characters; the explicit length of 16 keeps the closing zero byte, which a
    // plain string literal would lose in the conversion.
    EXPECT_EQ(portal.currentFolder, std::string("/home/u/Presets\0", 16));
    chooser.reset();
    EXPECT_EQ(portal.closedRequest, "");  // answered: nothing to close
}

TEST_F(Portal, LoadingAndCancelling) {
    portal.uri = "file:///tmp/Deep";
    auto chooser = startFileChooser({false, "/tmp", "", "Load Tarrabel preset"}, context, done);
    ASSERT_TRUE(run(chooser));
    EXPECT_EQ(portal.method, "OpenFile");
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(answer->path, "/tmp/Deep");  // no extension added when loading

    // Without this reset, run() would return the first dialog's answer straight away.
    answer.reset();
    portal.answer = Answer::cancel;
    chooser = startFileChooser({false, "/tmp", "", "Load Tarrabel preset"}, context, done);
    ASSERT_TRUE(run(chooser));
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::cancelled);
}

TEST_F(Portal, ClosingTheEditorClosesTheDialog) {
    portal.answer = Answer::stayOpen;
    auto chooser = startFileChooser({false, "/tmp", "", "Load Tarrabel preset"}, context, done);
    ASSERT_TRUE(chooser);
    loop.runFor(200);
    EXPECT_FALSE(answer);
    // An empty token would make the later search for it succeed in any string, so the test stops
    // here instead.
    ASSERT_FALSE(portal.token.empty());
    chooser.reset();
    loop.runFor(100);
    EXPECT_NE(portal.closedRequest.find("/request/"), std::string::npos);
    EXPECT_NE(portal.closedRequest.find(portal.token), std::string::npos);
    EXPECT_FALSE(answer);
    EXPECT_EQ(loop.eventHandlerCount(), 1);  // the stand-in's own
}

TEST_F(Portal, APortalWithoutAFileChooserHandsOverToAHelper) {
    // The process id and a random number keep parallel or repeated runs out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarrabel-portal-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "zenity") << "#!/bin/sh\necho /tmp/FromZenity.tarrabel\n";
    // A file written through a stream is not executable, and the helper has to be run as a
    // program.
    std::filesystem::permissions(folder / "zenity", std::filesystem::perms::owner_all);
    // Copied into a string because the pointer from getenv may not survive the setenv calls below.
    const std::string path = std::getenv("PATH");
    portal.answer = Answer::refuse;

    ::setenv("PATH", (folder.string() + ":/bin:/usr/bin").c_str(), 1);
    // The test's folder comes first on PATH, so its zenity is found ahead of an installed one.
    auto chooser = startFileChooser({false, "/tmp", "", "Load"}, context, done);
    ASSERT_TRUE(run(chooser));
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::chosen);
    EXPECT_EQ(answer->path, "/tmp/FromZenity.tarrabel");
    EXPECT_FALSE(toldNoDialog);

    // With no helper either, the user is told, and the dialog ends as cancelled.
    answer.reset();
    ::setenv("PATH", "/nonexistent", 1);
    chooser = startFileChooser({false, "/tmp", "", "Load"}, context, done);
    ASSERT_TRUE(run(chooser));
    EXPECT_EQ(answer->outcome, FileDialogResult::Outcome::cancelled);
    EXPECT_TRUE(toldNoDialog);
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarrabel::test
