// Test helpers that drive an engine (the real one or the reference) through a script of
// parameter changes, hits and fades at given samples, the way the processor does.
#pragma once

#include <cstddef>
#include <vector>

#include "Core/Parameters.h"

namespace tarrabel {

// One parameter in plain units, as written in the parameter table.
struct Setting {
    unsigned index;
    double plainValue;
};

struct Event {
    enum Kind { set, hit, fadeOut };
    std::size_t at;  // sample
    Kind kind;
    unsigned index = 0;  // set: the parameter
    double value = 0.0;  // set: plain value; hit: velocity
    double semitones = 0.0;
};

template <class E>
void setPlain(E& engine, unsigned index, double plainValue) {
    engine.setParameter(index, normalized(index, plainValue));
}

template <class E>
void applySettings(E& engine, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) setPlain(engine, s.index, s.plainValue);
}

template <class E>
void apply(E& engine, const Event& event) {
    switch (event.kind) {
        case Event::set:
            setPlain(engine, event.index, event.value);
            break;
        case Event::hit:
            engine.trigger(event.value, event.semitones);
            break;
        case Event::fadeOut:
            engine.fadeOut();
            break;
    }
}

// Hits with velocity 1 every `spacing` samples from 0 to before `length`.
inline std::vector<Event> hitsEvery(std::size_t spacing, std::size_t length) {
    std::vector<Event> events;
    for (std::size_t at = 0; at < length; at += spacing) events.push_back({at, Event::hit, 0, 1.0});
    return events;
}

// Both layers' parameter at layer offset `offset`.
inline std::vector<Setting> bothLayers(unsigned offset, double plainValue) {
    return {{layerParam(kickA, offset), plainValue}, {layerParam(kickB, offset), plainValue}};
}

}  // namespace tarrabel
