#pragma once
// The presentation components as the scripts see them: EventTriggerListener with its seventeen events (added
// to and removed from with `obj.onX = obj.onX + fn` and `- fn`) and its three delegate constructors; the
// tutorial guide masks (`Guide.CircleAreaGuideMask`, `Guide.RectAreaGuideMask`,
// `Guide.MultiRectAreaGuideMask`) and click catcher (`Guide.GuideUIEventTrigger`).
//
//   BindComponents(state);   // after lua::BindEngine; binding again does nothing
//
// Main thread only.
#include "lua/Lua.h"

void BindComponents(lua::State& state);
