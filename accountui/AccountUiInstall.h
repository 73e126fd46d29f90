#pragma once
// The account UI's part of the program's start, after the account system's (docs/architecture.md,
// "Installs"). InstallAccountUi registers the component types the account package's root template names
// (accountui/templates/AccountTemplate.h: the root, the toast, the dialogs and panels, and the animation
// state machine the loading indicator plays), so that the template instantiates, and registers the account UI
// (accountui/AccountUi.h) as the one the account system asks for its dialogs (IAccountUi). The program calls
// it once at start; the account UI's tests call it before their first test. Calling it again does nothing
// new.
void InstallAccountUi();
