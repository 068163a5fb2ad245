// The tarrabel-render(1) manual as roff, built from the option table; written at build
// time by render-man-page for the package. Called once, from that program.
#pragma once

#include <string>

namespace tarrabel {

// `version` and `date` go into the title line ("1.2.0", "2026-12-25").
std::string manPage(const std::string& version, const std::string& date);

}  // namespace tarrabel
