#pragma once
// The text screen written to a terminal, for the last words of a program without a window
// and for standard error.

#include <string>

#include "display/screen.h"

namespace vesk {

// The screen's non-blank lines in UTF-8, trailing blanks dropped, each ended by a newline.
// With `colour`, text in any colour but the usual light grey carries ANSI colour codes
// (yellow 14 is bright yellow); blinking is left out.
std::string terminal_text(const Screen& screen, bool colour);

}  // namespace vesk
