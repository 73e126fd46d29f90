/*
 * Makes the subsystem's types known to the engine and its bindings known to Lua. Component classes
 * go to the component registry, one timeline asset type goes to the timeline's registry, and two
 * named binders carry the Lua side. The binders do their work on the Lua state they are handed, so
 * the function itself needs no state and creates no component object.
 */
#include "presentation/PresentationInstall.h"

#include "engine/GameObject.h"
#include "lua/Binders.h"
#include "presentation/CommandManager.h"
#include "presentation/CommandTipsItem.h"
#include "presentation/components/ARCameraMgr.h"
#include "presentation/components/AcquireResourceByNet.h"
#include "presentation/components/ChangeClothControl.h"
#include "presentation/components/CircleAreaGuideMask.h"
#include "presentation/components/ColorShader.h"
#include "presentation/components/CommonAsset.h"
#include "presentation/components/DarkNight.h"
#include "presentation/components/DisableVuforiaCamera.h"
#include "presentation/components/EffectDelay.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/components/GuideUIEventTrigger.h"
#include "presentation/components/HighlightComponent.h"
#include "presentation/components/HuaPaint.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/components/LayoutAnim.h"
#include "presentation/components/MultiRectAreaGuideMask.h"
#include "presentation/components/OpenARCamera.h"
#include "presentation/components/OutSideCamera.h"
#include "presentation/components/PlayVideo.h"
#include "presentation/components/ProShadow.h"
#include "presentation/components/RectAreaGuideMask.h"
#include "presentation/components/SliderCounter.h"
#include "presentation/components/TimeLineControl.h"
#include "presentation/components/UIAmbilightSetter.h"
#include "presentation/debugger/DebugerManager.h"
#include "presentation/lua/ComponentsLua.h"
#include "presentation/lua/PresentationLua.h"
#include "presentation/lua/SceneComponentsLua.h"

// Each type is named as a template argument, so a component added to this list also needs its
// header included above.
void InstallPresentation() {
    engine::RegisterComponent<CommandManager>();
    engine::RegisterComponent<CommandTipsItem>();
    engine::RegisterComponent<VAvivozozo::DebugerManager>();
    // Gui is a class nested in DebugerManager but a component type of its own, so registering the
    // outer class does not cover it.
    engine::RegisterComponent<VAvivozozo::DebugerManager::Gui>();
    // The lambda captures nothing and works only on the state it receives, so it does not depend
    // on anything local to this function.
    lua::AddBinder("presentation", [](lua::State& s) { BindPresentation(s); });

    // The scene components: the cutscene player and the components bound beside it.
    engine::RegisterComponent<PlayVideo>();
    engine::RegisterComponent<DarkNight>();
    engine::RegisterComponent<HighlightComponent>();
    engine::RegisterComponent<HuaPaint>();
    engine::RegisterComponent<ColorShader>();
    engine::RegisterComponent<UIAmbilightSetter>();
    engine::RegisterComponent<LayoutAnim>();
    engine::RegisterComponent<ARCameraMgr>();
    engine::RegisterComponent<OutSideCamera>();
    engine::RegisterComponent<OpenARCamera>();
    engine::RegisterComponent<DisableVuforiaCamera>();
    engine::RegisterComponent<MyMatch::EffectDelay>();
    engine::RegisterComponent<SliderCounter>();
    engine::RegisterComponent<ChangeClothControl>();
    engine::RegisterComponent<TimeLineControl>();
    // CommonAsset is registered as a playable asset of the timeline and not as a component, hence
    // the different call in the middle of the list.
    engine::timeline::RegisterPlayableAsset<CommonAsset>();
    engine::RegisterComponent<EventTriggerListener>();
    // The concrete mask is registered, not its base AreaGuideMask: Draw and Hit are pure virtual
    // there, so the base cannot be instantiated.
    engine::RegisterComponent<Guide::CircleAreaGuideMask>();
    engine::RegisterComponent<Guide::RectAreaGuideMask>();
    engine::RegisterComponent<Guide::MultiRectAreaGuideMask>();
    engine::RegisterComponent<Guide::GuideUIEventTrigger>();
    engine::RegisterComponent<HyperlinkText>();
    engine::RegisterComponent<VAvivozozo::AcquireResourceByNet>();
    engine::RegisterComponent<ProShadow>();
    // Both binding functions share one entry, so they run back to back on the same state,
    // BindSceneComponents first.
    lua::AddBinder("scene components", [](lua::State& s) {
        BindSceneComponents(s);
        BindComponents(s);
    });
}
