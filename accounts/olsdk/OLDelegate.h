#pragma once
// KVPublic::OlSdk::OLDelegate: the game's handlers, through which the game learns of logins, switches,
// bindings and registrations and answers the account system's questions. All empty at start; the facade's
// setters (OLAccountSystem) store them, the profiles set RecheckOrlanPasswordHandler, the flows and dialogs
// call them when set:
//
//   LoginWithMobileAccountHandler    (user, password)  log this mobile account in
//   LoginOfflineHandler              ()                guest login without the web service
//   SwitchMobileAccountHandler       (user, password)  switch the game to this mobile account
//   RecheckOrlanPasswordHandler      (account)         the game server asks for the password again
//   SavedLocalMobileAccountHandler   () -> saved       whether a mobile account is saved on this device
//   FindGuestAccountHandler          (found)           search guest roles; call `found` with the list
//   OnSelectGuestAccountDataHandler  (role)            the player picked a guest role
//   OnBindOrlanAccount               ()                an account was bound to the current mobile account
//   OnCloseDialogVerification        ()                the password re-check dialog was closed
//   OnRegistered                     ()                a registration request was answered
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "accounts/olsdk/GuestAccountData.h"

namespace KVPublic::OlSdk {

struct OLDelegate {
    using LoginDelegate = std::function<void(const std::string& user, const std::string& password)>;
    using AccountDelegate = std::function<void(const std::string& account)>;
    using Action = std::function<void()>;
    using SavedLocalMobileAccountDelegate = std::function<bool()>;
    using GuestAccountsReceived = std::function<void(std::vector<GuestAccountData>)>;
    using FindGuestAccountAsyncDelegate = std::function<void(GuestAccountsReceived found)>;
    using SelectGuestAccountDelegate = std::function<void(const GuestAccountData& role)>;

    static inline LoginDelegate LoginWithMobileAccountHandler;
    static inline Action LoginOfflineHandler;
    static inline LoginDelegate SwitchMobileAccountHandler;
    static inline AccountDelegate RecheckOrlanPasswordHandler;
    static inline SavedLocalMobileAccountDelegate SavedLocalMobileAccountHandler;
    static inline FindGuestAccountAsyncDelegate FindGuestAccountHandler;
    static inline SelectGuestAccountDelegate OnSelectGuestAccountDataHandler;
    static inline Action OnBindOrlanAccount;
    static inline Action OnCloseDialogVerification;
    static inline Action OnRegistered;

    // Every handler empty again (tests).
    static void ResetForTest() {
        LoginWithMobileAccountHandler = {};
        LoginOfflineHandler = {};
        SwitchMobileAccountHandler = {};
        RecheckOrlanPasswordHandler = {};
        SavedLocalMobileAccountHandler = {};
        FindGuestAccountHandler = {};
        OnSelectGuestAccountDataHandler = {};
        OnBindOrlanAccount = {};
        OnCloseDialogVerification = {};
        OnRegistered = {};
    }
};

}  // namespace KVPublic::OlSdk
