#pragma once
// What the scripts see of the animation-event bridges:
//
//   VAvivozozo.LuaUIAnimationHelper   OverrideAnimation(), SetAnimationEvent(), Play(name), RePlay(name),
//                                     EventNotify(value); fields onEventNotify (a function taking clip name
//                                     and kind; reading gives back the Lua function that was set) and lazy
//   LoadingAniController              OnTipShow(), OnStartBoomStar(), OnAnimStop(), OnFinish(),
//                                     AddListener(onTipShow, onBoomStar, onStop, onFinish) (any may be nil),
//                                     Stop(), Run(speed)
//   VAvivozozo.LuaRoleAnimationEvent  SetLuaTable(table), PlaySound(param)
//
// All three are components (engine.Component members too); two handles compare equal when they are the same
// component, and a destroyed one compares equal to nil. The engine's types are bound first when they are not
// yet; binding again into the same state does nothing. Main thread only.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindAnimationBridges(lua::State& state);

}  // namespace VAvivozozo
