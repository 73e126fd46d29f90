#include "presentation/PresentationInstall.h"

#include "engine/GameObject.h"
#include "presentation/CommandManager.h"
#include "presentation/CommandTipsItem.h"

void InstallPresentation() {
    engine::RegisterComponent<CommandManager>();
    engine::RegisterComponent<CommandTipsItem>();
}
