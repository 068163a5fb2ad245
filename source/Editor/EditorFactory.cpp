#include "Editor/EditorFactory.h"

#include <memory>

#include "Editor/Editor.h"
#include "Editor/LiveCounts.h"

namespace tarrabel {

namespace {

std::unique_ptr<EmbeddedEditor> createEditor(EditorModel& model) {
    if (nativeEditorPlatform().type == nullptr) return nullptr;
    return std::make_unique<Editor>(model);
}

EditorCounts countLive() {
    const LiveCounts& live = liveCounts();
    return {live.windows.load(), live.timers.load(), live.graphicsSessions.load(),
            live.framesPainted.load()};
}

}  // namespace

const EditorFactory& editorFactory() {
    static const EditorFactory factory{&createEditor, &countLive};
    return factory;
}

}  // namespace tarrabel
