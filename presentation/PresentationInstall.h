#pragma once
// The presentation subsystem's part of the program's start: the component types that built-in templates name
// ("CommandManager", "CommandTipsItem"). Call once, before the first template that names them loads.
void InstallPresentation();
