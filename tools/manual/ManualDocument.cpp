/*
 * Fills the HTML template in a fixed order: conditional blocks first, then the version, the
 * generated sections and finally the table of contents. The contents come last because they are
 * collected from the headings of the finished page, those of the inserted sections included. Each
 * step that can fail returns false with a message in error, and the first failure ends the build.
 */
#include "ManualDocument.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Html.h"
#include "ManualSections.h"
#include "ProjectVersion.h"

namespace tarrabel::manual {
namespace {

// Replaces only the first occurrence of the marker. A marker that is not there is an error, so a
// section cannot drop out of the manual unnoticed.
bool replaceMarker(std::string& text, const std::string& name, const std::string& content,
                   std::string& error) {
    const std::string marker = "<!--@" + name + "-->";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        error = "the template has no " + marker;
        return false;
    }
    text.replace(at, marker.size(), content);
    return true;
}

}  // namespace

bool keepFormats(std::string& text, const std::vector<std::string>& formats, std::string& error) {
    const std::string open = "<!--@if ";
    const std::string close = "<!--@end-->";
    // The search starts again from the beginning after each replacement, and each pass removes the
    // opening it found. With "lv2" in formats, "<!--@if lv2-->X<!--@end-->" becomes "X"; without
    // it the whole block goes.
    for (std::size_t at; (at = text.find(open)) != std::string::npos;) {
        const std::size_t nameEnd = text.find("-->", at);
        const std::size_t end = text.find(close, at);
        if (nameEnd == std::string::npos || end == std::string::npos) {
            error = "an unclosed <!--@if ...--> block in the template";
            return false;
        }
        const std::string name = text.substr(at + open.size(), nameEnd - at - open.size());
        const bool keep = std::find(formats.begin(), formats.end(), name) != formats.end();
        // The 3 is the length of "-->".
        const std::string body = text.substr(nameEnd + 3, end - nameEnd - 3);
        text.replace(at, end + close.size() - at, keep ? body : "");
    }
    return true;
}

std::string tableOfContents(const std::string& html) {
    std::string toc = "<nav class=\"toc\"><h2>Contents</h2>\n<ol>\n";
    bool chapterOpen = false;
    bool sectionsOpen = false;
    // Plain searches: the page holds megabytes of pictures, too much for a regex engine.
    for (std::size_t at = 0; (at = html.find("<h", at)) != std::string::npos; ++at) {
        const char level = at + 2 < html.size() ? html[at + 2] : '\0';
        // The id must follow the tag name directly, or the heading is not listed. The level is
        // tested first: only when it is a digit found inside the text is at + 3 a valid position
        // for compare.
        if ((level != '2' && level != '3') || html.compare(at + 3, 5, " id=\"") != 0) continue;
        const std::size_t idStart = at + 8;
        // A search that starts from npos finds nothing, so a failure in any of these three carries
        // on to the test below.
        const std::size_t idEnd = html.find('"', idStart);
        const std::size_t textStart = html.find('>', idEnd);
        const std::size_t textEnd = html.find("</h", textStart);
        if (idEnd == std::string::npos || textStart == std::string::npos ||
            textEnd == std::string::npos)
            break;
        // Tags inside the heading are dropped. Its entities are copied still escaped, so the text
        // can go into the contents as it is.
        std::string text;
        bool inTag = false;
        for (std::size_t i = textStart + 1; i < textEnd; ++i) {
            if (html[i] == '<') inTag = true;
            if (!inTag) text += html[i];
            if (html[i] == '>') inTag = false;
        }
        const std::string link =
            "<a href=\"#" + html.substr(idStart, idEnd - idStart) + "\">" + text + "</a>";
        // A chapter's list item stays open until the next h2 or the end, so that the list of its
        // sections nests inside it.
        if (level == '2') {
            if (sectionsOpen) toc += "</ol>";
            if (chapterOpen) toc += "</li>\n";
            toc += "<li>" + link;
            chapterOpen = true;
            sectionsOpen = false;
        } else {
            if (!sectionsOpen) toc += "\n<ol>\n";
            toc += "<li>" + link + "</li>\n";
            sectionsOpen = true;
        }
        at = textEnd;
    }
    if (sectionsOpen) toc += "</ol>";
    if (chapterOpen) toc += "</li>\n";
    return toc + "</ol></nav>\n";
}

// On failure html may already hold a partly filled page, so it is of use only when the result is
// true.
bool buildManual(const ManualInputs& inputs, std::string& html, std::string& error) {
    std::ifstream in(inputs.templateFile);
    if (!in) {
        error = "cannot read " + inputs.templateFile.string();
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    html = buffer.str();
    // Runs before anything is inserted, so only the template's own text is searched for blocks.
    if (!keepFormats(html, inputs.formats, error)) return false;

    std::string presets;
    std::string editor;
    if (!presetSection(inputs.kitFolder, presets, error)) return false;
    if (!editorSection(inputs.pictureFolder, editor, error)) return false;
    // The version may stand in any number of places, or none. 15 is the length of the marker. This
    // is done before the sections bring in their embedded pictures, which keeps the repeated
    // searches short.
    for (std::size_t at; (at = html.find("<!--@version-->")) != std::string::npos;)
        html.replace(at, 15, versionString);
    if (!replaceMarker(html, "editor", editor, error) ||
        !replaceMarker(html, "parameters", parameterSection(), error) ||
        !replaceMarker(html, "signal-flow", signalFlowSection(), error) ||
        !replaceMarker(html, "presets", presets, error) ||
        !replaceMarker(html, "render-options", renderToolSection(), error))
        return false;
    // The contents are built as a separate string before replaceMarker() changes the page, so the
    // scan sees it complete and unchanged.
    return replaceMarker(html, "contents", tableOfContents(html), error);
}

}  // namespace tarrabel::manual
