#include "Editor/Editor.h"
#include "Plugin/Controller.h"

namespace tarrabel {

// Steps of the frame: to be written.
void Editor::paint(Frame& frame, int width, int height) {
    frame.scaleX = static_cast<float>(width) / canvasWidth;
    frame.scaleY = static_cast<float>(height) / canvasHeight;
    frame.clear = backgroundColour;
    frame.ops.clear();
}

void Editor::text(Frame& frame, const std::string& utf8, float x, float y, float width,
                  float height, float size, Argb colour, bool bold, bool centered) const {
    frame.ops.emplace_back(TextBox{utf8, {x, y, width, height}, size, colour, bold, centered});
}

void Editor::envelopeDiagram(Frame& /*frame*/, unsigned /*layer*/, float /*left*/) {}

}  // namespace tarrabel
