#pragma once
// The presentation subsystem's part of the program's start, the last of the subsystems' installs
// (docs/architecture.md, "Installs"): the component types that built-in templates and scenes name
// ("CommandManager", "CommandTipsItem", and the debug console's "VAvivozozo.DebugerManager" with its drawing
// component "VAvivozozo.DebugerManager.Gui") and the binding entry "presentation" (the command console as the
// scripts see it; the debug console is not Lua-facing). The program calls it once at start; the
// presentation's tests call it before their first test. Calling it again does nothing new.
void InstallPresentation();
