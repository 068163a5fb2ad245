// The plug-in's own view: a 1040 x 780 logical canvas scaled by the host's content scale,
// with knobs and choice boxes for every sound parameter, three pages of fine controls, two
// envelope diagrams, a help line, TRIGGER and the preset bar. It holds no copy of the sound:
// it reads its editor model, edits through the model's gestures, and polls it every 50 ms
// for changes made elsewhere. A format's UI side embeds it as an EmbeddedEditor (made by
// the module, so that neither names the other). The native window (EditorWindow) turns
// platform input into the on... calls below and plays the frames that `paint` builds;
// menus, dialogs and messages go through the desktop's services (EditorDesktop).
// Everything here runs on the host's user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/Parameters.h"
#include "Editor/EditorPlatform.h"
#include "Editor/Frame.h"
#include "Editor/Layout.h"
#include "EditorModel/EditorModel.h"
#include "EditorModel/EmbeddedEditor.h"

namespace tarrabel {

class Editor final : public EmbeddedEditor {
public:
    explicit Editor(EditorModel& model, EditorPlatform platform = nativeEditorPlatform());
    ~Editor() override;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // --- EmbeddedEditor (Editor.cpp) ---
    const char* platformType() const override { return platform.type; }
    bool attach(void* parent, EditorFrame& frame) override;
    void detach() override;
    bool attached() const override { return window != nullptr; }
    // The size the host last agreed: the one it last read here or gave with setSize.
    EditorSize size() override;
    void setSize(EditorSize size) override;
    // Before the host has read or set any size the new size applies at once; after, the
    // view asks the host's frame for it once attached (at once, or in `attach`), and
    // size() answers the size last agreed until setSize.
    bool setContentScale(double factor) override;

    // --- from the native window ---
    // The change poll, on every timer tick (Editor.cpp).
    void poll();
    // The whole frame for a drawable area of width x height device pixels (Painting.cpp).
    void paint(Frame& frame, int width, int height);
    // Mouse input in client device pixels (Interaction.cpp). `shift`: Shift held now.
    void onMouseDown(int x, int y);
    void onMouseMove(int x, int y, bool shift);
    void onMouseUp();
    void onDoubleClick(int x, int y);
    void onWheel(int x, int y, int delta, bool shift);  // delta: 120 a notch, + away from user
    void onCaptureLost();
    void onMouseLeave();

    // --- interaction (Interaction.cpp) ---
    // The first visible row whose hit box holds the client point (device pixels), or -1.
    int hit(int x, int y) const;
    // One complete edit gesture to `value` (clamped, stepped values rounded).
    void single(unsigned param, double value);
    // The pop-up menu of a choice box's steps.
    void choiceMenu(const Control& row);

    // --- preset browser (PresetBrowser.cpp) ---
    bool presetFolder(std::filesystem::path& path);
    void presetError(const std::string& message);
    void openPresetFolder();
    void presetMenu();
    void stepPreset(int delta);
    void fileDialog(bool save);
    void loadFile(const std::filesystem::path& path);
    // The same without a message: false with the reason in `error`.
    bool loadFileAs(const std::filesystem::path& path, std::string& error);

    // --- state, for the native window and tests ---
    // The scale the view is drawn and hit at: its agreed size over the canvas.
    double contentScale() const { return scale; }
    // The host's last content scale factor, within 0.5 .. 3.0.
    double requestedScale() const { return hostScale; }
    int page() const { return currentPage; }
    int hoveredRow() const { return hoverIndex; }
    int hoveredPresetElement() const { return presetHover; }
    int draggedRow() const { return dragIndex; }
    EditorModel& editorModel() const { return model; }
    // Test hooks: put the editor in the state the mouse would leave it in, so a chosen state
    // can be painted without driving the pointer. Out-of-range values are ignored.
    // Shows fine-control page 0..2 and has the model remember it for the next view
    // (a tab click does the same; Editor.cpp).
    void showPage(int page);
    void setHover(int row, int presetElement) {
        if (row >= -1 && row < static_cast<int>(controlCount)) hoverIndex = row;
        if (presetElement >= 0 && presetElement <= 4) presetHover = presetElement;
    }

private:
    // Painting.cpp
    void envelopeDiagram(Frame& frame, unsigned layer, float left);

    // Closes an open drag with endEdit; closes what the desktop shows, then destroys the
    // window and its timer.
    void closeWindow();
    // Asks the host's frame for the size at `hostScale`, once the view has both, when a scale
    // came after the host last decided the size.
    void requestScaledSize();
    // `scale` again from the agreed size.
    void updateScale();
    void invalidate();

    EditorModel& model;
    EditorPlatform platform;
    EditorFrame* frame = nullptr;            // while attached
    EditorSize rect;                         // the size agreed, or about to be
    std::unique_ptr<EditorWindow> window;    // while attached
    std::unique_ptr<EditorDesktop> desktop;  // while attached; goes before the window
    std::uintptr_t gdiplusToken = 0;         // 0: GDI+ (or this platform's graphics) not started
    double scale = 1.0;                      // drawn at; always within 0.5 .. 3.0
    double hostScale = 1.0;                  // asked for by the host; 0.5 .. 3.0
    bool scaledSizePending = false;          // hostScale's size not yet asked of the frame
    bool sizeAgreed = false;                 // the host has read or set the size
    const std::array<Control, controlCount>& controls = controlTable();
    std::array<double, paramCount> lastValues{};  // at the last poll; -1 arms a repaint
    std::int32_t dragIndex = -1;
    std::int32_t hoverIndex = -1;
    std::int32_t dragStartY = 0;  // client device pixels
    std::int32_t currentPage = 0;
    std::int32_t presetHover = 0;
    double dragStartValue = 0.0;
    std::string shownTitle;
};

}  // namespace tarrabel
