#include "VstPresetFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

namespace tarrabel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ChunkId = std::array<char, 4>;

constexpr ChunkId fileId{'V', 'S', 'T', '3'};
constexpr ChunkId listId{'L', 'i', 's', 't'};
constexpr ChunkId componentId{'C', 'o', 'm', 'p'};
constexpr ChunkId controllerId{'C', 'o', 'n', 't'};
constexpr ChunkId metaInfoId{'I', 'n', 'f', 'o'};

constexpr std::int32_t formatVersion = 1;
constexpr std::size_t classIdLength = 32;
constexpr std::size_t headerSize = 4 + 4 + classIdLength + 8;  // id, version, class, list offset
constexpr std::size_t listHeaderSize = 4 + 4;                  // id, entry count
constexpr std::size_t entrySize = 4 + 8 + 8;                   // id, offset, size
constexpr std::int32_t maxEntries = 128;
constexpr std::uintmax_t maxFileSize = 64u << 20;

// Fills a buffer sized in advance, front to back.
class Writer {
public:
    explicit Writer(std::size_t size) : bytes(size) {}
    void id(const ChunkId& id) { raw(id.data(), id.size()); }
    template <typename Int>
    void integer(Int value) {
        for (std::size_t i = 0; i < sizeof(Int); ++i)
            bytes[at++] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    void raw(const void* data, std::size_t size) {
        if (size > 0) std::memcpy(&bytes[at], data, size);
        at += size;
    }
    Bytes bytes;

private:
    std::size_t at = 0;
};

template <typename Int>
Int intAt(const Bytes& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i) value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return static_cast<Int>(value);
}

ChunkId idAt(const Bytes& bytes, std::size_t at) {
    ChunkId id;
    std::memcpy(id.data(), &bytes[at], id.size());
    return id;
}

std::string idText(const ChunkId& id) {
    std::string text = "\"";
    for (char c : id) text += (c >= 0x20 && c < 0x7F) ? c : '?';
    return text + "\"";
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The code point of a numeric reference's text ("#38", "#x26"), if it is one.
std::optional<std::uint32_t> codePoint(std::string_view entity) {
    if (entity.size() < 2 || entity[0] != '#') return std::nullopt;
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || failure != std::errc{} || end != digits.data() + digits.size() ||
        code > 0x10FFFF)
        return std::nullopt;
    return code;
}

// The five named entities and numeric references; anything else stays as written.
std::string unescaped(std::string_view text) {
    static const std::map<std::string_view, char> named = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        if (const auto found = named.find(entity); found != named.end()) {
            out += found->second;
        } else if (const auto code = codePoint(entity)) {
            appendUtf8(out, *code);
        } else {
            out += text.substr(i, end - i + 1);
        }
        i = end;
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The name="value" pairs of one tag's text (between "<Attr" and ">"), as written.
std::map<std::string, std::string> tagAttributes(std::string_view tag) {
    std::map<std::string, std::string> attributes;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < tag.size() && isBlank(tag[at])) ++at;
    };
    while (true) {
        skipBlanks();
        const std::size_t nameStart = at;
        while (at < tag.size() && !isBlank(tag[at]) && tag[at] != '=') ++at;
        const std::string_view name = tag.substr(nameStart, at - nameStart);
        skipBlanks();
        if (name.empty() || at >= tag.size() || tag[at] != '=') break;
        ++at;
        skipBlanks();
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) break;
        const std::size_t close = tag.find(tag[at], at + 1);
        if (close == std::string_view::npos) break;
        attributes.emplace(name, tag.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return attributes;
}

bool refuse(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::vector<std::uint8_t> encodeVstPreset(const VstPreset& preset) {
    struct Chunk {
        ChunkId id;
        const std::uint8_t* data;
        std::size_t size;
    };
    std::vector<Chunk> chunks{
        {componentId, preset.componentState.data(), preset.componentState.size()}};
    if (!preset.controllerState.empty())
        chunks.push_back(
            {controllerId, preset.controllerState.data(), preset.controllerState.size()});
    if (!preset.metaInfo.empty())
        chunks.push_back({metaInfoId, reinterpret_cast<const std::uint8_t*>(preset.metaInfo.data()),
                          preset.metaInfo.size()});

    std::size_t dataSize = 0;
    for (const Chunk& chunk : chunks) dataSize += chunk.size;
    const std::size_t listOffset = headerSize + dataSize;
    Writer out(listOffset + listHeaderSize + chunks.size() * entrySize);

    out.id(fileId);
    out.integer<std::int32_t>(formatVersion);
    std::string classId = preset.classId;
    classId.resize(classIdLength, '0');
    out.raw(classId.data(), classIdLength);
    out.integer<std::int64_t>(static_cast<std::int64_t>(listOffset));

    for (const Chunk& chunk : chunks) out.raw(chunk.data, chunk.size);

    out.id(listId);
    out.integer<std::int32_t>(static_cast<std::int32_t>(chunks.size()));
    std::size_t offset = headerSize;
    for (const Chunk& chunk : chunks) {
        out.id(chunk.id);
        out.integer<std::int64_t>(static_cast<std::int64_t>(offset));
        out.integer<std::int64_t>(static_cast<std::int64_t>(chunk.size));
        offset += chunk.size;
    }
    return std::move(out.bytes);
}

bool decodeVstPreset(const std::vector<std::uint8_t>& bytes, VstPreset& preset,
                     std::string& error) {
    error.clear();
    if (bytes.size() < headerSize)
        return refuse(error, "The file is too short for a VST 3 preset.");
    if (idAt(bytes, 0) != fileId) return refuse(error, "The file is not a VST 3 preset.");
    const auto version = intAt<std::int32_t>(bytes, 4);
    if (version != formatVersion)
        return refuse(
            error, "The preset format version " + std::to_string(version) + " is not supported.");
    VstPreset read;
    read.classId.assign(reinterpret_cast<const char*>(&bytes[8]), classIdLength);
    for (char c : read.classId)
        if (!isHexDigit(c))
            return refuse(error, "The class id in the header is not 32 hexadecimal digits.");

    // Every offset is checked against the file before anything is read at it.
    const auto listOffset = intAt<std::int64_t>(bytes, 8 + classIdLength);
    const std::size_t size = bytes.size();
    if (listOffset < std::int64_t(headerSize) || std::uint64_t(listOffset) > size - listHeaderSize)
        return refuse(error, "The chunk list lies outside the file.");
    const auto list = static_cast<std::size_t>(listOffset);
    if (idAt(bytes, list) != listId) return refuse(error, "The chunk list is missing.");
    const auto count = intAt<std::int32_t>(bytes, list + 4);
    if (count < 0 || count > maxEntries)
        return refuse(
            error, "The chunk list's entry count " + std::to_string(count) + " is out of range.");
    const std::size_t end = list + listHeaderSize + std::size_t(count) * entrySize;
    if (end > size) return refuse(error, "The chunk list is cut short.");
    if (end < size) return refuse(error, "Bytes follow the chunk list.");

    bool seen[3] = {false, false, false};
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t entry = list + listHeaderSize + std::size_t(i) * entrySize;
        const ChunkId id = idAt(bytes, entry);
        const auto offset = intAt<std::int64_t>(bytes, entry + 4);
        const auto length = intAt<std::int64_t>(bytes, entry + 12);
        if (offset < std::int64_t(headerSize) || offset > listOffset || length < 0 ||
            length > listOffset - offset)
            return refuse(error, "Chunk " + idText(id) + " lies outside the data area.");
        const auto* data = &bytes[static_cast<std::size_t>(offset)];
        const auto dataEnd = data + static_cast<std::size_t>(length);
        int kind = -1;
        if (id == componentId) kind = 0;
        if (id == controllerId) kind = 1;
        if (id == metaInfoId) kind = 2;
        if (kind < 0) continue;  // a chunk this host does not use, e.g. program data
        if (seen[kind]) return refuse(error, "The file holds two " + idText(id) + " chunks.");
        seen[kind] = true;
        if (kind == 0) read.componentState.assign(data, dataEnd);
        if (kind == 1) read.controllerState.assign(data, dataEnd);
        if (kind == 2) read.metaInfo.assign(data, dataEnd);
    }
    if (!seen[0]) return refuse(error, "The file holds no component state.");
    preset = std::move(read);
    return true;
}

bool readVstPresetFile(const std::filesystem::path& path, VstPreset& preset, std::string& error) {
    error.clear();
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure) return refuse(error, "Cannot read " + path.string() + ": " + failure.message());
    if (size > maxFileSize) return refuse(error, path.string() + " is too large for a preset.");
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return refuse(error, "Cannot read " + path.string() + ".");
    if (!decodeVstPreset(bytes, preset, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

bool writeVstPresetFile(const std::filesystem::path& path, const VstPreset& preset,
                        std::string& error) {
    error.clear();
    const Bytes bytes = encodeVstPreset(preset);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
        !out.flush())
        return refuse(error, "Cannot write " + path.string() + ".");
    return true;
}

std::string classIdText(const Steinberg::TUID cid) {
    char text[classIdLength + 1] = {};
    Steinberg::FUID::fromTUID(cid).toString(text);
    return text;
}

std::filesystem::path utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string metaInfoXml(const PresetMetaInfo& info) {
    const auto attribute = [](std::string_view id, std::string_view value, bool writeProtected) {
        return "\t<Attr id=\"" + xmlEscaped(id) + "\" value=\"" + xmlEscaped(value) +
               "\" type=\"string\"" + (writeProtected ? " flags=\"writeProtected\"" : "") + "/>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n" +
           attribute("MediaType", "VstPreset", true) +
           attribute(plugInNameAttribute, info.plugInName, true) +
           attribute(plugInCategoryAttribute, info.plugInCategory, true) +
           attribute(nameAttribute, info.name, false) +
           attribute(categoryAttribute, info.category, false) + "</MetaInfo>\n";
}

std::optional<std::string> metaAttribute(std::string_view xml, std::string_view id) {
    for (std::size_t at = xml.find("<Attr"); at != std::string_view::npos;
         at = xml.find("<Attr", at + 1)) {
        const std::size_t close = xml.find('>', at);
        if (close == std::string_view::npos) break;
        const auto attributes = tagAttributes(xml.substr(at + 5, close - at - 5));
        const auto found = attributes.find("id");
        if (found == attributes.end() || unescaped(found->second) != id) continue;
        const auto value = attributes.find("value");
        if (value == attributes.end()) return std::nullopt;
        return unescaped(value->second);
    }
    return std::nullopt;
}

}  // namespace tarrabel
