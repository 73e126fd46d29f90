#pragma once
// What the Lua scripts see of the presentation's scene components (the cutscene player and those bound
// beside it), the binding entry "scene components":
//
//   video.onPlayFinish  video.onFadeOutFinish   read and write: a function without arguments, or nil; reading
//                                               gives back the function Lua set
//   video == nil                                true once the component has been destroyed
//
// A Lua error inside a callback is written to the engine log as an error; the component carries on.
namespace lua {
class State;
}

void BindSceneComponents(lua::State& state);
