// A library that knows no other way to report some of its failures ends the process with
// abort(). Where the library leaves no handler to set first, catching the signal that abort()
// raises is the one way to end such a failure as the program's own.
#pragma once

namespace korvastel::platform {

// Runs `call(context)` and returns true, or returns false when the call ended in abort(): the
// process then goes on, with whatever the call had begun left half done, so nothing it reached
// may be used again. fail_fast() is never caught: the program's own ends stay what they are. Nor
// is a SIGABRT that another process sends: it is no abort of the call's, and does what it would
// without the catch (by default, it ends the process).
//
// The catch jumps from the signal handler straight back here, past every frame the call had
// entered, running nothing of theirs:
// - While the call may abort, no frame of it holds an object with a destructor (a string, a
//   lock, a buffer): such an object would be neither destroyed nor released. What the call
//   returns goes through `context`, which the caller owns and which outlives the jump.
// - Only one catch is in place in the process at a time: the call may not start another, nor
//   may another thread while one runs. Either would take over the other's handler and jump
//   target; it ends the process with fail_fast() instead.
bool returns_without_abort(void (*call)(void* context), void* context);

}  // namespace korvastel::platform
