/*
 * Registers the scene components with a Lua state, so that scripts can call their methods, read
 * and write their fields and hook their events. BindSceneComponents binds the engine types first
 * and then makes one registration per component, with engine::Component as its base. Plain methods
 * and fields are bound by member pointer. Event members go through a getter that wraps the
 * member's address in a view and a setter that stores a Lua function in it. The two control
 * classes expose statics only, so scripts call them on the class, without an instance.
 */
#include "presentation/lua/SceneComponentsLua.h"

#include <functional>
#include <utility>

#include "engine/assets/Material.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "presentation/components/ChangeClothControl.h"
#include "presentation/components/ColorShader.h"
#include "presentation/components/DarkNight.h"
#include "presentation/components/EffectDelay.h"
#include "presentation/components/HighlightComponent.h"
#include "presentation/components/HuaPaint.h"
#include "presentation/components/OpenARCamera.h"
#include "presentation/components/PlayVideo.h"
#include "presentation/components/TimeLineControl.h"
#include "presentation/lua/LuaAction.h"

void BindSceneComponents(lua::State& state) {
    // Binding the engine here lets a caller pass in a fresh state: the outfit test calls nothing
    // but this function and then hands GameObjects to its script.
    lua::BindEngine(state);

    // The two events are C++ actions, not Lua values, so they are properties instead of fields.
    // The getter returns an ActionView that points at the member itself, and the setter moves the
    // Lua function into SetAction, which writes to the same member. The view holds an address
    // inside the component, so it has a meaning only while that component lives.
    lua::Class<PlayVideo, engine::Component>(state, "PlayVideo")
        .Property(
            "onPlayFinish", [](PlayVideo& v) { return ActionView{&v.onPlayFinish}; },
            [](PlayVideo& v, lua::Function fn) { SetAction(v.onPlayFinish, std::move(fn)); })
        .Property(
            "onFadeOutFinish", [](PlayVideo& v) { return ActionView{&v.onFadeOutFinish}; },
            [](PlayVideo& v, lua::Function fn) { SetAction(v.onFadeOutFinish, std::move(fn)); });

    // Materials reach the scripts as values (DarkNight.Mat, ColorShader's arguments); the engine's own
    // binding gives the class its public name when it binds it.
    lua::Class<engine::Material, engine::Object>(state, "engine.Material", lua::Publish::Hidden);

    // The fields are bound by member pointer, so a script's write lands in the member directly and
    // no method of DarkNight runs because of it. Mat has a getter and no setter: it is asked for
    // anew at each read and cannot be assigned from Lua.
    lua::Class<DarkNight, engine::Component>(state, "DarkNight")
        .Function<&DarkNight::SetCharacterTrans>("SetCharacterTrans")
        .Function<&DarkNight::SetPosition>("SetPosition")
        .Field("value", &DarkNight::value)
        .Field("saturation", &DarkNight::saturation)
        .Field("contrast", &DarkNight::contrast)
        .Field("color", &DarkNight::color)
        .Field("radius", &DarkNight::radius)
        .Field("fade", &DarkNight::fade)
        .Property("Mat", [](DarkNight& d) { return d.Mat(); });

    lua::Class<HighlightComponent, engine::Component>(state, "HighlightComponent")
        .Function<&HighlightComponent::Play>("Play")
        .Function<&HighlightComponent::Stop>("Stop");

    lua::Class<HuaPaint, engine::Component>(state, "HuaPaint")
        .Function<&HuaPaint::DoPaint>("DoPaint")
        .Function<&HuaPaint::DoSetTable>("DoSetTable")
        .Function<&HuaPaint::ChangePaint>("ChangePaint");

    lua::Class<ColorShader, engine::Component>(state, "ColorShader")
        .Function<&ColorShader::StartPaintting>("StartPaintting");

    lua::Class<OpenARCamera, engine::Component>(state, "OpenARCamera")
        .Function<&OpenARCamera::ARCameraStart>("ARCameraStart")
        .Function<&OpenARCamera::ARCameraEnd>("ARCameraEnd");

    using E = MyMatch::EffectDelay;
    // Scripts know this class by a name with its C++ namespace in front, unlike the other
    // components here, which use bare names. The string is what scripts depend on, not the alias
    // E.
    lua::Class<E, engine::Component>(state, "MyMatch.EffectDelay")
        .Function<&E::PlayEffect>("PlayEffect")
        .Function<&E::StopEffect>("StopEffect")
        .Function<&E::IsFinished>("IsFinished")
        .Field("delay", &E::delay);

    using C = ChangeClothControl;
    // Called with a dot, as in ChangeClothControl.AddClothes(1, hat, cat). A nil piece or
    // character fails as a Lua error before anything is recorded for the slot.
    lua::Class<C, engine::Component>(state, "ChangeClothControl")
        .Static("Init", &C::Init)
        .Static("Destroy", &C::Destroy)
        .Static("AddClothes", &C::AddClothes)
        .Static("PopClothes", &C::PopClothes);

    using T = TimeLineControl;
    using engine::timeline::FrameData;
    using engine::timeline::Playable;
    // The callbacks are static members of the class, so there is one slot of each for the whole
    // process, not one per component or per Lua state. Each CallbackView must list the argument
    // types of its member: Playable alone for start and stop, Playable and FrameData for the other
    // three.
    lua::Class<T, engine::Component>(state, "TimeLineControl")
        .Static("InitTimeLine", &T::InitTimeLine)
        .Static("DestroyTimeLine", &T::DestroyTimeLine)
        .Static("OnGraphStart", &T::OnGraphStart)
        .Static("OnGraphStop", &T::OnGraphStop)
        .Static("OnBehaviourPlay", &T::OnBehaviourPlay)
        .Static("OnBehaviourPause", &T::OnBehaviourPause)
        .Static("PrepareFrame", &T::PrepareFrame)
        .Static("CreateObject", &T::CreateObject)
        .Static("GetObject", &T::GetObject)
        .Static("ChangeTimelineAsset", &T::ChangeTimelineAsset)
        .Static("CleanTimelineAsset", &T::CleanTimelineAsset)
        .Static("OnPlay", &T::OnPlay)
        .Static("OnPause", &T::OnPause)
        .StaticProperty(
            "OnStartCallBack", [] { return CallbackView<Playable>{&T::OnStartCallBack}; },
            [](lua::Function fn) { SetCallback(T::OnStartCallBack, std::move(fn)); })
        .StaticProperty(
            "OnStopCallBack", [] { return CallbackView<Playable>{&T::OnStopCallBack}; },
            [](lua::Function fn) { SetCallback(T::OnStopCallBack, std::move(fn)); })
        .StaticProperty(
            "OnBehaviourPlayCallBack",
            [] { return CallbackView<Playable, FrameData>{&T::OnBehaviourPlayCallBack}; },
            [](lua::Function fn) { SetCallback(T::OnBehaviourPlayCallBack, std::move(fn)); })
        .StaticProperty(
            "OnBehaviourPauseCallBack",
            [] { return CallbackView<Playable, FrameData>{&T::OnBehaviourPauseCallBack}; },
            [](lua::Function fn) { SetCallback(T::OnBehaviourPauseCallBack, std::move(fn)); })
        .StaticProperty(
            "OnPrepareFrameCallBack",
            [] { return CallbackView<Playable, FrameData>{&T::OnPrepareFrameCallBack}; },
            [](lua::Function fn) { SetCallback(T::OnPrepareFrameCallBack, std::move(fn)); });
}
