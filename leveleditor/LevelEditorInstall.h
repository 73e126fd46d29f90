#pragma once
// The level editor's part of the program's start, after the boot side's (docs/architecture.md, "Installs").
// InstallLevelEditor registers the editor's component types and its Lua binding entries. The program calls it
// once at start; the editor's tests and the tests of the program call it before their first test. Calling it
// again does nothing new.
namespace LevelEditor {
void InstallLevelEditor();
}  // namespace LevelEditor
