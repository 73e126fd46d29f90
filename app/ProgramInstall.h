#pragma once
// ProgramInstall: every folder's install, in layer order (docs/architecture.md, "Installs"), written once for
// all who need the whole program's registrations: gamehost, the program's tests and the tools that read the
// registries (luaref). A new subsystem adds its install here, after those of the folders it builds on.
#include <memory>

namespace engine {
class Player;
}

// Every install, with boot's in the form without a player (no before-first-scene initialisers): what a test
// binary or a tool runs. Calling it again does nothing new.
void InstallProgram();

// Every install, making the program's player where it belongs: after the framework's install (the player
// starts with the standing systems the installs before it registered) and before boot's, which adds the
// player's before-first-scene initialisers (InstallBoot(player)). For the program's start, once.
std::unique_ptr<engine::Player> InstallProgramWithPlayer();
