#pragma once
// The registry of binding entries: every subsystem that exposes host types to Lua registers one function here
// when it is installed (for example `lua::AddBinder("framework", BindFramework)`), and the Lua host runs them
// all on its new state before any script runs. The host thus binds every subsystem without including any of
// them.
//
// Entries run in the order they were first added; adding an entry under a name that is present replaces its
// function and keeps its place, so installing a subsystem twice binds it once. An entry that throws stops the
// run (the host's start fails with that error).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lua {

class State;

using Binder = std::function<void(State&)>;

// Registers (or replaces) the binding entry of that name. Any thread.
void AddBinder(std::string_view name, Binder binder);
// Takes the entry out; false when there was none.
bool RemoveBinder(std::string_view name);
// The names registered, in run order.
std::vector<std::string> BinderNames();
// Runs every entry on the state, in order. The entries are copied first, so an entry may add or remove
// entries (they take effect at the next run). What an entry binds records the entry's name in the state's
// registry (lua/Registry.h).
void RunBinders(State& state);

}  // namespace lua
