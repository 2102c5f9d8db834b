// A library that knows no other way to report some of its failures ends the process with
// abort(). Where the library leaves no handler to set first, catching the signal that abort()
// raises is the one way to end such a failure as the program's own.
#pragma once

namespace korvastel::platform {

// Runs `call` and returns true, or returns false when `call` ended in abort(): the process then
// goes on, with whatever `call` had begun left half done, so nothing it reached may be used
// again. fail_fast() is never caught: the program's own ends stay what they are. Nor is a SIGABRT
// that another process sends: it is no abort of the call's, and does what it would without the
// catch (by default, it ends the process).
bool returns_without_abort(void (*call)());

}  // namespace korvastel::platform
