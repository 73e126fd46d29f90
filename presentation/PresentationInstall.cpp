#include "presentation/PresentationInstall.h"

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "presentation/CommandManager.h"
#include "presentation/CommandTipsItem.h"
#include "presentation/components/CircleAreaGuideMask.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/components/GuideUIEventTrigger.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/components/MultiRectAreaGuideMask.h"
#include "presentation/components/ProShadow.h"
#include "presentation/components/RectAreaGuideMask.h"
#include "presentation/debugger/DebugerManager.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/lua/PresentationLua.h"

void InstallPresentation() {
    engine::RegisterComponent<CommandManager>();
    engine::RegisterComponent<CommandTipsItem>();
    engine::RegisterComponent<VAvivozozo::DebugerManager>();
    engine::RegisterComponent<VAvivozozo::DebugerManager::Gui>();
    lua::AddBinder("presentation", [](lua::State& s) { BindPresentation(s); });

    // The scene components the scripts drive.
    engine::RegisterComponent<EventTriggerListener>();
    engine::RegisterComponent<Guide::CircleAreaGuideMask>();
    engine::RegisterComponent<Guide::RectAreaGuideMask>();
    engine::RegisterComponent<Guide::MultiRectAreaGuideMask>();
    engine::RegisterComponent<Guide::GuideUIEventTrigger>();
    engine::RegisterComponent<HyperlinkText>();
    engine::RegisterComponent<ProShadow>();
    lua::AddBinder("presentation.components", [](lua::State& s) { BindComponents(s); });
}
