// The one message the controller sends the processor: the editor's TRIGGER, for hosts that
// carry only the parameters they list to the processor (the audition trigger is hidden and
// not automatable, so such hosts drop its edits). The controller sends it on the
// user-interface thread; the processor's notify takes it on whatever thread the host uses.
#pragma once

namespace tarrabel {

// IMessage id, and the float attribute holding the audition trigger's new normalized value.
inline constexpr const char* auditionMessageId = "Tarrabel.Audition";
inline constexpr const char* auditionValueAttribute = "value";

}  // namespace tarrabel
