/*
 * Builds the two input files of a Qtractor run, a one-track MIDI file and the session XML that
 * plays it, and reads back the plug-in part of a session. The small helpers come first: byte
 * packing for the MIDI file, XML escaping for the session, and regex lookups for reading. Both
 * files are assembled in memory and written in one go. Nothing is shared between calls but the
 * constants ticksPerBeat, sessionTempo and sessionRate, which keep the MIDI ticks and the
 * session's timeline in step.
 */
#include "QtractorSession.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace tarrabel::test {
namespace {

// Seven bits a byte, most significant group first, the high bit set on every byte but the last.
// The groups come out lowest first, hence the reversal: 480 gives 0x60, then 0x83, and is appended
// as 83 60. Zero still yields one byte, 00.
void appendVariableLength(std::string& bytes, uint32_t value) {
    std::string reversed(1, static_cast<char>(value & 0x7f));
    for (value >>= 7; value != 0; value >>= 7) {
        reversed.push_back(static_cast<char>(0x80 | (value & 0x7f)));
    }
    bytes.append(reversed.rbegin(), reversed.rend());
}

// Keeps the low `size` bytes of the value, for sizes 1 to 4: 500000 in 3 bytes is 07 A1 20.
void appendBigEndian(std::string& bytes, uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

std::string escaped(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '&')
            result += "&amp;";
        else if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '"')
            result += "&quot;";
        else
            result += c;
    }
    return result;
}

std::string unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The ampersand entity must stay last: "&amp;lt;" stands for the text "&lt;", and decoding the
    // ampersand first would turn it into "<".
    for (const auto& [entity, character] : entities) {
        // Each replacement is one character, so resuming at `at + 1` steps just past it and a
        // decoded "&" is not read again as the start of an entity.
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::char_traits<char>::length(entity), character);
        }
    }
    return text;
}

std::string attribute(const std::string& attributes, const std::string& name) {
    std::smatch match;
    // The name must follow a space or the start, so "index" does not match inside a longer name
    // that ends in it. It enters the pattern as is, so it must hold no regex metacharacters. An
    // absent attribute and an empty one both come back as "".
    const std::regex pattern("(?:^|\\s)" + name + "=\"([^\"]*)\"");
    return std::regex_search(attributes, match, pattern) ? unescaped(match[1]) : std::string();
}

std::string element(const std::string& text, const std::string& name) {
    std::smatch match;
    // Matches only an opening tag without attributes and content without child elements; the first
    // match wins.
    const std::regex pattern("<" + name + ">([^<]*)</" + name + ">");
    return std::regex_search(text, match, pattern) ? unescaped(match[1]) : std::string();
}

}  // namespace

void writeMidiFile(const std::filesystem::path& path, const std::vector<Kick>& kicks) {
    struct Event {
        int tick;
        int order;  // note-offs before note-ons at one tick
        std::string bytes;
    };
    std::vector<Event> events;
    for (const Kick& kick : kicks) {
        events.push_back(
            {kick.tick,
             1,
             {'\x90', static_cast<char>(kick.note), static_cast<char>(kick.velocity)}});
        events.push_back(
            {kick.tick + ticksPerBeat / 2, 0, {'\x80', static_cast<char>(kick.note), '\0'}});
    }
    // Note-offs are pushed right after their own note-on, so kicks closer than half a beat leave
    // the list out of order, and the delta times below need ascending ticks. With the same note at
    // ticks 960 and 1440, the first one's note-off also falls on 1440 and must precede the second
    // note-on, or it would cut that note short.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string track;
    appendVariableLength(track, 0);
    track += "\xff\x51\x03";
    appendBigEndian(track, 60'000'000 / sessionTempo, 3);  // microseconds a beat
    int last = 0;
    for (const Event& event : events) {
        // Times are stored as the distance from the previous event: a kick at tick 960 is written
        // as 960, its note-off at 1440 as 480.
        appendVariableLength(track, static_cast<uint32_t>(event.tick - last));
        track += event.bytes;
        last = event.tick;
    }
    appendVariableLength(track, 0);
    // The explicit length keeps the trailing zero byte, which a plain string literal would lose.
    track += std::string("\xff\x2f\x00", 3);

    std::string file = "MThd";
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2);  // format 0
    appendBigEndian(file, 1, 2);  // one track
    appendBigEndian(file, ticksPerBeat, 2);
    file += "MTrk";
    // The chunk's byte count precedes its data, which is why the track is built in a string of its
    // own first.
    appendBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file += track;
    std::ofstream(path, std::ios::binary) << file;
}

void writeSession(const std::filesystem::path& path, const std::string& midiFile, long lengthFrames,
                  const PluginInSession& plugin) {
    std::ostringstream params;
    for (const SessionParam& param : plugin.params) {
        char value[32];
        // Nine significant digits are enough for a float to survive the trip through text.
        std::snprintf(value, sizeof value, "%.9g", param.value);
        params << "      <param index=\"" << param.index << "\" name=\"" << escaped(param.name)
               << "\">" << value << "</param>\n";
    }
    std::ostringstream configs;
    if (!plugin.configs.empty()) {
        configs << "          <configs>\n";
        for (const auto& [key, value] : plugin.configs)
            configs << "            <config key=\"" << escaped(key) << "\">" << escaped(value)
                    << "</config>\n";
        configs << "          </configs>\n";
    }
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE qtractorSession>\n"
        << "<session version=\"Qtractor 0.9.31\" name=\"" << escaped(path.stem().string())
        << "\">\n"
        << "  <properties>\n"
        << "    <directory>" << escaped(path.parent_path().string()) << "</directory>\n"
        << "    <sample-rate>" << sessionRate << "</sample-rate>\n"
        << "    <tempo>" << sessionTempo << "</tempo>\n"
        << "    <ticks-per-beat>" << ticksPerBeat << "</ticks-per-beat>\n"
        << "    <beats-per-bar>4</beats-per-bar>\n"
        << "    <beat-divisor>2</beat-divisor>\n"
        << "  </properties>\n"
        << "  <tracks>\n"
        << "    <track name=\"Kick\" type=\"midi\">\n"
        << "      <properties>\n"
        << "        <input-bus>Master</input-bus>\n"
        << "        <output-bus>Master</output-bus>\n"
        << "        <midi-omni>1</midi-omni>\n"
        << "        <midi-channel>0</midi-channel>\n"
        << "      </properties>\n"
        << "      <state>\n"
        << "        <mute>0</mute><solo>0</solo><record>0</record><monitor>0</monitor>\n"
        << "        <gain>1</gain><panning>0</panning>\n"
        << "      </state>\n"
        << "      <clips>\n"
        << "        <clip name=\"kicks\">\n"
        << "          <properties>\n"
        << "            <name>kicks</name><start>0</start><offset>0</offset>\n"
        << "            <length>" << lengthFrames << "</length>\n"
        << "            <gain>1</gain><panning>0</panning><mute>0</mute>\n"
        << "          </properties>\n"
        << "          <midi-clip>\n"
        << "            <filename>" << escaped(midiFile) << "</filename>\n"
        << "            <track-channel>0</track-channel>\n"
        << "          </midi-clip>\n"
        << "        </clip>\n"
        << "      </clips>\n"
        << "      <plugins>\n"
        << "        <plugin type=\"" << escaped(plugin.type) << "\">\n"
        << "          <filename>" << escaped(plugin.filename) << "</filename>\n"
        << "          <index>0</index>\n"
        << "          <label>" << escaped(plugin.label) << "</label>\n"
        << "          <activated>1</activated>\n"
        << "          <params>\n"
        << params.str() << "          </params>\n"
        << configs.str() << "        </plugin>\n"
        << "      </plugins>\n"
        << "    </track>\n"
        << "  </tracks>\n"
        << "</session>\n";
}

std::string qtractorStateConfig(const std::vector<unsigned char>& state) {
    std::vector<unsigned char> packed(4 + compressBound(static_cast<uLong>(state.size())));
    // On entry the room left after the 4 length bytes, after compress the bytes actually used, to
    // which the buffer is then cut.
    uLongf size = static_cast<uLongf>(packed.size() - 4);
    compress(packed.data() + 4, &size, state.data(), static_cast<uLong>(state.size()));
    packed.resize(4 + size);
    // The length is that of the uncompressed state: 300 bytes give 00 00 01 2C.
    for (int k = 0; k < 4; ++k)
        packed[static_cast<std::size_t>(k)] =
            static_cast<unsigned char>(state.size() >> (8 * (3 - k)));
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < packed.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, packed.size() - i);
        uint32_t triple = 0;
        // A short last group is filled with zero bits; n bytes give n + 1 digits and the rest is
        // "=", so a lone final byte 0x4D becomes "TQ==".
        for (std::size_t k = 0; k < 3; ++k) triple = triple << 8 | (k < n ? packed[i + k] : 0);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? digits[(triple >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

// A file that cannot be opened reads as empty text and so fails the same way as one without a
// plug-in. Entries are added to the maps in `plugin`, which are not cleared first.
bool readSavedPlugin(const std::filesystem::path& path, SavedPlugin& plugin, std::string& error) {
    std::ifstream file(path);
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    std::smatch match;
    // The space after "plugin" keeps the enclosing "plugins" tag from matching, and the lazy body,
    // which may span lines, ends at the first closing tag.
    if (!std::regex_search(text, match, std::regex("<plugin ([^>]*)>([\\s\\S]*?)</plugin>"))) {
        error = path.string() + " holds no plug-in";
        return false;
    }
    const std::string body = match[2];
    plugin.type = attribute(match[1], "type");
    plugin.filename = element(body, "filename");
    const std::regex param("<param ([^>]*)>([^<]*)</param>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), param);
         it != std::sregex_iterator(); ++it) {
        const std::string index = attribute((*it)[1], "index");
        // A parameter without an index is skipped; an index or value that is not a number throws.
        // A repeated index keeps its last value.
        if (!index.empty()) plugin.params[std::stoul(index)] = std::stod((*it)[2]);
    }
    const std::regex config("<config ([^>]*)>([^<]*)</config>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), config);
         it != std::sregex_iterator(); ++it) {
        std::string value = (*it)[2];
        // Base64 may be wrapped and indented in the XML, so the line breaks and spaces are dropped
        // to leave one unbroken string.
        std::erase_if(value, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
        plugin.configs[attribute((*it)[1], "key")] = value;
    }
    return true;
}

}  // namespace tarrabel::test
