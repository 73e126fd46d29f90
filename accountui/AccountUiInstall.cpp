#include "accountui/AccountUiInstall.h"

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"

void InstallAccountUi() {
    engine::RegisterComponent<engine::Animator>();
}
