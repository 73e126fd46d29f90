#include "presentation/PresentationInstall.h"

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "presentation/CommandManager.h"
#include "presentation/CommandTipsItem.h"
#include "presentation/lua/PresentationLua.h"

void InstallPresentation() {
    engine::RegisterComponent<CommandManager>();
    engine::RegisterComponent<CommandTipsItem>();
    lua::AddBinder("presentation", [](lua::State& s) { BindPresentation(s); });
}
