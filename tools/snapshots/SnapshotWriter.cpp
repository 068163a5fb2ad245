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

bool writeSnapshots(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create " + folder.string() + ": " + code.message();
        return false;
    }
    auto* controller = new Controller;
    controller->initialize(nullptr);
    auto* editor = new Editor(controller->editorModel());
    bool written = true;
    for (const Snapshot& snapshot : snapshotList()) {
        const std::filesystem::path target = folder / snapshot.name;
        std::filesystem::path partial = target;
        partial += ".partial";
        written = paintPng(*editor, snapshot.scale, partial, error);
        if (written) std::filesystem::rename(partial, target, code);
        if (written && code) {
            error = "cannot rename " + partial.string() + ": " + code.message();
            written = false;
        }
        if (!written) {
            std::filesystem::remove(partial, code);
            break;
        }
    }
    delete editor;
    controller->terminate();
    controller->release();
    return written;
}

}  // namespace tarrabel
