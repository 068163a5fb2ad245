/*
 * Connects the editor to an LV2 host: parameter edits go out as float writes to control ports, and
 * the editor's messages as atom objects on the event input. create looks up the host's features,
 * maps the URIDs, builds and attaches the editor and then asks the plug-in for its controller
 * state, which comes back through portEvent. portEvent also stores the host's port changes in
 * values, where performEdit puts the editor's own. Inside, parameters are normalized and known by
 * index; port numbers and plain values appear only towards the host.
 */
#include "Lv2Ui/UiInstance.h"

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "Core/ByteStream.h"
#include "Lv2/Lv2Ports.h"
#include "UserPresets/ControllerState.h"
#include "lv2/atom/atom.h"
#include "lv2/atom/util.h"
#include "lv2/options/options.h"

namespace tarrabel::lv2 {
namespace {

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// The content scale the host asks for (ui:scaleFactor among its options), or 0.
float scaleOption(const LV2_Feature* const* features, const LV2_URID_Map& map) {
    const auto* options =
        static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    if (options == nullptr) return 0.0f;
    const LV2_URID scaleKey = map.map(map.handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM__Float);
    // An option with key 0 ends the array. Type and size are checked before the value is read as a
    // float; if no option fits, the result is 0 and create sets no scale.
    for (const LV2_Options_Option* o = options; o->key != 0; ++o)
        if (o->key == scaleKey && o->type == floatType && o->size == sizeof(float))
            return *static_cast<const float*>(o->value);
    return 0.0f;
}

// The window the editor made inside `parent`: its newest child.
xcb_window_t newestChild(xcb_window_t parent) {
    // This connection is separate from the editor's, so it sees only windows the X server already
    // has; the editor must be attached first.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t child = 0;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
        if (tree != nullptr) {
            const int count = xcb_query_tree_children_length(tree);
            // The tree lists children from the bottom to the top of the stacking order, and a new
            // window starts on top, so the last one is the newest.
            if (count > 0) child = xcb_query_tree_children(tree)[count - 1];
            std::free(tree);
        }
    }
    xcb_disconnect(connection);
    return child;
}

}  // namespace

UiInstance* UiInstance::create(const EditorFactory& editors, LV2UI_Write_Function write,
                               LV2UI_Controller host, LV2UI_Widget* widget,
                               const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    if (parent == nullptr || map == nullptr || write == nullptr || editors.create == nullptr)
        return nullptr;

    std::unique_ptr<UiInstance> ui(new (std::nothrow) UiInstance());
    if (!ui) return nullptr;
    ui->write = write;
    ui->host = host;
    ui->resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    ui->touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    // The URIDs are mapped before the editor exists, because the editor is handed this object and
    // its calls send messages that need them.
    ui->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    ui->atomObject = map->map(map->handle, LV2_ATOM__Object);
    ui->atomChunk = map->map(map->handle, LV2_ATOM__Chunk);
    ui->atomInt = map->map(map->handle, LV2_ATOM__Int);
    ui->auditionType = map->map(map->handle, auditionUri);
    ui->controllerStateKey = map->map(map->handle, controllerStateUri);
    ui->stateRequest = map->map(map->handle, stateRequestUri);
    ui->finePageKey = map->map(map->handle, finePageUri);

    ui->editor = editors.create(*ui);
    if (!ui->editor || ui->editor->platformType() == nullptr ||
        std::string_view(ui->editor->platformType()) != "X11EmbedWindowID")
        return nullptr;
    if (const float scale = scaleOption(features, *map); scale > 0.0f)
        ui->editor->setContentScale(scale);
    if (!ui->editor->attach(parent, *ui)) return nullptr;
    const EditorSize size = ui->editor->size();
    if (ui->resize != nullptr) ui->resize->ui_resize(ui->resize->handle, size.width, size.height);
    // An X11 UI's widget is its window's id, carried in the pointer.
    const xcb_window_t window =
        newestChild(static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(parent)));
    *widget = reinterpret_cast<LV2UI_Widget>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(window));
    // The remembered preset and the page live with the plug-in: ask for them.
    ui->sendObject(ui->stateRequest, nullptr, 0);
    return ui.release();
}

UiInstance::~UiInstance() {
    if (editor) editor->detach();  // an open drag ends its gesture while the ports are here
    // The editor was given this object to call, so it is dropped here, before the members its
    // calls use are destroyed.
    editor.reset();
}

// The way back from portParam: with 47 sound parameters after 4 other ports, parameter 0 is port
// 4, parameter 46 is port 50 and the bypass is port 51. Other parameters give -1, and the callers
// then tell the host nothing.
int UiInstance::portOf(unsigned param) {
    if (param < soundParamCount) return static_cast<int>(firstControlPort + param);
    if (param == bypassIndex) return static_cast<int>(firstControlPort + soundParamCount);
    return -1;
}

void UiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (buffer == nullptr) return;
    if (port == notifyPort && format == eventTransfer) {
        takeNotification(buffer, size);
        return;
    }
    // Format 0 is LV2's plain float for a control port. The value is only stored and not written
    // back, so a change by the host does not return to it as an edit.
    if (format != 0 || size != sizeof(float)) return;
    if (port < firstControlPort || port >= portCount) return;
    const unsigned param = portParam(port - firstControlPort);
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    values[param] = normalizedFromPort(param, value);
}

int UiInstance::idle() {
    idleLoop.idle();
    return 0;
}

// Gestures nest (a preset loaded while a knob is dragged): the host is touched by the
// first begin and released by the last end.
void UiInstance::beginEdit(unsigned param) {
    // Two begins and two ends count 1, 2, 1, 0, and only the first and the last touch the port.
    // The range test must come first, as it guards the index.
    if (param >= paramCount || openGestures[param]++ > 0) return;
    touchPort(param, true);
}

void UiInstance::endEdit(unsigned param) {
    // An end without a begin is ignored, which keeps the count from passing below zero.
    if (param >= paramCount || openGestures[param] == 0 || --openGestures[param] > 0) return;
    touchPort(param, false);
}

void UiInstance::performEdit(unsigned param, double value) {
    if (param >= paramCount) return;
    values[param] = value;
    const int port = portOf(param);
    if (port >= 0) writePort(port, static_cast<float>(portValue(param, value)));
}

void UiInstance::touchPort(unsigned param, bool grabbed) {
    const int port = portOf(param);
    if (port >= 0 && touch != nullptr)
        touch->touch(touch->handle, static_cast<uint32_t>(port), grabbed);
}

void UiInstance::showFinePage(int page) {
    // The page is compared after presets has taken it, so only a real change is sent.
    // takeNotification sets the page in presets directly, so a page from the plug-in is not sent
    // back.
    const int before = presets.finePage();
    presets.showFinePage(page);
    if (presets.finePage() != before) sendFinePage(presets.finePage());
}

void UiInstance::audition() { sendObject(auditionType, nullptr, 0); }

void UiInstance::requestSize(int width, int height) {
    // ui_resize returns 0 when the host agrees; otherwise the editor keeps its size. Without the
    // feature the editor is resized directly.
    if (resize != nullptr && resize->ui_resize(resize->handle, width, height) != 0) return;
    if (editor) editor->setSize({width, height});
}

void UiInstance::writePort(int port, float value) {
    write(host, static_cast<uint32_t>(port), sizeof value, 0, &value);
}

// An object of `type` with, when `chunk` is given, the chunk as its controller state.
void UiInstance::sendObject(LV2_URID type, const void* chunk, uint32_t chunkSize) {
    // The buffer has room for the property in either case, but atom.size decides how much is sent,
    // and it leaves out the 8-byte atom header. Without a chunk it is 8 and 16 bytes go out; a
    // 10-byte chunk makes it 8 + 16 + 10 = 34, and 42 go out.
    std::vector<uint8_t> message(sizeof(LV2_Atom_Object) + sizeof(LV2_Atom_Property_Body) +
                                 chunkSize);
    auto* object = reinterpret_cast<LV2_Atom_Object*>(message.data());
    object->atom = {sizeof(LV2_Atom_Object_Body), atomObject};
    object->body = {0, type};
    if (chunk != nullptr) {
        auto* property = reinterpret_cast<LV2_Atom_Property_Body*>(object + 1);
        property->key = controllerStateKey;
        property->context = 0;
        property->value = {chunkSize, atomChunk};
        std::memcpy(property + 1, chunk, chunkSize);
        object->atom.size += static_cast<uint32_t>(sizeof(LV2_Atom_Property_Body)) + chunkSize;
    }
    write(host, eventsPort, sizeof(LV2_Atom) + object->atom.size, eventTransfer, message.data());
}

void UiInstance::sendControllerState() {
    MemoryWriter stream;
    if (!writeControllerState(stream, presets.userPreset())) return;
    const auto size = static_cast<uint32_t>(stream.bytes.size());
    if (size == 0 || size > maxControllerStateBytes) return;
    sendObject(controllerStateKey, stream.bytes.data(), size);
}

void UiInstance::sendFinePage(int page) {
    // Laid out like sendObject's message but of fixed size, so it needs no heap: 16 bytes of
    // object, 16 of property and 4 of value make 36, with an atom.size of 28.
    struct {
        LV2_Atom_Object object;
        LV2_Atom_Property_Body property;
        int32_t value;
    } message{};
    message.object.atom = {sizeof message - sizeof(LV2_Atom), atomObject};
    message.object.body = {0, finePageKey};
    message.property.key = finePageKey;
    message.property.value = {sizeof(int32_t), atomInt};
    message.value = page;
    write(host, eventsPort, sizeof message, eventTransfer, &message);
}

// The plug-in's controller state: the editor shows the preset it remembers, on the page the
// instance's last editor showed.
void UiInstance::takeNotification(const void* atom, uint32_t size) {
    if (size < sizeof(LV2_Atom_Object)) return;
    const auto* object = static_cast<const LV2_Atom_Object*>(atom);
    if (object->atom.type != atomObject || object->body.otype != controllerStateKey) return;
    const LV2_Atom* bytes = nullptr;
    const LV2_Atom* page = nullptr;
    // The closing 0 ends the list of keys, and a key the object lacks leaves its pointer null. A
    // message without the chunk is dropped whole, its page included.
    lv2_atom_object_get(object, controllerStateKey, &bytes, finePageKey, &page, 0);
    if (bytes == nullptr || bytes->type != atomChunk) return;
    MemoryReader stream(reinterpret_cast<const uint8_t*>(bytes + 1), bytes->size);
    // An empty state (a factory preset) forgets the remembered preset; a damaged one changes
    // nothing.
    UserPreset remembered = presets.userPreset();
    // The state is read into a copy, so presets changes only when the read succeeds.
    if (readControllerState(stream, remembered)) presets.remember(remembered);
    if (page != nullptr && page->type == atomInt && page->size == sizeof(int32_t))
        presets.showFinePage(reinterpret_cast<const LV2_Atom_Int*>(page)->body);
}

}  // namespace tarrabel::lv2
