#pragma once
// The binding layer's part of the program's start, after the engine's (docs/architecture.md, "Installs"):
// InstallLua registers the binding entry "engine" (lua::BindEngine, the engine's types as Lua sees them) in
// the binder registry, so that every Lua host state gets them before any script runs. Calling it again does
// nothing new.
namespace lua {
void InstallLua();
}  // namespace lua
