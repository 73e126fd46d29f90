#pragma once
// What the Lua scripts see of runtime permissions (services/Permission.h):
//
//   KVPublic.Permission.PermissionType   the types as numbers: None 0, LocationServices 1, Contacts 2,
//                                        Canlendar 3, Reminders 4, Photos 5, Microphone 6, Camera 7,
//                                        MediaAndAppleMusic 8
//   KVPublic.Permission.Permission       Instance (the facade), and on it RequestPermission(type,
//                                        callback(bGranted)), CheckPermission(type),
//                                        HaveRefusedRequest(type), ShowNotice(text)
//
// A nil callback or notice is taken as none. A request's answer calls the callback at a later frame on the
// main thread; a Lua error inside it is logged and changes nothing on the host side. Java exceptions of the
// permission manager are Lua errors. BindServices binds this list. Main thread only.
#include "lua/Lua.h"

void BindPermission(lua::State& state);
