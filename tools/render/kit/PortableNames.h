// Whether a file name can be unpacked on every system a sample pack goes to: Windows
// refuses the characters : * ? " < > | \ in a name, a name ending in a dot or a blank,
// and the device names it reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with
// any extension). Pure; the tool's main thread.
#pragma once

#include <string>
#include <string_view>

namespace tarrabel {

// Empty when `fileName` (no folder) is portable; otherwise why not, in a few words.
std::string unportableReason(std::string_view fileName);

}  // namespace tarrabel
