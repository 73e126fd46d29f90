#pragma once
// The boot subsystem's part of the program's start: the component types that built-in templates and scenes
// name ("VAvivozozo.GameManager", "Splash") and the before-first-scene initialiser GameManager::Init. Call
// once per player, before Boot.
namespace engine {
class Player;
}

void InstallBoot(engine::Player& player);
