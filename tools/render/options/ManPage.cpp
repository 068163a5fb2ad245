/*
 * Writes the manual from the same option table that the command line parser uses, so the two agree
 * on names and help. manPage lays out the sections in order; the text it takes from the tables
 * goes through roff() before it meets the markup, which is added unescaped.
 */
#include "options/ManPage.h"

#include <string_view>

#include "options/RenderOptions.h"

namespace tarrabel {
namespace {

// Plain text as roff: backslashes and hyphens escaped, no line starting a request.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A dot or quote at the start would be read as a request and the text lost; \& prints nothing
    // but takes the first place. Only the start of the text is looked at.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

void section(std::string& page, const ManSection& s) {
    page += ".SH " + std::string(s.heading) + "\n";
    bool first = true;
    for (const char* paragraph : s.paragraphs) {
        // .SH already begins a paragraph, so the break goes only between paragraphs.
        if (!first) page += ".PP\n";
        page += roff(paragraph) + "\n";
        first = false;
    }
}

// ".BR \-o ", " \-\-output" then the value: "-o FILE.wav, --output FILE.wav".
std::string optionLine(const OptionSpec& option) {
    std::string line;
    std::string_view names = option.names;
    // `names` holds the spellings separated by commas; each turn cuts one off, and an empty view
    // ends the loop after the last.
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        if (!line.empty()) line += ", ";
        line += "\\fB" + roff(name) + "\\fR";
        if (*option.valueName != '\0') line += " \\fI" + roff(option.valueName) + "\\fR";
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
    }
    return line;
}

}  // namespace

std::string manPage(const std::string& version, const std::string& date) {
    std::string page =
        ".TH TARRABEL\\-RENDER 1 \"" + date + "\" \"Tarrabel " + version + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roff(toolName) + " \\- render Tarrabel kick drums into WAV files\n";
    page += ".SH SYNOPSIS\n";
    for (const char* form : {"-o FILE.wav", "--all-presets DIR", "--save-preset PATH --name NAME",
                             "--list-params", "--list-presets"}) {
        page += ".B " + roff(toolName) + "\n[\\fIOPTIONS\\fR] " + roff(form) + "\n.br\n";
    }
    for (const ManSection& s : manSectionsBefore()) section(page, s);
    page += ".SH OPTIONS\n";
    std::string_view group;
    for (const OptionSpec& option : renderOptions()) {
        // A heading is written whenever the group changes from one option to the next, so options
        // of one group must stand together in the table or its heading appears twice.
        if (group != option.group) {
            group = option.group;
            page += ".SS " + roff(group) + "\n";
        }
        page += ".TP\n" + optionLine(option) + "\n" + roff(helpWithDefault(option)) + "\n";
    }
    for (const ManSection& s : manSectionsAfter()) section(page, s);
    page += ".SH EXAMPLES\n";
    for (const ExampleSpec& example : renderExamples()) {
        page +=
            roff(example.what) + "\n.PP\n.nf\n.RS\n" + roff(example.command) + "\n.RE\n.fi\n.PP\n";
    }
    page += ".SH SEE ALSO\n" + roff(toolName) + " \\-\\-help\n";
    return page;
}

}  // namespace tarrabel
