#pragma once
// The Lua exposure of the SDK host interface.
namespace lua {
class State;
}

// KVPublic.IPubInterface: the host interface's 22 operations, reached by the scripts through the game's
// adapter (a bound class deriving from it sees them as its own).
void BindPubInterface(lua::State& state);
