#pragma once
// The update pipeline as the Lua scripts see it: VersionManager with its 15 members, and the manifest
// document its Ini gives (a hidden class: the scripts only reach it through Ini).
namespace lua {
class State;
}

// Binds the classes on a started or unstarted state; once per state.
void BindUpdate(lua::State& state);
