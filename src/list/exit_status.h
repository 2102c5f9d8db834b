// The exit statuses of korvastel-hash-list.
#pragma once

namespace korvastel::list {

// Every image listed or matching; some image failed or did not match (or a list was incomplete);
// wrong use, or a list that cannot be read; the list or the verdicts could not be written (or
// their reader went away).
inline constexpr int ALL_WELL = 0;
inline constexpr int SOME_IMAGE_NOT_WELL = 1;
inline constexpr int WRONG_USE = 2;
inline constexpr int OUTPUT_FAILED = 3;

}  // namespace korvastel::list
