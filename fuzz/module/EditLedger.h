// Follows the edit calls that the controller makes on the host's component handler and
// says what is wrong with them: a second beginEdit of an open parameter, a performEdit or
// endEdit outside beginEdit/endEdit, an unknown parameter, unbalanced group edits.
// Fuzzer thread only.
#pragma once

#include <array>
#include <vector>

#include "Core/Parameters.h"
#include "HostController.h"

namespace tarrabel::fuzz {

class EditLedger {
public:
    // The first fault in `calls`, or null.
    const char* take(const std::vector<HandlerCall>& calls) {
        for (const HandlerCall& call : calls) {
            const bool known = call.id < paramCount;
            switch (call.kind) {
                case HandlerCall::beginEdit:
                    if (!known) return "beginEdit of an unknown parameter";
                    if (open[call.id]) return "beginEdit of a parameter already being edited";
                    open[call.id] = true;
                    break;
                case HandlerCall::performEdit:
                    if (!known) return "performEdit of an unknown parameter";
                    if (!open[call.id]) return "performEdit outside beginEdit/endEdit";
                    break;
                case HandlerCall::endEdit:
                    if (!known) return "endEdit of an unknown parameter";
                    if (!open[call.id]) return "endEdit without beginEdit";
                    open[call.id] = false;
                    break;
                case HandlerCall::startGroupEdit:
                    if (inGroup) return "startGroupEdit inside a group edit";
                    inGroup = true;
                    break;
                case HandlerCall::finishGroupEdit:
                    if (!inGroup) return "finishGroupEdit without startGroupEdit";
                    inGroup = false;
                    break;
                default:
                    break;
            }
        }
        return nullptr;
    }

    bool isOpen(unsigned id) const { return id < paramCount && open[id]; }
    bool grouping() const { return inGroup; }
    // Parameters being edited now.
    unsigned openCount() const {
        unsigned n = 0;
        for (bool o : open) n += o ? 1 : 0;
        return n;
    }

private:
    std::array<bool, paramCount> open{};
    bool inGroup = false;
};

}  // namespace tarrabel::fuzz
