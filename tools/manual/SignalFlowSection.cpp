// The signal flow as a drawing: the note's trigger, the two layers' stages and the master
// chain, each stage box listing the parameters (by their table names) that act there.
#include <array>
#include <string>
#include <vector>

#include "Core/Parameters.h"
#include "Html.h"
#include "ManualSections.h"

namespace tarrabel::manual {
namespace {

struct Stage {
    const char* title;
    std::vector<unsigned> params;  // layer offsets in a layer's row, indices in the master's
};

const std::array<Stage, 6> layerStages{{
    {"Oscillator",
     {pitchOffset, pitchSweepOffset, pitchDecayOffset, waveformOffset, phaseOffset,
      startDelayOffset}},
    {"Envelope", {attackOffset, holdOffset, decayOffset, decayCurveOffset}},
    {"+ Click", {clickAmountOffset, clickLengthOffset, clickToneOffset}},
    {"Drive", {driveOffset}},
    {"Tone", {toneOffset}},
    {"Level", {levelOffset, enabledOffset, polarityOffset}},
}};

const std::array<Stage, 5> masterStages{{
    {"Bit crusher", {bitDepthIndex, crusherMixIndex}},
    {"Master drive", {masterDriveIndex}},
    {"Master tone", {masterToneIndex}},
    {"Rumble", {rumbleMixIndex, rumbleDecayIndex, rumbleToneIndex, rumbleDuckingIndex}},
    {"Output", {outputIndex, bypassIndex}},
}};

constexpr int boxWidth = 136;
constexpr int boxHeight = 112;
constexpr int gap = 24;
constexpr int left = 150;
constexpr int lineHeight = 14;

std::string box(int x, int y, const char* title, const std::vector<std::string>& lines,
                const char* kind) {
    std::string svg = "<g class=\"stage " + std::string(kind) + "\"><rect x=\"" +
                      std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                      std::to_string(boxWidth) + "\" height=\"" + std::to_string(boxHeight) +
                      "\" rx=\"6\"/>";
    svg += "<text x=\"" + std::to_string(x + 8) + "\" y=\"" + std::to_string(y + 18) +
           "\" class=\"stage-title\">" + escaped(title) + "</text>";
    int lineY = y + 38;
    for (const std::string& line : lines) {
        svg += "<text x=\"" + std::to_string(x + 8) + "\" y=\"" + std::to_string(lineY) +
               "\" class=\"stage-param\">" + escaped(line) + "</text>";
        lineY += lineHeight;
    }
    return svg + "</g>";
}

std::string arrow(int x1, int y1, int x2, int y2) {
    return "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
           std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
           "\" class=\"flow\" marker-end=\"url(#arrow)\"/>";
}

}  // namespace

std::string signalFlowSection() {
    const int lastX = left + 5 * (boxWidth + gap);
    const int sumX = lastX + boxWidth + 40;
    const int width = sumX + 30;
    const std::array<int, 2> rowY{24, 176};
    const int sumY = (rowY[0] + rowY[1] + boxHeight) / 2;
    const int masterY = 340;
    const int height = masterY + boxHeight + 10;
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"signal-flow\" "
        "viewBox=\"0 0 " +
        std::to_string(width) + " " + std::to_string(height) +
        "\" role=\"img\" aria-label=\"signal flow\">";
    svg +=
        "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
        "markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 "
        "z\"/></marker></defs>";
    // The trigger: a note (or TRIGGER) fires both layers.
    const int triggerY = sumY - boxHeight / 2;
    svg += box(4, triggerY, "Note-on",
               {specs[velocitySensitivityIndex].name, specs[midiTuningIndex].name,
                specs[pitchBendIndex].name},
               "trigger");
    const std::array<unsigned, 2> bases{layerBaseA, layerBaseB};
    const std::array<const char*, 2> kinds{"kick-a", "kick-b"};
    for (unsigned layer = 0; layer < 2; ++layer) {
        const int middle = rowY[layer] + boxHeight / 2;
        svg += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(rowY[layer] - 7) +
               "\" class=\"row-title\">" + (layer == 0 ? "Kick A" : "Kick B") + "</text>";
        svg += arrow(4 + boxWidth, sumY, left - 4, middle);
        for (unsigned s = 0; s < layerStages.size(); ++s) {
            const int x = left + static_cast<int>(s) * (boxWidth + gap);
            std::vector<std::string> lines;
            for (const unsigned offset : layerStages[s].params)
                lines.emplace_back(specs[bases[layer] + offset].name);
            svg += box(x, rowY[layer], layerStages[s].title, lines, kinds[layer]);
            if (s + 1 < layerStages.size())
                svg += arrow(x + boxWidth, middle, x + boxWidth + gap - 2, middle);
        }
        svg += arrow(lastX + boxWidth, middle, sumX - 9, sumY + (layer == 0 ? -6 : 6));
    }
    // Both layers summed into the master chain.
    svg += "<circle cx=\"" + std::to_string(sumX) + "\" cy=\"" + std::to_string(sumY) +
           "\" r=\"10\" class=\"sum\"/><text x=\"" + std::to_string(sumX) + "\" y=\"" +
           std::to_string(sumY + 5) + "\" text-anchor=\"middle\" class=\"stage-title\">+</text>";
    const int feedY = masterY - 16;
    svg += "<polyline points=\"" + std::to_string(sumX) + "," + std::to_string(sumY + 10) + " " +
           std::to_string(sumX) + "," + std::to_string(feedY) + " " +
           std::to_string(left + boxWidth / 2) + "," + std::to_string(feedY) +
           "\" class=\"flow\"/>";
    svg += arrow(left + boxWidth / 2, feedY, left + boxWidth / 2, masterY - 2);
    svg += "<text x=\"4\" y=\"" + std::to_string(masterY + boxHeight / 2 + 4) +
           "\" class=\"row-title\">Master chain</text>";
    for (unsigned s = 0; s < masterStages.size(); ++s) {
        const int x = left + static_cast<int>(s) * (boxWidth + gap);
        std::vector<std::string> lines;
        for (const unsigned index : masterStages[s].params) lines.emplace_back(specs[index].name);
        svg += box(x, masterY, masterStages[s].title, lines, "master");
        if (s + 1 < masterStages.size())
            svg += arrow(x + boxWidth, masterY + boxHeight / 2, x + boxWidth + gap - 2,
                         masterY + boxHeight / 2);
    }
    const int outputRight = left + 4 * (boxWidth + gap) + boxWidth;
    svg +=
        arrow(outputRight, masterY + boxHeight / 2, outputRight + gap - 2, masterY + boxHeight / 2);
    svg += "<text x=\"" + std::to_string(outputRight + gap + 4) + "\" y=\"" +
           std::to_string(masterY + boxHeight / 2 + 5) +
           "\" class=\"stage-title\">out (L = R)"
           "</text>";
    svg += "</svg>";
    return "<figure class=\"wide\">" + svg +
           "<figcaption>From a note to the output: the two layers run side by side and are "
           "summed into the master chain. In each stage, the parameters that act there."
           "</figcaption></figure>\n";
}

}  // namespace tarrabel::manual
