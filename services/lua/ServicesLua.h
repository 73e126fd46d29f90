#pragma once
// What the Lua scripts see of the platform services:
//
//   KVPublic.GamePlatform.BigDataBase   GetChanelID() (the channel id of the package, "" when it has none),
//                                       sChannelIDPath (read and write: the packaged file GetChanelID reads)
//   KVPublic.GamePlatform.BigdataCommon Instance (an SDK singleton): Init (a new default builder),
//                                       SetBuilder(builder) (nil is an error), InitParam, StartGameLog,
//                                       WeekFirstLoginLog, CustomizeLog, CommonLog, StageLog (texts, nil for
//                                       an empty field; nothing returned), BDVersionString (read and write),
//                                       AdvLog(action, secret, minutes, cb) (one attribution request; cb gets
//                                       the finished engine.WebRequest)
//   KVPublic.GamePlatform.AdvSendMng    Instance: AdvLog(action, secret, minutes) (sent, retried on failure),
//                                       OnAdvertisingIdentifierCb(id, trackingEnabled, errorMsg)
//   KVPublic.GamePlatform.BigDataBuilder New() and the builder's PushData, AddRawData, AddPairData, Clear,
//                                       String (bound on KVPublic.GamePlatform.IBigDataBuilder)
//   KVPublic.Permission.*               runtime permissions (services/lua/PermissionLua.h)
//   KVPublic.WordsCheck.*               the name check (services/lua/WordsCheckLua.h)
//   KVPublic.PushService.*              push and local notifications (services/lua/PushServiceLua.h)
//   AnnouncementManager, QueueManager, KVPublic.CustomerService   notices, the login queue's form and
//                                       customer service (services/lua/AnnouncementLua.h)
//
// The network checker, the packaged-asset stream and the device bridge have no Lua-facing members.
// InstallServices registers this list as the binding entry "services". Binding again into the same state
// completes nothing new. Main thread only.
#include "lua/Lua.h"

void BindServices(lua::State& state);
