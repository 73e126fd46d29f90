#pragma once
// KVPublic::OlSdk::Plinth::GameServer::GameServerConstants: the server_api numbers that name a game-server
// account operation in the request, in the answer and in the JSON handed back, and the key they travel
// under.
//
//   1 convert an account-system account into its mobile account (log in, switch)  ConversionResult
//   2 bind an account-system account to the current mobile account              BindResult
//   3 switch account-system account                                               OLResult
//   4 re-check the password of an account-system account                          OLResult
//   5 register a mail account and bind it to the current mobile account           OLResult
// The mail-info request has no number; its answer is a GetMailInfoResult.
#include <string_view>

namespace KVPublic::OlSdk::Plinth::GameServer {

struct GameServerConstants {
    static constexpr std::string_view APIKey = "server_api";
    static constexpr std::string_view LogInAPINumber = "1";
    static constexpr std::string_view BindAPINumber = "2";
    static constexpr std::string_view SwitchAPINumber = "3";
    static constexpr std::string_view VerifyAPINumber = "4";
    static constexpr std::string_view RegAndBindAPINumber = "5";
};

}  // namespace KVPublic::OlSdk::Plinth::GameServer
