// The editor, picture by picture: the real editor painted by the Linux painter on each of its
// fine-control pages, the first with numbered callouts on its regions.
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Editor/Layout.h"
#include "Html.h"
#include "ManualSections.h"

namespace tarrabel::manual {
namespace {

// One numbered mark on the editor picture. x and y are the centre of its circle; region and
// description become the bold name and the text of its legend entry. Both strings pass through
// escaped(), so they are written here as plain text, not HTML.
struct Callout {
    float x;  // logical canvas pixels
    float y;
    const char* region;
    const char* description;
};

// The position in this array is the callout's number. picture() draws index + 1 inside the circle,
// while the legend is an ordered list that the browser numbers itself, so both must walk this same
// array in the same order. The size 13 has to match the entries: with fewer, the remaining ones
// would hold null strings, which the legend loop would hand to escaped().
constexpr std::array<Callout, 13> callouts{{
    {18, 46, "Title",
     "The plug-in's name; the mint and orange accents mark Kick A and Kick B "
     "throughout."},
    {470, 30, "Preset box",
     "The current preset's name, \"CUSTOM / MODIFIED\" once you leave a "
     "factory preset, or your user preset's name with \" *\" when changed. "
     "Click it for the menu of factory and user presets; the arrows step "
     "through both banks."},
    {612, 78, "Preset buttons",
     "SAVE AS... names and saves the sound as a .tarrabel file, LOAD... "
     "opens one from any folder, FOLDER opens your user preset folder."},
    {935, 20, "OUTPUT", "The plug-in's output level, on every page."},
    {14, 110, "Kick A",
     "The body layer's main controls: pitch, sweep, pitch decay, amp decay, "
     "level, drive, click and tone, with its waveform, polarity and ON/OFF "
     "boxes."},
    {521, 110, "Kick B",
     "The same controls for the second layer, by default the brighter "
     "impact on top of the body."},
    {14, 430, "Envelope diagrams",
     "Each layer's amplitude envelope (solid) and pitch sweep "
     "(dashed) as they are set, over the span written at the right."},
    {14, 536, "Tabs",
     "Choose the fine-control page: Kick A, Kick B, or master, crusher and "
     "rumble."},
    {14, 590, "Fine controls",
     "The page the tabs chose; the line under it says when its settings "
     "are heard."},
    {14, 748, "TRIGGER", "Plays one kick without MIDI, to hear a change at once."},
    {143, 733, "MIDI tuning",
     "FIXED PITCH plays every note at the set pitch; KEY TRACK lets the "
     "keys play the kick's pitch from note 36 on."},
    {600, 733, "Help line", "What the control under the mouse does."},
    {947, 748, "Version", "The plug-in's version: name it when you report a problem."},
}};

// Replaces the contents of bytes with the whole file. An empty file counts as a failure just like
// a missing one, since neither gives a picture to embed.
bool readBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
               std::string& error) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set but not its end-of-file bit, so bytes ends up
    // empty and the next test reports it.
    if (!in.good() && !in.eof()) bytes.clear();
    if (bytes.empty()) {
        error = "cannot read the editor picture " + path.string();
        return false;
    }
    return true;
}

// Returns one picture as HTML with the PNG embedded as base64, so the page needs no image file
// beside it. Width and height are the logical canvas size, whatever the pixel size of the PNG.
std::string picture(const std::vector<unsigned char>& png, const std::string& alt,
                    bool withCallouts) {
    std::string html = "<div class=\"editor-picture\"><img src=\"" + dataAddress("image/png", png) +
                       "\" alt=\"" + escaped(alt) + "\" width=\"" + std::to_string(canvasWidth) +
                       "\" height=\"" + std::to_string(canvasHeight) + "\"/>";
    // The overlay's viewBox is the same logical canvas, so the callout coordinates need no
    // conversion even when the picture is shown scaled.
    if (withCallouts) {
        html += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"callouts\" viewBox=\"0 0 " +
                std::to_string(canvasWidth) + " " + std::to_string(canvasHeight) + "\">";
        for (unsigned i = 0; i < callouts.size(); ++i) {
            const Callout& c = callouts[i];
            html += "<circle cx=\"" + number(c.x) + "\" cy=\"" + number(c.y) + "\" r=\"11\"/>";
            // The y of an SVG text is its baseline, so it goes 4.5 below the centre to put the
            // digit in the middle of the circle: callout 1 at y 46 gets its baseline at 50.5.
            html += "<text x=\"" + number(c.x) + "\" y=\"" + number(c.y + 4.5f) +
                    "\" text-anchor=\"middle\">" + std::to_string(i + 1) + "</text>";
        }
        html += "</svg>";
    }
    return html + "</div>\n";
}

}  // namespace

// All three pictures are read before html is touched, so a failure leaves html as it was and error
// names the picture that could not be read.
bool editorSection(const std::filesystem::path& pictureFolder, std::string& html,
                   std::string& error) {
    std::array<std::vector<unsigned char>, 3> pages;
    // File names count from 1 and the array from 0: pages[0] comes from editor-page1.png.
    for (unsigned page = 0; page < pages.size(); ++page)
        if (!readBytes(pictureFolder / ("editor-page" + std::to_string(page + 1) + ".png"),
                       pages[page], error))
            return false;
    html = "<figure class=\"wide\">" +
           picture(pages[0], "The editor, Kick A's fine controls", true) +
           "<figcaption>The editor with the default sound.</figcaption></figure>\n<ol "
           "class=\"legend\">\n";
    for (const Callout& c : callouts)
        html +=
            "<li><strong>" + escaped(c.region) + "</strong>: " + escaped(c.description) + "</li>\n";
    html += "</ol>\n";
    // The id directly after "<h3" is what tableOfContents() looks for; with another attribute in
    // between, this heading would be missing from the contents.
    html +=
        "<h3 id=\"fine-control-pages\">The fine-control pages</h3>\n"
        "<p>The first page (above) holds Kick A's finer settings: attack, hold, decay curve, "
        "the click's length and tone, the start offset and the phase. The second holds the "
        "same for Kick B; the third the master chain: master drive and tone, the bit "
        "crusher, the rumble and velocity sensitivity.</p>\n";
    html += "<figure class=\"wide\">" +
            picture(pages[1], "The editor, Kick B's fine controls", false) +
            "<figcaption>KICK B / FINE CONTROL.</figcaption></figure>\n";
    html += "<figure class=\"wide\">" +
            picture(pages[2], "The editor, master, crusher and rumble", false) +
            "<figcaption>MASTER / CRUSH / RUMBLE.</figcaption></figure>\n";
    return true;
}

}  // namespace tarrabel::manual
