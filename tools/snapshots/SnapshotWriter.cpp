#include "SnapshotWriter.h"

#include <cairo.h>

#include <system_error>

#include "Editor/Editor.h"
#include "Editor/Layout.h"
#include "Editor/Linux/CairoPainter.h"
#include "Vst3/Controller.h"
#include "Vst3/PluginIds.h"

namespace tarrabel {
namespace {

// The frame an editor paints at `scale` times the canvas, written as PNG.
bool paintPng(Editor& editor, int scale, const std::filesystem::path& path, std::string& error) {
    const int width = canvasWidth * scale;
    const int height = canvasHeight * scale;
    Frame frame;
    editor.paint(frame, width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    playFrame(cr, frame);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace

std::vector<Snapshot> snapshotList() {
    char id[33] = {};
    processorID.toString(id);
    return {{1, std::string(id) + "_snapshot.png"}, {2, std::string(id) + "_snapshot_2.0x.png"}};
}

namespace {

// One picture file of `editor` at `scale`: written under a temporary name, then renamed.
bool writePicture(Editor& editor, int scale, const std::filesystem::path& target,
                  std::string& error) {
    std::filesystem::path partial = target;
    partial += ".partial";
    bool written = paintPng(editor, scale, partial, error);
    std::error_code code;
    if (written) std::filesystem::rename(partial, target, code);
    if (written && code) {
        error = "cannot rename " + partial.string() + ": " + code.message();
        written = false;
    }
    if (!written) std::filesystem::remove(partial, code);
    return written;
}

// Calls `paintAll` with the editor of a fresh controller (the default sound) in `folder`.
template <typename PaintAll>
bool withFreshEditor(const std::filesystem::path& folder, std::string& error, PaintAll paintAll) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    auto* controller = new Controller;
    controller->initialize(nullptr);
    auto* editor = new Editor(controller->editorModel());
    const bool written = paintAll(*editor);
    delete editor;
    controller->terminate();
    controller->release();
    return written;
}

}  // namespace

bool writeSnapshots(const std::filesystem::path& folder, std::string& error) {
    return withFreshEditor(folder, error, [&](Editor& editor) {
        for (const Snapshot& snapshot : snapshotList())
            if (!writePicture(editor, snapshot.scale, folder / snapshot.name, error)) return false;
        return true;
    });
}

bool writeEditorPages(const std::filesystem::path& folder, std::string& error) {
    return withFreshEditor(folder, error, [&](Editor& editor) {
        for (int page = 0; page < 3; ++page) {
            editor.showPage(page);
            const std::string name = "editor-page" + std::to_string(page + 1) + ".png";
            if (!writePicture(editor, 2, folder / name, error)) return false;
        }
        return true;
    });
}

}  // namespace tarrabel
