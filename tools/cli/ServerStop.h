#pragma once
// ServerStop: how a server program of the tools (updateserver, gameserver) ends: on SIGTERM or SIGINT, or
// when the process that started it ends, so that a script that dies never leaves a server behind. The end of
// the parent is seen twice over: the kernel sends SIGTERM for it (PR_SET_PDEATHSIG), and the wait checks the
// parent's id, which covers a parent that ended before the request was made.
#include <functional>

namespace cli {

// Makes SIGTERM, SIGINT and the end of the parent stop the program. False when the parent has ended already
// (the program then exits 0 at once, as if stopped). Call it once, before the server starts.
bool WatchForStop();

// Whether a stop came: a signal, or the end of the parent.
bool StopAsked();

// Returns once a stop came, calling `each` (when given) every 20 ms until then.
void WaitForStop(const std::function<void()>& each = {});

}  // namespace cli
