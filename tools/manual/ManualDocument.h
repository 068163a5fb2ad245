// The whole manual as one HTML page: the template's prose with the generated sections put in
// at their markers, the table of contents made from the headings. Called by tarrabel-manual.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarrabel::manual {

struct ManualInputs {
    std::filesystem::path templateFile;   // Manual.template.html
    std::filesystem::path kitFolder;      // the factory kit as tarrabel-render renders it
    std::filesystem::path pictureFolder;  // editor-page1.png .. editor-page3.png
    std::vector<std::string> formats;     // the plug-in formats built: "vst3", "lv2", "clap"
};

// The page; false with a message when an input is missing or the template is malformed.
bool buildManual(const ManualInputs& inputs, std::string& html, std::string& error);

// The template's text with the blocks of formats not built left out: a block runs from
// "<!--@if NAME-->" to "<!--@end-->" and does not nest. False on an unclosed block.
bool keepFormats(std::string& text, const std::vector<std::string>& formats, std::string& error);
// A table of contents of the page's h2 and h3 headings that carry an id.
std::string tableOfContents(const std::string& html);

}  // namespace tarrabel::manual
