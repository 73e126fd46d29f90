#pragma once
// The account system as the scripts see it, registered by InstallAccounts as the binding entry "accounts":
//
//   KVPublic.DataCenter.Domain.Domain      a server environment: Urls, BackupUrls (each read a new list of
//                                          base addresses)
//   KVPublic.DataCenter.Domain.ExternalDevelop_CN, ExternalDevelop_TW, InternalDevelop_CN,
//   InternalDevelop_TW, Product_TW         the environments the scripts construct (New()), each a Domain
//   KVPublic.UniqueIdentifier.UniqueIdentifier
//                                          the device identifier: SetDomain(domain), GetDeviceUid(),
//                                          GetDeviceUidAsync(f), GetNewUniqueIdentifierAsync(f) (f gets ok,
//                                          uid), ClearDeviceUid(); a host error is a Lua error
//   KVPublic.AccountStorage.AccountStorage the stored mobile accounts: AddAccountInfo(account, text),
//                                          RemoveAccountInfo(account), TryGetAccountInfo(account) (found,
//                                          text), GetTotalAccountInfo() (a list of AccountInfo),
//                                          DeleteLastAccountInfo(), ClearAccountInfo()
//   KVPublic.AccountStorage.AccountInfo    one stored account: MobileAccount, SerializedAccountInfo
//   KVPublic.OlSdk.GuestAccountData         a guest role offered for recovery: RoleName, RoleId, RoleLevel,
//                                          MobileAccount, MobilePassword (texts, read and written); New(),
//                                          New(the five texts in that order) or New(a table with those
//                                          fields, a missing one "")
//   KVPublic.OlSdk.Plinth.GameServer.GameServerFactory
//                                          the game-server transport's factory: CreateGameServer() (a new
//                                          transport, an IGameServerAPI); static GameServer (the transport in
//                                          use, nil before the facade's SetGameServer; read-only)
//   KVPublic.OlSdk.VardelServerFactory     the shipped factory (a GameServerFactory): New(); its transport
//                                          speaks sub id 7 of the public command
//   KVPublic.OlSdk.Plinth.GameServer.IGameServerAPI
//                                          a transport, handed to OLAccountSystem.SetGameServer
//   KVPublic.OlAuthSdk.OLAPP_CHANNEL        the companion app's edition: Mainland 1, Taiwan 2
//   KVPublic.OlAuthSdk.OLAuthSDK            login through the companion app: Init(gameId, gate, deviceId,
//                                          urlSchemes, channel), BeginLoginOL(f) (f gets resultType, user,
//                                          password; nil for a null text), IsOLAppInstalled(),
//                                          IsOLAppSupported(), LogDebugInfo(); before Init a Lua error
//   KVPublic.OlSdk.OLAccountSystem         the account facade with its profiles (accounts/lua/FacadeLua.h)
namespace lua {
class State;
class Table;
}  // namespace lua

namespace KVPublic::OlSdk {
class GuestAccountData;
}

void BindAccounts(lua::State& state);

// A guest role record from a script's table with the fields above (a missing or non-text field is ""), for
// handlers that take the scripts' answers as tables or as records.
KVPublic::OlSdk::GuestAccountData GuestAccountDataFromLua(const lua::Table& table);
