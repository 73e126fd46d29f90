#pragma once
// The game connection as the scripts see it, registered by InstallNet as the binding entry "net":
//
//   VAvivozozo.NetworkMgr       Instance (nil when the scene has none), Init(), GetNetClient(),
//                               GetNetClientInstance(), and the fields onServerCallback (cmd),
//                               onDisconnectCallback, onConnectFailCallback (a Lua function, read back as
//                               set)
//   KVPublic.VL.NetInterface    the connection's operations (SetServerCommandHandler, SetConnectFailHandler,
//                               SetDisconnectHandler, SetSeed, NakeSendSeed, PacketPrepare, PacketAddI,
//                               PacketAddS, PacketAddBinaryS, PacketSend, NakedSendBinaryS, UnpackInt,
//                               UnpackString, UnpackBinaryString, Connect, Disconnect, IsConnected,
//                               ProcessServerCommand)
//   KVNetClient                 a NetInterface; KVNetClient() works on the client registered at that moment;
//                               PacketAddLong, PacketAddSL(s[, len = 1]), UnpackSL([sizeLen = 1]),
//                               PacketAddLuaBinaryS(s[, sizeLen = 1]), UnPacketLuaBinaryS([sizeLen = 1]),
//                               PacketJson, UnPacketJson, PacketAddLuaS(s)
//   KVPublic.KVNet.NetClient    the network client component (opaque)
//   KVPublic.VL.VLInterfaceMgr  SetNetInstance(object), GetNetInstance(), with the SDK singleton's members
//   KVPublic.VL.NetClientMgr    SetNetInstance(connection), GetNetInstance(), with the singleton's members
//   VLPublicProtocol            RegisterMsgHandler(id, handler), UnRegisterMsgHandler(id),
//   GS2CPublic(connection),
//                               with the singleton's members
//   VLPublicMsgType             the known sub ids (any number is taken where an id is asked)
//   NetMsgDelegate(f)           a handler made from a Lua function (a Lua function is taken directly too)
//   RPInterface                 the host interface's 22 operations, GetNetObj(), GetServerID(), the field
//                               bOutTest, with VAvivozozo.Singleton's members
//   KVPublic.VL.Queue.QueueProxy
//                               the login queue: Init(), SetGetQueueInfoCallback(f),
//                               SetGS2CLeaveQueueCallback(f) (f gets a table of the message's named values:
//                               iType, iPos, iSecond, sServerName; iErr), CancelQueue(), with the SDK
//                               singleton's members
//   VAvivozozo.WebRequestMgr    Instance (the manager on "GameManager/WebRequestMgr"), AddWebRequest(url,
//   form)
//                               → id, OnRequestError(id, text), OnRequestComplete(id, text),
//                               AddWebRequestAgent(agent), the fields onRequestError and onRequestComplete (a
//                               Lua function (id, text), read back as set)
//   VAvivozozo.WebRequestAgent  a pooled agent: ID
//   KVPublic.KVNetZone          GetCurNetZone() (nil when the last answer had no view), Update(cb),
//                               NetZoneCallBack(f)
//   VAvivozozo.ConnectURL       OpenWeb(url[, isOther = true]): the in-app web board
//
// Byte fields take a Lua string or a byte array; UnpackBinaryString gives a byte array (nil without a
// connection object). Integers are checked conversions: NaN, infinities and values out of range are Lua
// errors, fractions are truncated toward zero.
namespace lua {
class State;
}

void BindNet(lua::State& state);
