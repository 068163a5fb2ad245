// The file dialog of the XDG desktop portal (org.freedesktop.portal.FileChooser) over the
// session bus: one private bus connection per dialog, whose descriptor the host's run loop
// watches. The call returns a request object at once; the user's answer comes later as
// that request's Response signal.
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Editor/Linux/FileChooser.h"
#include "Editor/Linux/RunLoopHandlers.h"

namespace tarrabel {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* chooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr int busTimeout = 1000;  // ms, for the few calls answered by the bus itself

// Whether a session bus is configured at all: without one, libdbus would try to start one.
bool sessionBusConfigured() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return false;
    struct stat info {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool portalOnBus(DBusConnection* bus) {
    DBusError error;
    dbus_error_init(&error);
    const bool running = dbus_bus_name_has_owner(bus, portalName, &error);
    dbus_error_free(&error);
    if (running) return true;
    // Not running yet, but the bus starts it on the first call.
    DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                     DBUS_INTERFACE_DBUS, "ListActivatableNames");
    if (call == nullptr) return false;
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, busTimeout, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    if (reply == nullptr) return false;
    bool found = false;
    DBusMessageIter names;
    DBusMessageIter name;
    if (dbus_message_iter_init(reply, &names) &&
        dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_ARRAY) {
        dbus_message_iter_recurse(&names, &name);
        while (!found && dbus_message_iter_get_arg_type(&name) == DBUS_TYPE_STRING) {
            const char* value = nullptr;
            dbus_message_iter_get_basic(&name, &value);
            found = std::string(value) == portalName;
            dbus_message_iter_next(&name);
        }
    }
    dbus_message_unref(reply);
    return found;
}

// --- building the call's a{sv} options ----------------------------------------------------
void appendString(DBusMessageIter& iter, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

template <typename Fill>
void appendOption(DBusMessageIter& dict, const char* key, const char* signature, Fill fill) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
}

// One filter (sa(us)): the name and its one glob pattern.
void appendFilter(DBusMessageIter& iter) {
    DBusMessageIter filter;
    DBusMessageIter patterns;
    DBusMessageIter pattern;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &filter);
    appendString(filter, "Tarrabel presets (*.tarrabel)");
    dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
    const dbus_uint32_t glob = 0;
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob);
    appendString(pattern, "*.tarrabel");
    dbus_message_iter_close_container(&patterns, &pattern);
    dbus_message_iter_close_container(&filter, &patterns);
    dbus_message_iter_close_container(&iter, &filter);
}

void appendBytes(DBusMessageIter& iter, const std::string& bytes) {
    DBusMessageIter array;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "y", &array);
    const char* data = bytes.c_str();  // with its terminating zero, as the portal wants it
    dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data,
                                         static_cast<int>(bytes.size() + 1));
    dbus_message_iter_close_container(&iter, &array);
}

DBusMessage* chooserCall(const FileDialogRequest& request, const ChooserContext& context,
                         const std::string& token) {
    DBusMessage* call = dbus_message_new_method_call(portalName, portalPath, chooserInterface,
                                                     request.save ? "SaveFile" : "OpenFile");
    if (call == nullptr) return nullptr;
    char parent[32] = "";
    if (context.ownerWindow != 0)
        std::snprintf(parent, sizeof parent, "x11:%lx", context.ownerWindow);
    DBusMessageIter args;
    DBusMessageIter options;
    dbus_message_iter_init_append(call, &args);
    appendString(args, parent);
    appendString(args, request.title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    appendOption(options, "handle_token", "s", [&](DBusMessageIter& v) { appendString(v, token); });
    appendOption(options, "modal", "b", [](DBusMessageIter& v) {
        const dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
    });
    appendOption(options, "filters", "a(sa(us))", [](DBusMessageIter& v) {
        DBusMessageIter list;
        dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
        appendFilter(list);
        dbus_message_iter_close_container(&v, &list);
    });
    appendOption(options, "current_filter", "(sa(us))",
                 [](DBusMessageIter& v) { appendFilter(v); });
    if (request.save) {
        appendOption(options, "current_name", "s",
                     [&](DBusMessageIter& v) { appendString(v, request.proposedName); });
    }
    if (!request.folder.empty()) {
        appendOption(options, "current_folder", "ay",
                     [&](DBusMessageIter& v) { appendBytes(v, request.folder.string()); });
    }
    dbus_message_iter_close_container(&args, &options);
    return call;
}

// The first "uris" entry of a Response's results.
std::string firstUri(DBusMessageIter& results) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&results, &entry);
    while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&field, &key);
        dbus_message_iter_next(&field);
        if (std::string(key) == "uris" &&
            dbus_message_iter_get_arg_type(&field) == DBUS_TYPE_VARIANT) {
            DBusMessageIter value;
            DBusMessageIter uri;
            dbus_message_iter_recurse(&field, &value);
            if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_ARRAY) {
                dbus_message_iter_recurse(&value, &uri);
                if (dbus_message_iter_get_arg_type(&uri) == DBUS_TYPE_STRING) {
                    const char* text = nullptr;
                    dbus_message_iter_get_basic(&uri, &text);
                    return text;
                }
            }
        }
        dbus_message_iter_next(&entry);
    }
    return {};
}

class PortalChooser final : public FileChooser {
public:
    PortalChooser(DBusConnection* bus, bool save, ChooserDone done,
                  std::function<void()> unavailable)
        : bus(bus), save(save), done(std::move(done)), unavailable(std::move(unavailable)) {}

    ~PortalChooser() override {
        watch.stop();
        if (!finished && !handle.empty()) {
            DBusMessage* close =
                dbus_message_new_method_call(portalName, handle.c_str(), requestInterface, "Close");
            if (close != nullptr) {
                dbus_message_set_no_reply(close, TRUE);
                dbus_connection_send(bus, close, nullptr);
                dbus_connection_flush(bus);
                dbus_message_unref(close);
            }
        }
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }

    // Also reads the bus: a host that never calls the watch still gets the answer.
    void tick() override {
        if (!finished) onReadable();
    }

    bool begin(const FileDialogRequest& request, const ChooserContext& context) {
        static unsigned counter = 0;
        const std::string token = "tarrabel" + std::to_string(++counter);
        std::string sender = dbus_bus_get_unique_name(bus);
        if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
        for (char& c : sender) c = c == '.' ? '_' : c;
        handle = std::string(portalPath) + "/request/" + sender + "/" + token;
        // Listen before calling: the answer may come before the call's own reply.
        if (!listen(handle)) return false;
        DBusMessage* call = chooserCall(request, context, token);
        if (call == nullptr) return false;
        const bool sent = dbus_connection_send(bus, call, &callSerial);
        dbus_message_unref(call);
        if (!sent) return false;
        dbus_connection_flush(bus);
        const int fd = [this] {
            int descriptor = -1;
            return dbus_connection_get_unix_fd(bus, &descriptor) ? descriptor : -1;
        }();
        return fd >= 0 && watch.start(*context.runLoop, fd, [this] { onReadable(); });
    }

private:
    bool listen(const std::string& path) {
        const std::string rule = "type='signal',interface='" + std::string(requestInterface) +
                                 "',member='Response',path='" + path + "'";
        DBusError error;
        dbus_error_init(&error);
        dbus_bus_add_match(bus, rule.c_str(), &error);
        const bool ok = !dbus_error_is_set(&error);
        dbus_error_free(&error);
        return ok;
    }

    void onReadable() {
        const bool connected = dbus_connection_read_write(bus, 0);
        while (!finished) {
            DBusMessage* message = dbus_connection_pop_message(bus);
            if (message == nullptr) break;
            const bool ended = handleMessage(message);
            dbus_message_unref(message);
            if (ended) return;  // the completion may have destroyed this chooser
        }
        if (!connected && !finished) giveUp();
    }

    // True when the dialog ended with this message.
    bool handleMessage(DBusMessage* message) {
        const int type = dbus_message_get_type(message);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_message_get_reply_serial(message) == callSerial) {
            const char* path = nullptr;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &path,
                                      DBUS_TYPE_INVALID) &&
                handle != path) {
                handle = path;  // an older portal picks its own request path
                listen(handle);
            }
            return false;
        }
        if (type == DBUS_MESSAGE_TYPE_ERROR &&
            dbus_message_get_reply_serial(message) == callSerial) {
            giveUp();
            return true;
        }
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            giveUp();
            return true;
        }
        if (!dbus_message_is_signal(message, requestInterface, "Response") ||
            dbus_message_get_path(message) == nullptr || handle != dbus_message_get_path(message)) {
            return false;
        }
        DBusMessageIter args;
        dbus_uint32_t response = 2;
        FileDialogResult result{FileDialogResult::Outcome::failed, {}};
        if (dbus_message_iter_init(message, &args) &&
            dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
            dbus_message_iter_get_basic(&args, &response);
            dbus_message_iter_next(&args);
            if (response == 0 && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
                if (auto path = pathFromFileUri(firstUri(args))) {
                    std::filesystem::path chosen(*path);
                    result = {FileDialogResult::Outcome::chosen,
                              save ? withDefaultExtension(chosen) : chosen};
                }
            } else if (response == 1) {
                result = {FileDialogResult::Outcome::cancelled, {}};
            }
        }
        complete(result);
        return true;
    }

    // The portal did not take the call (no file chooser behind it, or the bus went).
    void giveUp() {
        if (finished) return;
        finished = true;
        watch.stop();
        std::function<void()> call = std::move(unavailable);
        call();
    }

    void complete(const FileDialogResult& result) {
        finished = true;
        watch.stop();
        ChooserDone call = std::move(done);
        call(result);
    }

    DBusConnection* bus;
    bool save;
    ChooserDone done;
    std::function<void()> unavailable;
    HostFdWatch watch;
    std::string handle;
    dbus_uint32_t callSerial = 0;
    bool finished = false;
};

}  // namespace

std::unique_ptr<FileChooser> startPortalChooser(const FileDialogRequest& request,
                                                const ChooserContext& context, ChooserDone done,
                                                std::function<void()> unavailable) {
    if (context.runLoop == nullptr || !sessionBusConfigured()) return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (bus == nullptr) return nullptr;
    // libdbus would otherwise end the host's process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!portalOnBus(bus)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return nullptr;
    }
    auto chooser =
        std::make_unique<PortalChooser>(bus, request.save, std::move(done), std::move(unavailable));
    if (!chooser->begin(request, context)) return nullptr;
    return chooser;
}

}  // namespace tarrabel
