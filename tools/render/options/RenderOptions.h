// The one description of tarrabel-render's command line: every option with its value
// name, help text, default and group, the examples and the manual's prose. The parser
// (RenderArgs), --help and the man page (ManPage, made at build time) are all built
// from these tables, so they cannot disagree. Constant data; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarrabel {

enum class OptionKind {
    flag,        // no value; "--flag=VALUE" is refused
    value,       // one value; given twice, refused
    repeatable,  // one value each time, all kept in order
};

struct OptionSpec {
    const char* names;      // as CLI11 takes them: "-o,--output"
    const char* valueName;  // "" for a flag
    OptionKind kind;
    const char* group;        // the heading it is listed under
    const char* help;         // one or more sentences, plain text
    const char* defaultText;  // "" when there is none to show
};

struct ExampleSpec {
    const char* what;     // one line on what it makes
    const char* command;  // the command line, starting with the tool's name
};

// A section of the manual besides the options: a heading and its paragraphs.
struct ManSection {
    const char* heading;
    std::span<const char* const> paragraphs;
};

std::span<const OptionSpec> renderOptions();
std::span<const ExampleSpec> renderExamples();
// DESCRIPTION, then the sections after the options (EXIT STATUS, FILES, ...).
std::span<const ManSection> manSectionsBefore();
std::span<const ManSection> manSectionsAfter();

inline constexpr const char* toolName = "tarrabel-render";
inline constexpr const char* toolSummary =
    "Renders Tarrabel kicks into WAV, FLAC or AIFF files through the plug-in module.";

// The long name of an option ("--output" for "-o,--output").
std::string_view longName(const OptionSpec& option);
// The option whose long name is `name`; null when there is none.
const OptionSpec* findOption(std::string_view name);
// The help text with its default: "Sample rate ... (default: 48000)".
std::string helpWithDefault(const OptionSpec& option);

}  // namespace tarrabel
