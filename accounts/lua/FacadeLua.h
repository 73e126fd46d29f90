#pragma once
// The account facade as the scripts see it, bound by BindAccounts (the binding entry "accounts") after the
// game-server transport and the companion-app login (accounts/lua/AccountsLua.h):
//
//   KVPublic.OlSdk.InitHelper, InitHelperMainlandDefault, InitHelperMainlandReview, InitHelperTaiwan
//                                          the profiles (made by the facade's getters)
//   KVPublic.OlSdk.OLAccountSystem         every member static: MainlandDefault, MainlandReview, Taiwan (each
//                                          read a new profile); SetDomain(domain); Init(gate, f(user, pwd),
//                                          profile); InitOLAuthSdk(gameServerId, gameGate, deviceId,
//                                          channel); LoginWithMobileAccount(user, pwd);
//                                          SetSwitchMobileAccountHandler(f(user, pwd)); the dialogs
//                                          OpenWelcomDialogDefault, OpenManageDialogDefault,
//                                          OpenSignInDialogReview, OpenSwitchDialogReview, CloseAllDialog;
//                                          SetCurrentAccessAuthentication(text); SetGameServer(transport);
//                                          SetSavedLocalMobileAccountHandler(f() -> saved);
//                                          IsBindingOrlanAccount(); GetAccount();
//                                          SetOnBindOrlanAccountDelegate, SetOnRegisteredDelegate,
//                                          SetOnCloseDialogVerificationDelegate, SetOfflineLoginDelegate
//                                          (each f()); SetChangeAccountTipButtonActive(flag);
//                                          SetChangeAccountTipMessage(text); EnableFindGuestAccount(flag);
//                                          SetFindGuestAccountAsyncDelegate(f(found)): `found` is a host
//                                          function the script calls with a list of GuestAccountData (records
//                                          or tables with their fields); SetOnSelectGuestAccountDelegate(
//                                          f(role)); EnableOfflineLogin(flag)
//
// A handler is a Lua function (nil clears it; another kind is a Lua error at the setter). A Lua error inside
// a handler the host calls is written to the engine log and leaves the host's state as it was (a failing
// saved-account question answers false); a host error inside a member the script called is a Lua error.
namespace lua {
class State;
}

void BindAccountFacade(lua::State& state);
