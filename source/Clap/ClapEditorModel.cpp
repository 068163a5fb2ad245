/*
 * Turns the editor's calls into edits queued on the plug-in, and the remembered user preset into
 * bytes and back. Gestures are counted per parameter in openGestures, so only the outermost begin
 * and end reach the queue.
 */
#include "Clap/ClapEditorModel.h"

#include "Clap/ClapPlugin.h"
#include "Core/ByteStream.h"
#include "UserPresets/ControllerState.h"

namespace tarrabel::clap {

double ClapEditorModel::value(unsigned param) const { return plugin.value(param); }

void ClapEditorModel::beginEdit(unsigned param) {
    if (param >= paramCount || openGestures[param]++ > 0) return;
    plugin.edit({EditorEdit::gestureBegin, param, 0.0});
}

void ClapEditorModel::performEdit(unsigned param, double value) {
    if (param >= paramCount) return;
    plugin.edit({EditorEdit::change, param, value});
}

void ClapEditorModel::endEdit(unsigned param) {
    // An end without a begin is dropped before the count could fall below zero. Begin, begin, end,
    // end counts 1, 2, 1, 0 and queues one gestureEnd, at the last.
    if (param >= paramCount || openGestures[param] == 0 || --openGestures[param] > 0) return;
    plugin.edit({EditorEdit::gestureEnd, param, 0.0});
}

void ClapEditorModel::sessionChanged() { plugin.markDirty(); }

void ClapEditorModel::audition() { plugin.edit({EditorEdit::audition, 0, 0.0}); }

std::vector<uint8_t> ClapEditorModel::controllerState() const {
    if (!presets.remembersUserPreset()) return {};
    MemoryWriter writer;
    if (!writeControllerState(writer, presets.userPreset())) return {};
    return writer.bytes;
}

void ClapEditorModel::restoreControllerState(const std::vector<uint8_t>& bytes) {
    UserPreset remembered;
    MemoryReader reader(bytes.data(), bytes.size());
    // Empty bytes, a failed read and a preset without a name all end in forget(), so nothing stays
    // remembered from before the load.
    if (!bytes.empty() && readControllerState(reader, remembered) && !remembered.name.empty())
        presets.remember(remembered);
    else
        presets.forget();
}

}  // namespace tarrabel::clap
