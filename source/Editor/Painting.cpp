// Painting: one whole frame of the editor, built from scratch as data on every paint from the
// model's current values and the editor's own state (page, hover, control table). It
// changes nothing. Logical canvas pixels throughout; the frame's scale maps them onto the
// drawable area. User-interface thread.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Core/Constants.h"
#include "Dsp/EnvelopeCurve.h"
#include "Editor/Editor.h"
#include "ProjectVersion.h"

namespace tarrabel {
namespace {

constexpr std::array<Point, 7> logo{
    {{25, 51}, {32, 25}, {47, 36}, {62, 25}, {69, 51}, {47, 67}, {25, 51}}};

// The preset buttons' labels and colours, beside presetButtonBoxes.
struct PresetButton {
    const char* label;
    Argb textColour;
};
constexpr std::array<PresetButton, presetButtonBoxes.size()> presetButtons{{
    {"SAVE AS...", accentA},
    {"LOAD...", textColour},
    {"FOLDER", textColour},
}};

struct LayerTitle {
    const char* title;
    const char* number;
    Argb accent;
};
constexpr std::array<LayerTitle, layerPanels.size()> layerTitles{{
    {"KICK A / BODY", "01", accentA},
    {"KICK B / IMPACT", "02", accentB},
}};

constexpr std::array<const char*, tabCount> tabLabels{
    "KICK A / FINE CONTROL", "KICK B / FINE CONTROL", "MASTER / CRUSH / RUMBLE"};

constexpr const char* layerPageNote =
    "Envelope and tone settings are captured on the next hit. LEVEL and ON/OFF respond live.";
constexpr const char* masterPageNote =
    "RUMBLE adds a filtered reverb tail. DUCKING leaves space for the initial impact.";

constexpr const char* defaultHelp =
    "Drag / Shift: fine / Double-click: reset / Any MIDI note triggers both kicks";

constexpr const char* shapeHint = "Shape this layer, then trigger a kick to hear the change.";
// By layer offset (Parameters.h).
constexpr std::array<const char*, layerParamCount> layerHints{
    shapeHint,
    "Relative volume of this layer; responds live.",
    "Final bass frequency in Hz.",
    "Pitch drop in semitones. 12 = one octave.",
    "Time for the pitch sweep to settle.",
    shapeHint,
    shapeHint,
    "One-shot amplitude duration after attack and hold.",
    "Below 1: pluck. Above 1: fuller tail.",
    shapeHint,
    shapeHint,
    shapeHint,
    shapeHint,
    shapeHint,
    shapeHint,
    "Delays this layer by 0 to 30 ms.",
    "Oscillator starting phase. Combine with polarity and offset.",
    "Invert this layer to adjust interference between kicks.",
};

// By `presetHover` - 1.
constexpr std::array<const char*, 4> presetHints{
    "SAVE AS: name and save a .tarrabel preset. * means modified.",
    "LOAD: open a Tarrabel preset from any folder.",
    "FOLDER: rename, back up or remove your saved presets.",
    "FACTORY / USER PRESETS. Arrows browse both banks.",
};

const char* hintFor(unsigned param) {
    if (param == midiTuningIndex)
        return "FIXED: same pitch for every note. KEY TRACK: MIDI 36 is the base.";
    if (param == rumbleDuckingIndex) return "Turns down the rumble at each hit, then lets it rise.";
    if (param >= 2 * layerParamCount) return "Drag up/down. Shift for fine adjustment.";
    return layerHints[param % layerParamCount];
}

std::string helpText(std::int32_t hoverRow, std::int32_t presetElement,
                     const std::array<Control, controlCount>& controls) {
    std::string help = defaultHelp;
    if (hoverRow >= 0 && hoverRow < static_cast<std::int32_t>(controlCount)) {
        const unsigned param = controls[static_cast<unsigned>(hoverRow)].param;
        help = std::string(specs[param].name) + " - " + hintFor(param);
    }
    if (presetElement >= 1 && presetElement <= static_cast<std::int32_t>(presetHints.size())) {
        help = presetHints[static_cast<unsigned>(presetElement - 1)];
    }
    return help;
}

// Kick B's orange for Kick B and the drive and crusher, else the mint; a layer's controls are
// muted while the layer is off.
Argb accentOf(unsigned param, bool kickAOn, bool kickBOn) {
    if (param < layerBaseB) return kickAOn ? accentA : mutedColour;
    if (param < 2 * layerParamCount) return kickBOn ? accentB : mutedColour;
    return param <= crusherMixIndex ? accentB : accentA;
}

void fill(Frame& frame, Box box, Argb colour) { frame.ops.emplace_back(FillBox{box, colour}); }

enum class Weight : bool { regular, bold };
enum class Align : bool { left, centred };

void text(Frame& frame, const std::string& utf8, Box box, float size, Argb colour, Weight weight,
          Align align) {
    frame.ops.emplace_back(
        TextBox{utf8, box, size, colour, weight == Weight::bold, align == Align::centred});
}

constexpr unsigned diagramPoints = 160;
constexpr float diagramWidth = 444;
constexpr float diagramBase = 490;    // y of the base line
constexpr double diagramHeight = 43;  // y span of a curve at its full value

}  // namespace

void Editor::paint(Frame& frame, int width, int height) {
    frame.scaleX = static_cast<float>(width) / canvasWidth;
    frame.scaleY = static_cast<float>(height) / canvasHeight;
    frame.clear = backgroundColour;
    frame.ops.clear();

    auto value = [this](unsigned param) { return model.value(param); };
    auto layerOn = [&](unsigned base) {
        return plain(base + enabledOffset, value(base + enabledOffset)) >= 0.5;
    };

    // Header and preset bar.
    frame.ops.emplace_back(StrokePolyline{{logo.begin(), logo.end()}, {accentA, 2.5f}});
    text(frame, "TARRABEL", titleBox, 31, textColour, Weight::bold, Align::left);
    text(frame, "DUAL LAYER KICK SYNTHESIZER", subtitleBox, 11, mutedColour, Weight::regular,
         Align::left);
    fill(frame, presetBox, panelColour);
    text(frame, presetTitle(model), presetNameBox, 14, accentA, Weight::bold, Align::left);
    text(frame, "<", previousPresetBox, 19, textColour, Weight::bold, Align::centred);
    text(frame, ">", nextPresetBox, 19, textColour, Weight::bold, Align::centred);
    const bool userBank = model.session().remembersUserPreset();
    text(frame, userBank ? "USER PRESET" : "FACTORY PRESET", presetBankBox, 10, mutedColour,
         Weight::regular, Align::left);
    for (unsigned b = 0; b < presetButtons.size(); ++b) {
        const bool hovered = presetHover == static_cast<std::int32_t>(b + 1);
        fill(frame, presetButtonBoxes[b], hovered ? highlightColour : panelColour);
        text(frame, presetButtons[b].label, presetButtonBoxes[b], 10, presetButtons[b].textColour,
             Weight::bold, Align::centred);
    }

    // The two layer panels with their diagrams.
    for (unsigned layer = 0; layer < layerPanels.size(); ++layer) {
        const LayerPanel& panel = layerPanels[layer];
        const LayerTitle& title = layerTitles[layer];
        fill(frame, panel.panel, panelColour);
        fill(frame, panel.stripe, title.accent);
        text(frame, title.title, panel.title, 13, textColour, Weight::bold, Align::left);
        text(frame, title.number, panel.number, 11, title.accent, Weight::bold, Align::left);
    }
    for (unsigned layer = 0; layer < layerPanels.size(); ++layer)
        envelopeDiagram(frame, layer, layerPanels[layer].diagramLeft);

    // Tabs and the fine-control panel.
    for (unsigned j = 0; j < tabCount; ++j) {
        const bool selected = currentPage == static_cast<std::int32_t>(j);
        fill(frame, tabBox(j), selected ? highlightColour : panelColour);
        if (selected) fill(frame, tabUnderline(j), j == 1 ? accentB : accentA);
        text(frame, tabLabels[j], tabBox(j), 11, selected ? textColour : mutedColour, Weight::bold,
             Align::centred);
    }
    fill(frame, finePanelBox, panelColour);
    text(frame, currentPage == 2 ? masterPageNote : layerPageNote, pageNoteBox, 10, mutedColour,
         Weight::regular, Align::centred);

    // Every visible control row, in table order.
    const bool kickAOn = layerOn(layerBaseA);
    const bool kickBOn = layerOn(layerBaseB);
    for (unsigned index = 0; index < controls.size(); ++index) {
        const Control& row = controls[index];
        if (!visibleOn(row, currentPage)) continue;
        const double v = value(row.param);
        const Argb accent = accentOf(row.param, kickAOn, kickBOn);
        if (row.choice) {
            const Box box{row.x, row.y, row.size, row.height};
            fill(frame, box, choiceFillColour);
            text(frame, display(row.param, v) + "  v", box, 11, accent, Weight::bold,
                 Align::centred);
            continue;
        }
        const float x = row.x;
        const float y = row.y;
        const float r = row.size;
        frame.ops.emplace_back(FillEllipse{{x - r, y - r, 2 * r, 2 * r}, knobDiscColour});
        const Box track{x - r - 4, y - r - 4, 2 * r + 8, 2 * r + 8};
        frame.ops.emplace_back(StrokeArc{track, 135, 270, {lineColour, 3}});
        frame.ops.emplace_back(StrokeArc{track, 135, static_cast<float>(270 * v), {accent, 3}});
        const double theta = (270 * v + 135) * pi / 180;
        const float inner = 0.48f * r;
        const float outer = 0.83f * r;
        const Point from{static_cast<float>(x + inner * std::cos(theta)),
                         static_cast<float>(y + inner * std::sin(theta))};
        const Point to{static_cast<float>(x + outer * std::cos(theta)),
                       static_cast<float>(y + outer * std::sin(theta))};
        frame.ops.emplace_back(StrokeLine{from, to, {textColour, 2.3f}});
        text(frame, row.label, {x - 69, y - r - 26, 138, 18}, 10, mutedColour, Weight::bold,
             Align::centred);
        text(frame, display(row.param, v), {x - 60, y + r + 9, 120, 20}, 11, accent,
             Weight::regular, Align::centred);
        if (static_cast<std::int32_t>(index) == hoverIndex) {
            frame.ops.emplace_back(StrokeEllipse{{x - r - 8, y - r - 8, 2 * r + 16, 2 * r + 16},
                                                 {hoverRingColour, 1}});
        }
    }

    // Footer.
    fill(frame, footerRule, lineColour);
    fill(frame, triggerBox, accentA);
    text(frame, "TRIGGER", triggerBox, 11, backgroundColour, Weight::bold, Align::centred);
    text(frame, helpText(hoverIndex, presetHover, controls), helpBox, 10, mutedColour,
         Weight::regular, Align::left);
    text(frame, std::string("v") + versionString, versionBox, 10, mutedColour, Weight::regular,
         Align::centred);
}

void Editor::envelopeDiagram(Frame& frame, unsigned layer, float left) {
    if (layer > 1) return;
    auto plainOf = [this](unsigned param) { return plain(param, model.value(param)); };
    auto lengthMs = [&](unsigned base) {
        return plainOf(base + startDelayOffset) + plainOf(base + attackOffset) +
               plainOf(base + holdOffset) + plainOf(base + decayOffset);
    };
    // One time axis for both diagrams: the longer layer fills the width.
    const double span = std::max({0.0, lengthMs(layerBaseA) * 0.001, lengthMs(layerBaseB) * 0.001});

    const unsigned base = layer * layerParamCount;
    const bool on = plainOf(base + enabledOffset) > 0.5;
    const Argb curveColour = on ? (layer == 0 ? accentA : accentB) : mutedColour;
    const double offset = plainOf(base + startDelayOffset) / 1000;
    const EnvelopeShape shape{.attack = plainOf(base + attackOffset) / 1000,
                              .hold = plainOf(base + holdOffset) / 1000,
                              .decay = plainOf(base + decayOffset) / 1000,
                              .decayCurve = plainOf(base + decayCurveOffset),
                              .pitchDecay = plainOf(base + pitchDecayOffset) / 1000,
                              .sweep = plainOf(base + pitchSweepOffset)};

    frame.ops.emplace_back(
        StrokeLine{{left, diagramBase}, {left + diagramWidth, diagramBase}, {lineColour, 1}});

    StrokePolyline amplitude{{}, {curveColour, 2}};
    StrokePolyline pitch{{}, {mutedColour, 1, true}};
    amplitude.points.reserve(diagramPoints);
    pitch.points.reserve(diagramPoints);
    for (unsigned i = 0; i < diagramPoints; ++i) {
        const float x = left + static_cast<float>(i) * diagramWidth / (diagramPoints - 1);
        const double t = i * span / (diagramPoints - 1) - offset;
        double e = 0;
        double g = 0;
        if (t >= 0) {
            e = envelopeAmplitude(shape, t);
            g = envelopePitch(shape, t);
        }
        amplitude.points.push_back({x, static_cast<float>(diagramBase - diagramHeight * e)});
        pitch.points.push_back({x, static_cast<float>(diagramBase - diagramHeight * g)});
    }
    frame.ops.emplace_back(std::move(amplitude));
    frame.ops.emplace_back(std::move(pitch));

    char spanText[48];
    std::snprintf(spanText, sizeof spanText, "0 - %.0f ms", span * 1000);
    text(frame, "AMP / PITCH", {left, 423, 125, 20}, 9, mutedColour, Weight::bold, Align::left);
    text(frame, spanText, {left + 334, 423, 110, 20}, 9, mutedColour, Weight::regular,
         Align::centred);
    text(frame, "Solid: amplitude    Dashed: pitch sweep", {left, 490, 444, 17}, 9, mutedColour,
         Weight::regular, Align::centred);
}

}  // namespace tarrabel
