// The component state (Core/ComponentState.h) on a VST 3 stream: the processor's getState
// writes it; the processor's setState and the controller's setComponentState both read it
// here, so they accept the same streams. Called on whichever host thread asks for the
// state, never on the audio thread.
#pragma once

#include "Core/ComponentState.h"
#include "pluginterfaces/base/ibstream.h"

namespace tarrabel {

// As readComponentState; a null stream is refused.
bool readState(Steinberg::IBStream* stream, SoundValues& values);

// As writeComponentState: kInvalidArgument for a null stream, kResultFalse at the first
// failing write (what was written so far stays), else kResultOk.
Steinberg::tresult writeState(Steinberg::IBStream* stream, const SoundValues& values);

}  // namespace tarrabel
