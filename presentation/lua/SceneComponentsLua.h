#pragma once
// What the Lua scripts see of the presentation's scene components (the cutscene player and those bound
// beside it), the binding entry "scene components":
//
//   video.onPlayFinish  video.onFadeOutFinish   read and write: a function without arguments, or nil; reading
//                                               gives back the function Lua set
//   dark:SetCharacterTrans(t)  dark:SetPosition(useDefault, {x, y})   the light follows t, or stays at a
//                                               point given as a fraction of the screen
//   dark.value .saturation .contrast .color .radius .fade   read and write;  dark.Mat   the material or nil
//   highlight:Play()  highlight:Stop()
//   paint:DoPaint(name, seconds)  paint:DoSetTable(name, value)  paint:ChangePaint(top, under)
//   colour:StartPaintting(forChange, final)     both materials needed (nil is a Lua error)
//   ar:ARCameraStart()  ar:ARCameraEnd()        do nothing
//   effect:PlayEffect()  effect:StopEffect()  effect:IsFinished()  effect.delay (read and write)
//   ChangeClothControl.Init()  .Destroy()  .AddClothes(slot, piece, character)  .PopClothes(slot)
//                                               slot an integer (ClothType); a nil piece or character is a
//                                               Lua error
//   TimeLineControl.InitTimeLine()  .DestroyTimeLine()  .ChangeTimelineAsset(bundle, asset)
//   .CleanTimelineAsset()  .CreateObject(trackName, go)  .GetObject(trackName)  .OnPlay()  .OnPause()
//   .OnGraphStart(p)  .OnGraphStop(p)  .OnBehaviourPlay(p, d)  .OnBehaviourPause(p, d)  .PrepareFrame(p, d)
//   TimeLineControl.OnStartCallBack .OnStopCallBack (p)   .OnBehaviourPlayCallBack .OnBehaviourPauseCallBack
//   .OnPrepareFrameCallBack (p, d)              read and write: a function or nil; p an
//                                               engine.timeline.Playable, d an engine.timeline.FrameData
//   any of them == nil                          true once the component has been destroyed
//
// A Lua error inside a callback is written to the engine log as an error; the component carries on.
namespace lua {
class State;
}

void BindSceneComponents(lua::State& state);
