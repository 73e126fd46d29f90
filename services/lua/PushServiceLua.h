#pragma once
// What the Lua scripts see of push and local notifications (services/PushService.h):
//
//   KVPublic.PushService.PushService     Instance (the component on the kept object "PushService", made on
//                                        first use), and on it IsPushEnable(), SetPushState(bOn, onResume)
//                                        and SetPushState(bOn, title, message, cancel, go, onResume),
//                                        BindPushService(onBindSuccess, onReceiveCustom, onReceiveCommon,
//                                        onClickCommon, pushParam), GetVersion(), GetAllScheduledTags() (a
//                                        list of integers, nil while notifications are off),
//                                        SetMainPlinthActivityName(name), RegisterLocalNotification(title,
//                                        message, dateTime | seconds, bUseSound) and (localMessage),
//                                        ClearLocalNotification(), CancelLocalNotification(id),
//                                        CancelAllLocalNotification()
//   KVPublic.PushService.PushParam       New() and New(bFcm, bMix, bDebug); every field read and write
//   KVPublic.PushService.LocalMessage    its fields (read and write); no constructor: the host makes them
//   KVPublic.PushService.LocalRepeatType, ErrorType, PushServiceState   the enumerations
//
// Callbacks are Lua functions (nil for none); a Lua error inside one is logged and changes nothing on the
// host side. A missing pushParam or localMessage is a Lua error. Java exceptions are Lua errors. BindServices
// binds this list. Main thread only.
#include "lua/Lua.h"

void BindPushService(lua::State& state);
