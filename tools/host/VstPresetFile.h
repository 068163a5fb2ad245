// VST 3 preset files (".vstpreset"), the format DAWs keep in their preset browsers: a header
// with the processor's class id, the chunks (component state, controller state, meta
// information) and a chunk list at the end. Encoding and decoding are pure; decoding checks
// every offset and size against the file, so a damaged file is refused with a message and
// nothing past its end is read. Host side, any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pluginterfaces/base/funknown.h"

namespace tarrabel {

struct VstPreset {
    std::string classId;                        // the processor's class id, 32 hex digits
    std::vector<std::uint8_t> componentState;   // chunk "Comp", always written
    std::vector<std::uint8_t> controllerState;  // chunk "Cont"; empty: no chunk
    std::string metaInfo;                       // chunk "Info", XML; empty: no chunk
    bool operator==(const VstPreset&) const = default;
};

// Header, then the chunks in the order above, then the chunk list; integers little-endian.
std::vector<std::uint8_t> encodeVstPreset(const VstPreset& preset);
// False with an English message, `preset` untouched, for anything but a whole, consistent
// file with a component state. Chunks of other kinds are skipped.
bool decodeVstPreset(const std::vector<std::uint8_t>& bytes, VstPreset& preset, std::string& error);

// The whole file; false with a message when it cannot be read, is too large or is damaged.
bool readVstPresetFile(const std::filesystem::path& path, VstPreset& preset, std::string& error);
// Writes the encoded preset, replacing the file; false with a message on failure.
bool writeVstPresetFile(const std::filesystem::path& path, const VstPreset& preset,
                        std::string& error);

// A class id as preset files spell it: the four words in hexadecimal, upper case, whatever the
// platform's byte order of the 16 bytes.
std::string classIdText(const Steinberg::TUID cid);

// Paths and UTF-8 text (preset names are UTF-8; Windows paths are not bytes).
std::filesystem::path utf8Path(const std::string& utf8);
std::string utf8Text(const std::filesystem::path& path);

// The attributes a preset browser reads (UTF-8 values).
struct PresetMetaInfo {
    std::string name;            // the preset's name
    std::string category;        // the musical category, e.g. "Drum"
    std::string plugInName;      // the processor class's name
    std::string plugInCategory;  // the processor class's sub-categories
};

// Text for an XML attribute or element: & < > " and ' as entities.
std::string xmlEscaped(std::string_view text);

// The meta information chunk's XML for `info`, values escaped.
std::string metaInfoXml(const PresetMetaInfo& info);
// The unescaped value of the attribute with id `id` (an <Attr id="..." value="..."/> element),
// or nothing when there is none.
std::optional<std::string> metaAttribute(std::string_view xml, std::string_view id);

// The attribute ids of the meta information.
inline constexpr const char* nameAttribute = "Name";
inline constexpr const char* categoryAttribute = "MusicalCategory";
inline constexpr const char* plugInNameAttribute = "PlugInName";
inline constexpr const char* plugInCategoryAttribute = "PlugInCategory";

}  // namespace tarrabel
