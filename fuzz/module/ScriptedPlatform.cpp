// This program's editor platform: the scripted desk of the fuzzer in place of X11, so that
// the controller's createView("editor") makes editors whose windows the script drives. The
// graphics sessions are counted, so that every editor is seen to stop what it started.
#include "ScriptedPlatform.h"

#include "Editor/EditorPlatform.h"
#include "Editor/LiveCounts.h"

namespace tarrabel {

namespace fuzz {
test::ScriptedDesk& desk() {
    static test::ScriptedDesk scripted;
    return scripted;
}
}  // namespace fuzz

EditorPlatform nativeEditorPlatform() { return fuzz::desk().platform(); }

std::uintptr_t startGraphics() {
    ++liveCounts().graphicsSessions;
    return 1;
}

void stopGraphics(std::uintptr_t) { --liveCounts().graphicsSessions; }

}  // namespace tarrabel
