#pragma once
// The game connection's part of the program's start, after the boot side's (docs/architecture.md,
// "Installs"). InstallNet registers the connection's component types and its Lua binding entries. The
// program calls it once at start; the connection's tests and the tests of the program call it before their
// first test. Calling it again does nothing new.
void InstallNet();
