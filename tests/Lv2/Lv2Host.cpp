/*
 * Drives the built LV2 plug-in through lilv the way a host does. One shared world finds the bundle
 * and hands out the URIDs, and each plug-in instance owns the buffers its ports are connected to.
 * Events gather in an input sequence until a run sends them, plays the block, appends its audio
 * and empties the sequence. What the plug-in notified in that run can be read until the next one.
 * State travels either through lilv, control ports included, or straight through the plug-in's
 * state interface under a single key.
 */
#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lv2/atom/atom.h"
#include "lv2/atom/util.h"
#include "lv2/midi/midi.h"
#include "lv2/state/state.h"
#include "lv2/time/time.h"

namespace tarrabel::test {

// Built on the first call and then shared, so a URID means the same to every instance and to the
// host code that writes and reads their atoms.
Lv2World& Lv2World::shared() {
    static Lv2World world;
    return world;
}

Lv2World::Lv2World() {
    world_ = lilv_world_new();
    LilvNode* path = lilv_new_string(world_, TARRABEL_LV2_PATH);
    // The path must be set before the bundles are loaded, or lilv would search its default places
    // instead.
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
    LilvNode* uri = lilv_new_uri(world_, lv2::pluginUri);
    // Null when the bundle is not found; the Lv2Plugin constructor reports that.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    map_ = {this, [](LV2_URID_Map_Handle self, const char* u) {
                return static_cast<Lv2World*>(self)->urid(u);
            }};
    unmap_ = {this, [](LV2_URID_Unmap_Handle self, LV2_URID id) {
                  return static_cast<Lv2World*>(self)->uri(id);
              }};
}

// A URID is the position in the table plus one: the first URI mapped gets 1, the next 2, and a
// known URI gets its old number again. 0 is never given out, so it can mark an atom that has no
// type yet.
LV2_URID Lv2World::urid(const char* u) {
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == u) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(u);
    return static_cast<LV2_URID>(uris.size());
}

const char* Lv2World::uri(LV2_URID id) const {
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

// An early return leaves the instance null, which the destructor accepts. The ports are connected
// to the vectors' own storage, so none of these vectors may be resized while the instance lives.
Lv2Plugin::Lv2Plugin(double rate)
    : controls(lv2::controlPortCount),
      left(maxBlock),
      right(maxBlock),
      sequence(8192),
      notify(8192) {
    Lv2World& w = Lv2World::shared();
    if (w.plugin() == nullptr) {
        ADD_FAILURE() << "the LV2 bundle in " << TARRABEL_LV2_PATH << " was not found";
        return;
    }
    static LV2_Feature mapFeature{LV2_URID__map, nullptr};
    static LV2_Feature unmapFeature{LV2_URID__unmap, nullptr};
    mapFeature.data = w.map();
    unmapFeature.data = w.unmap();
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, nullptr};
    instance = lilv_plugin_instantiate(w.plugin(), rate, features);
    if (instance == nullptr) return;
    // Each control starts at the default lilv reads from the bundle's port description, so an
    // instance plays with its defaults until a caller sets something.
    for (unsigned k = 0; k < lv2::controlPortCount; ++k) {
        LilvNode* value = nullptr;
        lilv_port_get_range(w.plugin(),
                            lilv_plugin_get_port_by_index(w.plugin(), lv2::firstControlPort + k),
                            &value, nullptr, nullptr);
        controls[k] = lilv_node_as_float(value);
        lilv_node_free(value);
        lilv_instance_connect_port(instance, lv2::firstControlPort + k, &controls[k]);
    }
    lilv_instance_connect_port(instance, lv2::eventsPort, sequence.data());
    lilv_instance_connect_port(instance, lv2::notifyPort, notify.data());
    lilv_instance_connect_port(instance, lv2::leftPort, left.data());
    lilv_instance_connect_port(instance, lv2::rightPort, right.data());
    lilv_instance_activate(instance);
}

Lv2Plugin::~Lv2Plugin() {
    if (instance == nullptr) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// Writes one event behind those already waiting. Events stay in call order, so callers add them by
// rising frame. `used` counts the bytes after the sequence header and is rounded up to 8, where
// the next event must start: a MIDI message takes 16 + 3 = 19 bytes and advances it by 24.
void Lv2Plugin::appendEvent(uint32_t frame, uint32_t type, const void* body, uint32_t size) {
    auto* bytes = reinterpret_cast<uint8_t*>(sequence.data()) + sizeof(LV2_Atom_Sequence) + used;
    auto* event = reinterpret_cast<LV2_Atom_Event*>(bytes);
    event->time.frames = frame;
    event->body.type = type;
    event->body.size = size;
    std::memcpy(event + 1, body, size);
    used += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + size);
}

void Lv2Plugin::addMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t message[3] = {status, data1, data2};
    appendEvent(frame, Lv2World::shared().urid(LV2_MIDI__MidiEvent), message, 3);
}

void Lv2Plugin::addTransport(uint32_t frame, bool playing) {
    Lv2World& w = Lv2World::shared();
    struct {
        LV2_Atom_Object_Body object;
        LV2_Atom_Property_Body property;
        float speed;
        uint32_t pad;
    } body{};
    body.object = {0, w.urid(LV2_TIME__Position)};
    body.property.key = w.urid(LV2_TIME__speed);
    body.property.value = {sizeof(float), w.urid(LV2_ATOM__Float)};
    body.speed = playing ? 1.0f : 0.0f;
    // The trailing pad is left out of the size: 8 bytes of object, 16 of property and 4 of float
    // make 28.
    appendEvent(frame, w.urid(LV2_ATOM__Object), &body, sizeof body - sizeof body.pad);
}

// The object has no properties; its type alone is the message.
void Lv2Plugin::addAudition(uint32_t frame) {
    Lv2World& w = Lv2World::shared();
    const LV2_Atom_Object_Body body{0, w.urid(lv2::auditionUri)};
    appendEvent(frame, w.urid(LV2_ATOM__Object), &body, sizeof body);
}

// `frames` may not exceed maxBlock, the length of the audio buffers. The block is appended to
// `out`, so successive runs build one continuous signal.
void Lv2Plugin::run(uint32_t frames, std::vector<float>& out) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    seq->atom.type = Lv2World::shared().urid(LV2_ATOM__Sequence);
    // The size leaves out the atom's own header but counts the sequence body: with one MIDI event
    // waiting it is 8 + 24 = 32.
    seq->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body)) + used;
    seq->body = {0, 0};
    auto* toEditor = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
    // Before the run the size tells the plug-in how much room it has. Type 0 stands until the
    // plug-in writes a sequence, so the readers below find nothing rather than the previous
    // block's events.
    toEditor->atom = {static_cast<uint32_t>(notify.size() * sizeof(uint64_t)), 0};
    lilv_instance_run(instance, frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // Only the left channel is returned, so it has to stand for both. The first difference
        // ends the loop, giving one failure per block instead of one per frame.
        if (left[i] != right[i]) {
            ADD_FAILURE() << "left and right differ at frame " << i;
            break;
        }
    }
    out.insert(out.end(), left.begin(), left.begin() + frames);
    used = 0;
}

// Without a key the object is sent with no property. An empty chunk still sends its property, with
// size 0.
void Lv2Plugin::addObject(uint32_t frame, const char* typeUri, const char* keyUri,
                          const std::vector<uint8_t>& chunk) {
    Lv2World& w = Lv2World::shared();
    const std::size_t propertySize =
        keyUri != nullptr ? sizeof(LV2_Atom_Property_Body) + chunk.size() : 0;
    std::vector<uint8_t> body(sizeof(LV2_Atom_Object_Body) + propertySize);
    const LV2_Atom_Object_Body object{0, w.urid(typeUri)};
    std::memcpy(body.data(), &object, sizeof object);
    if (keyUri != nullptr) {
        const LV2_Atom_Property_Body property{
            w.urid(keyUri), 0, {static_cast<uint32_t>(chunk.size()), w.urid(LV2_ATOM__Chunk)}};
        std::memcpy(body.data() + sizeof object, &property, sizeof property);
        if (!chunk.empty())
            std::memcpy(body.data() + sizeof object + sizeof property, chunk.data(), chunk.size());
    }
    appendEvent(frame, w.urid(LV2_ATOM__Object), body.data(), static_cast<uint32_t>(body.size()));
}

// The body is read from the memory right behind the header, so `atom` must refer to the whole atom
// in its buffer, never to a copied header.
void Lv2Plugin::addAtom(uint32_t frame, const LV2_Atom& atom) {
    appendEvent(frame, atom.type, &atom + 1, atom.size);
}

// Each entry keeps its atom header, the form a UI's port_event takes with the event transfer
// format.
std::vector<std::vector<uint8_t>> Lv2Plugin::notificationAtoms() {
    std::vector<std::vector<uint8_t>> found;
    const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
    if (out->atom.type != Lv2World::shared().urid(LV2_ATOM__Sequence)) return found;
    LV2_ATOM_SEQUENCE_FOREACH(out, event) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&event->body);
        found.emplace_back(bytes, bytes + sizeof(LV2_Atom) + event->body.size);
    }
    return found;
}

void Lv2Plugin::addIntObject(uint32_t frame, const char* typeUri, const char* keyUri,
                             int32_t value) {
    Lv2World& w = Lv2World::shared();
    struct {
        LV2_Atom_Object_Body object;
        LV2_Atom_Property_Body property;
        int32_t value;
    } body{
        {0, w.urid(typeUri)}, {w.urid(keyUri), 0, {sizeof(int32_t), w.urid(LV2_ATOM__Int)}}, value};
    appendEvent(frame, w.urid(LV2_ATOM__Object), &body, sizeof body);
}

// Gives only the value's bytes, without an atom header, from objects of the given type that carry
// the key; other events are passed over.
std::vector<std::vector<uint8_t>> Lv2Plugin::notifications(const char* typeUri,
                                                           const char* keyUri) {
    Lv2World& w = Lv2World::shared();
    std::vector<std::vector<uint8_t>> found;
    const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
    if (out->atom.type != w.urid(LV2_ATOM__Sequence)) return found;
    LV2_ATOM_SEQUENCE_FOREACH(out, event) {
        if (event->body.type != w.urid(LV2_ATOM__Object)) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object->body.otype != w.urid(typeUri)) continue;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, w.urid(keyUri), &value, 0);
        if (value == nullptr) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(value + 1);
        found.emplace_back(bytes, bytes + value->size);
    }
    return found;
}

// lilv calls this for each port value in a state. Ports are matched by symbol, and a symbol that
// is not among the control ports changes nothing.
void Lv2Plugin::setPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                             uint32_t type) {
    auto* plugin = static_cast<Lv2Plugin*>(self);
    if (size != sizeof(float) || type != Lv2World::shared().urid(LV2_ATOM__Float)) {
        ADD_FAILURE() << "port " << symbol << " restored with a value that is not a float";
        return;
    }
    for (unsigned k = 0; k < lv2::controlPortCount; ++k)
        if (std::strcmp(lv2::controlPorts()[k].symbol, symbol) == 0)
            std::memcpy(&plugin->controls[k], value, sizeof(float));
}

bool Lv2Plugin::loadPreset(int row) {
    Lv2World& w = Lv2World::shared();
    // Preset numbers in the URI start at 1 and have at least two digits: row 0 gives #preset01,
    // row 9 gives #preset10.
    const std::string uri =
        std::string(lv2::pluginUri) + "#preset" + (row < 9 ? "0" : "") + std::to_string(row + 1);
    LilvNode* node = lilv_new_uri(w.world(), uri.c_str());
    // The preset's own data has to be loaded into the world before a state can be made from it.
    lilv_world_load_resource(w.world(), node);
    LilvState* state = lilv_state_new_from_world(w.world(), w.map(), node);
    lilv_node_free(node);
    if (state == nullptr) return false;
    restoreState(state);
    lilv_state_free(state);
    return true;
}

// The caller owns the returned state and frees it with lilv_state_free. Port values come from
// `controls`, the rest from the plug-in's own save.
LilvState* Lv2Plugin::saveState() {
    Lv2World& w = Lv2World::shared();
    return lilv_state_new_from_instance(
        w.plugin(), instance, w.map(), nullptr, nullptr, nullptr, nullptr,
        [](const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
            auto* plugin = static_cast<Lv2Plugin*>(self);
            for (unsigned k = 0; k < lv2::controlPortCount; ++k) {
                if (std::strcmp(lv2::controlPorts()[k].symbol, symbol) == 0) {
                    *size = sizeof(float);
                    *type = Lv2World::shared().urid(LV2_ATOM__Float);
                    return &plugin->controls[k];
                }
            }
            return nullptr;
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

void Lv2Plugin::restoreState(const LilvState* state) {
    lilv_state_restore(state, instance, setPortValue, this, 0, nullptr);
}

// Calls the plug-in's restore directly with one property and returns its status; the control ports
// keep their values. Any other key the plug-in asks for is answered as absent.
int Lv2Plugin::restoreRaw(const char* key, const char* type, const std::vector<uint8_t>& bytes) {
    Lv2World& w = Lv2World::shared();
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    struct Property {
        LV2_URID key;
        LV2_URID type;
        const std::vector<uint8_t>* bytes;
    } property{w.urid(key), w.urid(type), &bytes};
    auto retrieve = [](LV2_State_Handle handle, uint32_t k, size_t* size, uint32_t* t,
                       uint32_t* flags) -> const void* {
        const auto* p = static_cast<const Property*>(handle);
        if (k != p->key) return nullptr;
        *size = p->bytes->size();
        *t = p->type;
        *flags = LV2_STATE_IS_POD;
        // A null pointer would mean the key is missing, so an empty value needs an address of its
        // own.
        static const uint8_t none = 0;
        return p->bytes->empty() ? &none : p->bytes->data();
    };
    return iface->restore(lilv_instance_get_handle(instance), retrieve, &property, 0, nullptr);
}

// Returns a copy of what the plug-in stores under `key`, as the stored pointer need not outlive
// the callback. The result is empty if the key was not stored or had no bytes.
std::vector<uint8_t> Lv2Plugin::saveRaw(const char* key) {
    Lv2World& w = Lv2World::shared();
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    struct Saved {
        LV2_URID key;
        std::vector<uint8_t> bytes;
    } saved{w.urid(key), {}};
    auto store = [](LV2_State_Handle handle, uint32_t k, const void* value, size_t size,
                    uint32_t /*type*/, uint32_t /*flags*/) -> LV2_State_Status {
        auto* s = static_cast<Saved*>(handle);
        if (k == s->key) {
            const auto* bytes = static_cast<const uint8_t*>(value);
            s->bytes.assign(bytes, bytes + size);
        }
        return LV2_STATE_SUCCESS;
    };
    iface->save(lilv_instance_get_handle(instance), store, &saved, 0, nullptr);
    return saved.bytes;
}

}  // namespace tarrabel::test
