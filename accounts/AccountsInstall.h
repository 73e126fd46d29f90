#pragma once
// The account system's part of the program's start, after the game connection's (docs/architecture.md,
// "Installs"). InstallAccounts registers the binding entry "accounts" (accounts/lua/AccountsLua.h): the
// server environments the scripts construct and hand to the account system, the device identifier, the
// stored mobile accounts and the guest role records; and it makes the game connection's device identifier
// (net/standins/UniqueIdentifier.h, the host interface's GetUID) the account system's. The program calls it
// once at start; the account system's tests call it before their first test. Calling it again does nothing
// new.
void InstallAccounts();
