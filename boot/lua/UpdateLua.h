#pragma once
// The update pipeline as the Lua scripts see it: VersionManager with its 15 members, and the manifest
// document its Ini gives (a hidden class: the scripts only reach it through Ini). The resource updater and
// the first-run install have no Lua-facing members: the start-up routine drives them. InstallBoot registers
// this list as the binding entry "update".
namespace lua {
class State;
}

// Binds the classes on a started or unstarted state; once per state.
void BindUpdater(lua::State& state);
