// Tells a double click from two single clicks, as the editor's X11 window needs it (X
// reports only presses): a second press within the double-click time on nearly the same
// spot. A third press starts over. Plain value; user-interface thread.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tarrabel {

class ClickTracker {
public:
    static constexpr std::uint32_t doubleClickMilliseconds = 400;
    static constexpr int slop = 2;  // device pixels either way

    // A press at `time` (X server milliseconds, wrapping) at a client point; true when it
    // completes a double click.
    bool press(std::uint32_t time, int x, int y) {
        const bool isDouble =
            armed && static_cast<std::uint32_t>(time - lastTime) <= doubleClickMilliseconds &&
            std::abs(x - lastX) <= slop && std::abs(y - lastY) <= slop;
        armed = !isDouble;
        lastTime = time;
        lastX = x;
        lastY = y;
        return isDouble;
    }
    void reset() { armed = false; }

private:
    bool armed = false;
    std::uint32_t lastTime = 0;
    int lastX = 0;
    int lastY = 0;
};

}  // namespace tarrabel
