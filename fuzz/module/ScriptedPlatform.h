// The scripted desk that this program's editor platform opens windows on
// (ScriptedPlatform.cpp replaces the Linux platform file in the fuzzer). Fuzzer thread.
#pragma once

#include "ScriptedDesk.h"

namespace tarrabel::fuzz {

test::ScriptedDesk& desk();

}  // namespace tarrabel::fuzz
