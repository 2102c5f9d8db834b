// A line of progress on standard error, when that is a terminal: drawn again in place and cleared
// at the end. Escape sequences on a terminal; on Windows the console's own calls, which every
// console takes. One file per system implements it.
#pragma once

#include <string_view>

namespace korvastel::platform {

// Whether standard error is a terminal (a console on Windows) that a person watches.
bool standard_error_is_terminal();

// The width of that terminal in characters; 80 when it cannot be had.
unsigned terminal_width();

// Draws `line` (ASCII, shorter than the terminal's width) over the one drawn before, in place.
void show_progress_line(std::string_view line);

// Takes the line away, leaving the cursor where it stood before the first was drawn.
void clear_progress_line();

}  // namespace korvastel::platform
