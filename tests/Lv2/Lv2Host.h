// A small LV2 host over lilv for the tests: loads the bundle built beside them, makes
// instances with a URID map, restores presets and states, and runs them in blocks with
// MIDI and time events at their frames, as LV2 hosts do.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Lv2/Lv2Ports.h"
#include "lv2/atom/atom.h"

namespace tarrabel::test {

class Lv2World {
public:
    // The world of this build's bundle and the system's LV2 vocabularies.
    static Lv2World& shared();

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }
    LV2_URID urid(const char* uri);
    const char* uri(LV2_URID id) const;

private:
    Lv2World();
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};

class Lv2Plugin {
public:
    explicit Lv2Plugin(double rate = 48000.0);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    bool valid() const { return instance != nullptr; }
    // Control port `k` (0..47, in controlPorts() order) to a value, as a host's slider does.
    void setControl(unsigned k, float value) { controls[k] = value; }
    float control(unsigned k) const { return controls[k]; }

    // Events of the next run, at frames within it.
    void addMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    void addTransport(uint32_t frame, bool playing);
    void addAudition(uint32_t frame);
    // An object of type `typeUri`, with `chunk` under `keyUri` when a key is given, as the
    // editor sends it.
    void addObject(uint32_t frame, const char* typeUri, const char* keyUri,
                   const std::vector<uint8_t>& chunk);
    // A whole atom (header and body) as an editor writes it to the event input.
    void addAtom(uint32_t frame, const LV2_Atom& atom);
    // An object of `typeUri` whose one property `keyUri` is the Int `value`.
    void addIntObject(uint32_t frame, const char* typeUri, const char* keyUri, int32_t value);
    // The objects of type `typeUri` the last run sent on its notification output: the chunk
    // each carries under `keyUri`.
    std::vector<std::vector<uint8_t>> notifications(const char* typeUri, const char* keyUri);
    // Every event body the last run sent there, each a whole atom (header and body).
    std::vector<std::vector<uint8_t>> notificationAtoms();

    // One run of `frames` (<= maxBlock); appends the left channel to `out` and expects the
    // right to equal it.
    void run(uint32_t frames, std::vector<float>& out);

    // Factory preset `row` (0..19) through lilv, as a host's preset menu loads it.
    bool loadPreset(int row);
    // The state as a host saves it with its session, and back.
    LilvState* saveState();
    void restoreState(const LilvState* state);
    // The instance's own state calls: restore with one property of any type and bytes;
    // save, giving the bytes stored under `key` (empty when none).
    int restoreRaw(const char* key, const char* type, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> saveRaw(const char* key);

    static constexpr uint32_t maxBlock = 4096;

private:
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<uint64_t> sequence;  // 8-byte aligned atom sequence buffer
    std::vector<uint64_t> notify;    // the notification output
    uint32_t used = 0;               // bytes of events in the sequence body
    void appendEvent(uint32_t frame, uint32_t type, const void* body, uint32_t size);
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                             uint32_t type);
};

}  // namespace tarrabel::test
