// Interface ids that the installed SDK's id sources leave out but its edit controller
// and plug-in view refer to. Compiled into the SDK library itself, so each is defined once.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
}
