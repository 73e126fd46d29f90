#pragma once
// The account UI's part of the program's start, after the account system's (docs/architecture.md,
// "Installs"). InstallAccountUi registers the component types the account package's templates name (the
// animation state machine the loading indicator plays among them), so that a template of the package
// instantiates. The program calls it once at start; the account UI's tests call it before their first test.
// Calling it again does nothing new.
void InstallAccountUi();
