#include "kit/KitMapping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tarrabel {

int midiVelocity(double v) { return std::clamp(static_cast<int>(std::lround(v * 127.0)), 1, 127); }

std::vector<KitRegion> mapRegions(const std::vector<KitEntry>& files, std::string& error) {
    std::set<int> notes;
    std::set<int> velocities;
    std::map<std::pair<int, int>, const KitEntry*> byCell;
    for (const KitEntry& f : files) {
        const int velocity = midiVelocity(f.velocity);
        if (!byCell.emplace(std::pair(f.note, velocity), &f).second) {
            error = f.file.filename().string() + " and " +
                    byCell[{f.note, velocity}]->file.filename().string() +
                    " fall on one note and MIDI velocity (" + std::to_string(velocity) +
                    "): give velocities further apart";
            return {};
        }
        notes.insert(f.note);
        velocities.insert(velocity);
    }
    // Each note's keys reach halfway to its neighbours; each layer's velocities reach
    // down to the layer below.
    std::map<int, std::pair<int, int>> keys;
    for (auto n = notes.begin(); n != notes.end(); ++n) {
        const auto next = std::next(n);
        const int lo = n == notes.begin() ? 0 : keys[*std::prev(n)].second + 1;
        const int hi = next == notes.end() ? 127 : (*n + *next) / 2;
        keys[*n] = {lo, hi};
    }
    std::map<int, std::pair<int, int>> layers;
    int below = 0;
    for (auto v = velocities.begin(); v != velocities.end(); ++v) {
        const int hi = std::next(v) == velocities.end() ? 127 : *v;
        layers[*v] = {below + 1, hi};
        below = hi;
    }
    std::vector<KitRegion> regions;
    for (const auto& [cell, file] : byCell) {
        const auto [note, velocity] = cell;
        regions.push_back({file->file, keys[note].first, keys[note].second, note,
                           layers[velocity].first, layers[velocity].second});
    }
    // A note rendered at fewer layers than others leaves holes; the nearest layer of
    // that note takes them.
    for (const int note : notes) {
        std::vector<KitRegion*> own;
        for (KitRegion& r : regions) {
            if (r.rootKey == note) own.push_back(&r);
        }
        std::sort(own.begin(), own.end(),
                  [](const KitRegion* a, const KitRegion* b) { return a->loVel < b->loVel; });
        int next = 1;
        for (KitRegion* r : own) {
            r->loVel = next;
            next = r->hiVel + 1;
        }
        own.back()->hiVel = 127;
    }
    return regions;
}

}  // namespace tarrabel
