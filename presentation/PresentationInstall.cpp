#include "presentation/PresentationInstall.h"

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "presentation/CommandManager.h"
#include "presentation/CommandTipsItem.h"
#include "presentation/debugger/DebugerManager.h"
#include "presentation/components/PlayVideo.h"
#include "presentation/lua/PresentationLua.h"
#include "presentation/lua/SceneComponentsLua.h"

void InstallPresentation() {
    engine::RegisterComponent<CommandManager>();
    engine::RegisterComponent<CommandTipsItem>();
    engine::RegisterComponent<VAvivozozo::DebugerManager>();
    engine::RegisterComponent<VAvivozozo::DebugerManager::Gui>();
    lua::AddBinder("presentation", [](lua::State& s) { BindPresentation(s); });

    // The scene components: the cutscene player and the components bound beside it.
    engine::RegisterComponent<PlayVideo>();
    lua::AddBinder("scene components", [](lua::State& s) { BindSceneComponents(s); });
}
