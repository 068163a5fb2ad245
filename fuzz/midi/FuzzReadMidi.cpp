// Feeds arbitrary bytes to the MIDI file reader. A rejection must say why and return no
// notes; what it accepts must be note-ons with valid numbers at finite times in order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "midi/MidiFile.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    std::vector<MidiNoteOn> notes{{-1.0, -1, -1}};
    std::string error;
    if (!readMidiFile(data, size, notes, error)) {
        require(!error.empty() && notes.empty());
        return 0;
    }
    require(error.empty() && notes.size() <= maxMidiNotes);
    double previous = 0.0;
    for (const MidiNoteOn& n : notes) {
        require(std::isfinite(n.time) && n.time >= previous);
        require(n.note >= 0 && n.note <= 127 && n.velocity >= 1 && n.velocity <= 127);
        previous = n.time;
    }
    return 0;
}
