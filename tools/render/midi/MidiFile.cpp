/*
 * Turns the bytes of a file into events counted in ticks, then the ticks into seconds.
 * readMidiFile reads the header and hands each track chunk to readTrack, which fills one note list
 * per track and a tempo list shared by the tracks; both are then sorted and walked side by side.
 * Bytes does the reading and checking, and gives a chunk its own cursor that cannot run into the
 * next one. Trouble in the bytes is thrown as Malformed, which readMidiFile catches and returns as
 * `error`.
 */
#include "midi/MidiFile.h"

#include <algorithm>

namespace tarrabel {
namespace {

constexpr std::uint32_t defaultTempo = 500000;  // microseconds per quarter note (120 bpm)

struct Malformed {
    std::string message;
};

// A cursor over a byte range that refuses to read past its end.
class Bytes {
public:
    // The bytes are borrowed, so the buffer must outlive the cursor and the chunks cut from it.
    // `at` stays at or below `size`, which keeps the `size - at` in the methods below from
    // wrapping.
    Bytes(const std::uint8_t* data, std::size_t size, std::size_t base)
        : data(data), size(size), base(base) {}
    bool done() const { return at >= size; }
    std::size_t offset() const { return base + at; }
    [[noreturn]] void fail(const std::string& what) const {
        throw Malformed{what + " at byte " + std::to_string(offset())};
    }
    std::uint8_t byte() {
        if (at >= size) fail("the data ends early");
        return data[at++];
    }
    std::uint8_t peek() const {
        if (at >= size) fail("the data ends early");
        return data[at];
    }
    std::uint32_t big(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
        return value;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    std::uint32_t quantity() {
        // The top bit of a byte says that another follows: 81 48 gives 1 * 128 + 72 = 200. Four
        // bytes reach 0x0FFFFFFF at most, so the value fits.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte();
            value = value << 7 | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return value;
        }
        fail("a length or time longer than four bytes");
    }
    void skip(std::size_t count) {
        if (count > size - at) fail("a length past the end of its chunk");
        at += count;
    }
    // Moves on only when all four characters match, so after a false the same bytes can be read
    // another way. Fewer than four bytes left count as no match.
    bool tag(const char (&id)[5]) {
        if (size - at < 4 || !std::equal(id, id + 4, data + at)) return false;
        at += 4;
        return true;
    }
    Bytes chunk(std::size_t length) {
        if (length > size - at) fail("a chunk longer than the file");
        Bytes inner(data + at, length, offset());
        at += length;
        return inner;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t base;  // the first byte's offset in the file, for messages
    std::size_t at = 0;
};

struct TickNote {
    std::uint64_t tick;
    int note;
    int velocity;
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

void readTrack(Bytes track, std::vector<TickNote>& notes, std::vector<TempoChange>& tempi) {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;  // 0: none
    while (!track.done()) {
        tick += track.quantity();
        // Peeked, not read: under running status this is already the first data byte, and the loop
        // over `count` must still find it.
        std::uint8_t status = track.peek();
        if (status & 0x80u) {
            track.byte();
        } else if (running == 0) {
            track.fail("a data byte without a status");
        } else {
            status = running;
        }
        if (status == 0xFF) {
            running = 0;
            const std::uint8_t type = track.byte() & 0x7Fu;
            const std::uint32_t length = track.quantity();
            // Bytes after this event are left unread; the caller has already cut the whole chunk
            // off, so the next track still starts in the right place.
            if (type == 0x2F) return;  // end of track
            if (type == 0x51) {
                if (length != 3)
                    track.fail("a tempo event of " + std::to_string(length) + " bytes");
                const std::uint32_t tempo = track.big(3);
                if (tempo == 0) track.fail("a tempo of 0");
                tempi.push_back({tick, tempo});
                continue;
            }
            track.skip(length);
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            track.skip(track.quantity());
        } else if (status >= 0xF0) {
            track.fail("a system message inside a track");
        } else {
            running = status;
            // Program change (Cn) and channel pressure (Dn) carry one data byte, the other channel
            // messages two. A wrong count would put every later event out of step.
            const int count = (status & 0xF0u) == 0xC0 || (status & 0xF0u) == 0xD0 ? 1 : 2;
            std::uint8_t values[2] = {0, 0};
            for (int i = 0; i < count; ++i) {
                values[i] = track.byte();
                if (values[i] & 0x80u) track.fail("a status byte where data was due");
            }
            // A note-on of velocity 0 is a note-off, so it makes no hit. The channel, in the low
            // four bits, is ignored: notes of all channels count.
            if ((status & 0xF0u) == 0x90 && values[1] > 0) {
                if (notes.size() >= maxMidiNotes) {
                    track.fail("more than " + std::to_string(maxMidiNotes) + " note-ons");
                }
                notes.push_back({tick, values[0], values[1]});
            }
        }
    }
}

}  // namespace

bool readMidiFile(const std::uint8_t* data, std::size_t size, std::vector<MidiNoteOn>& out,
                  std::string& error) {
    out.clear();
    try {
        Bytes file(data, size, 0);
        if (!file.tag("MThd")) throw Malformed{"not a standard MIDI file (no MThd header)"};
        const std::uint32_t headerLength = file.big(4);
        if (headerLength < 6) file.fail("a header shorter than 6 bytes");
        // Cut to the length the header states, so a header longer than 6 bytes is passed over
        // whole and the first track is still found.
        Bytes header = file.chunk(headerLength);
        const std::uint32_t format = header.big(2);
        const std::uint32_t tracks = header.big(2);
        const std::uint32_t division = header.big(2);
        if (format > 1) {
            throw Malformed{"a format " + std::to_string(format) +
                            " MIDI file (separate songs per track): give format 0 or 1"};
        }
        // Seconds per tick: from the tempo map, or fixed with SMPTE frames.
        double secondsPerTickFixed = 0.0;
        if (division & 0x8000u) {
            // The high byte is the negated frame rate, the low byte the ticks per frame: E7 28 is
            // -25 and 40, so a tick lasts 1 / (25 * 40) = 0.001 s. 29 stands for 29.97 frames per
            // second.
            const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
            const std::uint32_t perFrame = division & 0xFFu;
            if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
                throw Malformed{"an SMPTE time division of " + std::to_string(fps) +
                                " frames per second and " + std::to_string(perFrame) +
                                " ticks per frame"};
            }
            const double frameRate = fps == 29 ? 30000.0 / 1001.0 : fps;
            secondsPerTickFixed = 1.0 / (frameRate * perFrame);
        } else if (division == 0) {
            throw Malformed{"a time division of 0 ticks per quarter note"};
        }

        std::vector<std::vector<TickNote>> perTrack;
        std::vector<TempoChange> tempi;
        // Only track chunks count towards the header's number; whatever follows the last of them
        // is not read. A header that states 0 tracks gives no notes and no error.
        while (perTrack.size() < tracks) {
            if (file.done()) {
                throw Malformed{"the file ends after " + std::to_string(perTrack.size()) +
                                " of its " + std::to_string(tracks) + " tracks"};
            }
            const bool isTrack = file.tag("MTrk");
            if (!isTrack) file.skip(4);  // a chunk of another kind is read past
            Bytes chunk = file.chunk(file.big(4));
            if (!isTrack) continue;
            perTrack.emplace_back();
            readTrack(chunk, perTrack.back(), tempi);
        }

        std::vector<TickNote> merged;
        for (const auto& track : perTrack) {
            if (merged.size() + track.size() > maxMidiNotes) {
                throw Malformed{"more than " + std::to_string(maxMidiNotes) + " note-ons"};
            }
            merged.insert(merged.end(), track.begin(), track.end());
        }
        // Stable, so notes on one tick stay in track then file order, and of several tempo changes
        // on one tick the last one holds.
        std::stable_sort(merged.begin(), merged.end(),
                         [](const TickNote& a, const TickNote& b) { return a.tick < b.tick; });
        std::stable_sort(
            tempi.begin(), tempi.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

        // Walk the notes and the tempo map together: seconds are summed per tempo span.
        long double seconds = 0.0L;
        std::uint64_t tick = 0;
        std::uint32_t tempo = defaultTempo;
        std::size_t nextTempo = 0;
        // Stays 0 for SMPTE time, where secondsPerTickFixed is above 0 and `advance` takes the
        // branch that does not divide by it.
        const long double perQuarter = division & 0x8000u ? 0.0L : (division & 0x7FFFu);
        const auto advance = [&](std::uint64_t to) {
            const auto ticks = static_cast<long double>(to - tick);
            seconds += secondsPerTickFixed > 0.0 ? ticks * secondsPerTickFixed
                                                 : ticks * tempo / (1e6L * perQuarter);
            tick = to;
        };
        for (const TickNote& n : merged) {
            // Changes up to and on the note's tick come first, so `to` is not below `tick` and the
            // unsigned difference cannot wrap. With 480 ticks per quarter, 500000 at the start and
            // 250000 from tick 480, a note at tick 960 falls at 0.5 + 0.25 = 0.75 s.
            while (nextTempo < tempi.size() && tempi[nextTempo].tick <= n.tick) {
                advance(tempi[nextTempo].tick);
                tempo = tempi[nextTempo++].microsPerQuarter;
            }
            advance(n.tick);
            out.push_back({static_cast<double>(seconds), n.note, n.velocity});
        }
    } catch (const Malformed& e) {
        out.clear();
        error = e.message;
        return false;
    }
    return true;
}

}  // namespace tarrabel
