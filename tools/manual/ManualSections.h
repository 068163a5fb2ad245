// The manual's generated sections: each turns one of the program's tables (parameters,
// factory presets, the render tool's options, the editor's layout) into HTML, so the manual
// follows every change of them. Called by the generator and its tests.
#pragma once

#include <filesystem>
#include <string>

namespace tarrabel::manual {

// The parameter reference: one row per parameter (id "param-N"), in groups.
std::string parameterSection();
// The signal flow as an inline SVG drawing, with the parameters acting at each stage.
std::string signalFlowSection();
// Every factory preset with its line of character and the pictures of its hit, rendered into
// `kitFolder` ("NN Name.wav" as tarrabel-render --all-presets names them). False with a
// message when a render is missing or unreadable.
bool presetSection(const std::filesystem::path& kitFolder, std::string& html, std::string& error);
// tarrabel-render's options and examples, from its option table.
std::string renderToolSection();
// The editor's pictures (editor-page1.png to editor-page3.png in `pictureFolder`) with
// numbered callouts on its regions and their legend. False with a message when one is
// missing.
bool editorSection(const std::filesystem::path& pictureFolder, std::string& html,
                   std::string& error);

}  // namespace tarrabel::manual
