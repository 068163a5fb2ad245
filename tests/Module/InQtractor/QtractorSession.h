// The files a Qtractor session test plays: a standard MIDI file of kicks, and a Qtractor
// session (.qtr) with one MIDI track whose clip is that file and whose plug-in is the one
// under test, of any format Qtractor hosts (LV2, CLAP). Also reads back what Qtractor saved
// of the plug-in. Test thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarrabel::test {

struct Kick {
    int tick;  // from the clip's start, at ticksPerBeat
    int note;
    int velocity;  // 1..127
};

inline constexpr int ticksPerBeat = 960;
inline constexpr int sessionTempo = 120;  // beats per minute
inline constexpr int sessionRate = 48000;

// A format 0 file at sessionTempo: each kick's note-on, its note-off half a beat later.
void writeMidiFile(const std::filesystem::path& path, const std::vector<Kick>& kicks);

// One plug-in parameter as a Qtractor session stores it: by the format's index, with its
// name, as a plain value.
struct SessionParam {
    unsigned index;
    std::string name;
    double value;
};

struct PluginInSession {
    std::string type;      // Qtractor's name of the format: "LV2", "CLAP"
    std::string filename;  // how Qtractor finds it: the LV2 URI, the .clap file
    std::string label;
    std::vector<SessionParam> params;
    // Configuration values by key, as Qtractor saves them (a CLAP plug-in's "state").
    std::map<std::string, std::string> configs;
};

// A plug-in's state bytes as Qtractor stores a CLAP plug-in's state: base64 of a 4-byte
// big-endian length and the bytes' zlib stream (Qt's qCompress).
std::string qtractorStateConfig(const std::vector<unsigned char>& state);

// A session named after `path`'s stem in `path`'s folder, at sessionRate and sessionTempo,
// playing `midiFile` (in that folder) for `lengthFrames` through `plugin` on a MIDI track,
// at unity gain and centre pan.
void writeSession(const std::filesystem::path& path, const std::string& midiFile, long lengthFrames,
                  const PluginInSession& plugin);

// What a saved session holds of the track's first plug-in: its type, filename, parameters
// by index and its configuration values by key (the plug-in's state among them, as base64).
struct SavedPlugin {
    std::string type;
    std::string filename;
    std::map<unsigned, double> params;
    std::map<std::string, std::string> configs;
};

// False with `error` when the file holds no plug-in element.
bool readSavedPlugin(const std::filesystem::path& path, SavedPlugin& plugin, std::string& error);

}  // namespace tarrabel::test
