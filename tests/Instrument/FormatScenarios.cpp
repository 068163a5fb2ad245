/*
 * Holds the scenario table and works out how each scenario divides into blocks. The small helpers
 * fill in an action's fields so that a row reads as a timeline. The players walk the lengths from
 * blockLengths, and startsBlock walks the same lengths to recognise a boundary, so both agree on
 * where blocks begin. Actions have to be listed in frame order, since the players go through them
 * once, front to back.
 */
#include "FormatScenarios.h"

#include <algorithm>

#include "Core/Parameters.h"

namespace tarrabel::test {
namespace {

using Kind = Action::Kind;

Action note(std::uint32_t frame, int pitch, int velocity) {
    return {Kind::note, frame, pitch, velocity};
}
Action bend(std::uint32_t frame, int value) { return {Kind::bend, frame, 0, value}; }
Action audition(std::uint32_t frame) { return {Kind::audition, frame}; }
Action stopSounds(std::uint32_t frame, int controller, int value) {
    return {Kind::stopSounds, frame, controller, value};
}
Action transport(std::uint32_t frame, bool playing) {
    return {Kind::transport, frame, 0, playing ? 1 : 0};
}
Action automation(std::uint32_t frame, unsigned param, float plain) {
    return {Kind::automation, frame, static_cast<int>(param), 0, plain};
}

}  // namespace

std::vector<std::uint32_t> Scenario::blockLengths() const {
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t done = 0, k = 0; done < frames; ++k) {
        // The lengths repeat in a cycle and the last block is cut to fit: 48000 frames in blocks
        // of 512 give 93 full blocks and one of 384. The list must not be empty and needs a length
        // above zero, or the loop could not advance.
        const std::uint32_t n = std::min(blocks[k % blocks.size()], frames - done);
        lengths.push_back(n);
        done += n;
    }
    return lengths;
}

bool Scenario::startsBlock(std::uint32_t frame) const {
    std::uint32_t at = 0;
    for (std::uint32_t n : blockLengths()) {
        if (at == frame) return true;
        at += n;
    }
    // The scenario's end is not a start: no block begins at `frames`, so asking for it gives
    // false.
    return false;
}

const std::vector<Scenario>& formatScenarios() {
    const unsigned aDecay = layerParam(kickA, decayOffset);
    const unsigned bPitch = layerParam(kickB, pitchOffset);
    // Changes between blocks sit on multiples of the block length, such as 640 and 1280 for blocks
    // of 64. The uneven row has blocks starting at 0, 1, 38, 550 and 4646, so its events hit first
    // frames (38, 550, 4646) and a last one (549).
    static const std::vector<Scenario> table{
        {"notes and bends inside blocks",
         48000.0,
         -1,
         {512},
         48000,
         {automation(0, midiTuningIndex, 1.0f), note(100, 40, 100), bend(300, 0x10 | 0x50 << 7),
          note(700, 48, 127), note(1500, 36, 64), bend(1501, 8192), note(9000, 30, 1),
          bend(20000, 16383), note(20001, 55, 127), bend(30000, 0)}},
        {"auditions, all sounds off and a stopping transport",
         48000.0,
         6,
         {100},
         36000,
         {transport(0, true), audition(250), stopSounds(1234, 120, 0), note(2000, 36, 127),
          audition(2050), transport(3000, false), note(3050, 38, 90), transport(4000, true),
          stopSounds(4100, 123, 127), note(6000, 36, 127), bend(6001, 12000), audition(9999),
          transport(12000, false), audition(12001), stopSounds(20000, 120, 64),
          note(20033, 36, 127)}},
        {"automation between blocks",
         48000.0,
         3,
         {64},
         24000,
         {note(10, 36, 127), automation(640, aDecay, 200.0f), note(700, 36, 127),
          automation(1280, bPitch, 71.5f), automation(1280, outputIndex, -6.0f), note(1290, 36, 80),
          automation(4096, bypassIndex, 1.0f), note(4100, 36, 127),
          automation(8000, bypassIndex, 0.0f), note(8001, 36, 127)}},
        {"uneven blocks at 44.1 kHz",
         44100.0,
         12,
         {1, 37, 512, 4096, 200, 3},
         44100,
         {note(0, 36, 127), note(38, 36, 127), note(549, 50, 20), bend(550, 4000), audition(4646),
          note(9000, 36, 127), stopSounds(9001, 120, 0), note(9002, 36, 127)}},
    };
    return table;
}

}  // namespace tarrabel::test
