#include "boot/BootInstall.h"

#include "boot/GameManager.h"
#include "boot/Splash.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

void InstallBoot(engine::Player& player) {
    engine::RegisterComponent<VAvivozozo::GameManager>();
    engine::RegisterComponent<Splash>();
    player.BeforeFirstScene(&VAvivozozo::GameManager::Init);
}
