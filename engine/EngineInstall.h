#pragma once
// The engine's part of the program's start, the first of the installs (docs/architecture.md, "Installs"):
// every engine folder with component types or per-frame systems registers them here, in one fixed order, so
// that the core (objects, scenes, the player, routines) knows none of them.
//
// InstallEngine registers the component types of the UI, the drawing data and audio (templates name them by
// their dotted names), and the standing systems every player runs: the HTTP pump and the frame's input in the
// message phase, the UI canvases and the immediate-mode pass in the Draw phase (their places are
// engine::SystemOrder). The program calls it once at start, before the first player; every test binary calls
// it before its first test. Calling it again does nothing new.
namespace engine {
void InstallEngine();
}  // namespace engine
