#pragma once
// testkit::AccountGameServer: the game server's side of the account messages (command 209, sub id 7; layout
// in docs/formats.md, "Game-server account messages"), for the tests of the account bridge. One model, two
// forms: in process through testkit::FakeGameNet (at the NetInterface level), and on loopback TCP through
// Serve(testkit::GameServer&), which speaks the project's transport framing.
//
// - Model: accounts {account, password (compared through Utilities::EncodeOrlanPassword), mobile user,
//   mobile password, mail, phone (stored as the player sees it, e.g. "138****5678"), bound mobile}, and the
//   mobile user the connection is bound to.
//   - server_api 1 (convert): known and the password right: (1, 0, mobile user, mobile password, account);
//     a wrong password (1, 1, "", "", ""); unknown (1, 23, "", "", "").
//   - server_api 2 (bind): (2, 0, "", "", account), or 62 when the current mobile user is bound already;
//     with SendBindInfo, followed by type 14 (1, account, nickname).
//   - server_api 4 (re-check): (4, 0 or 1, "", "", account). server_api 5: (5, code, "", "", mail), the
//     code 0 unless set. Type 20 (mail info): type 19 (mail, phone as stored, "" when none).
// - Faults: answer never, twice, or with what a test scripts for the next request (any bytes: another
//   server_api, odd codes, empty texts, truncated messages, unknown types).
// - Recording: every request decoded (server_api, n, account bytes, the 16 password bytes, platform) with its
//   bytes after the command id.
// Thread-safe (the loopback form answers on the server's thread).
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"

namespace testkit {

class GameServer;

class AccountGameServer {
public:
    struct Account {
        std::string account;
        std::string password;
        std::string mobileUser;
        std::string mobilePassword;
        std::string mail;
        std::string phone;
        bool boundMobile = false;
    };

    struct Request {
        int32_t sub = -1;
        int32_t type = -1;
        int32_t serverApi = -1;  // account requests
        int32_t n = -1;          // the declared account (or mail) length
        std::string account;     // the n bytes as sent (the mail for type 20)
        engine::Bytes password;  // the bytes after the length 16
        int32_t passwordLength = -1;
        int32_t platform = -1;
        bool complete = false;  // every field present, nothing left over
        engine::Bytes bytes;    // everything after the command id
    };

    enum class Answering { Normal, Never, Twice };

    void AddAccount(Account account);
    void SetCurrentMobile(std::string mobileUser);
    void SetAnswering(Answering answering);
    void SetRegisterCode(int32_t code);
    void SetSendBindInfo(bool on, std::string nickname = "nick");
    // The answer to the next request, in place of the model's (each the bytes after the command id).
    void ScriptNext(std::vector<engine::Bytes> replies);

    // Handles one packet of command 209 (its bytes after the command id): the replies, each the bytes after
    // the command id. Anything but sub id 7 is recorded and not answered.
    std::vector<engine::Bytes> Handle(engine::ByteView packet);
    std::vector<Request> Requests() const;

    // Answers on a loopback game server (its public sub id 7).
    void Serve(GameServer& server);

    // Messages of the server, each the bytes after the command id (sub id 7 first).
    static engine::Bytes AccountAnswer(int32_t serverApi, int32_t code, std::string_view mobileUser,
                                       std::string_view mobilePassword, std::string_view account);
    static engine::Bytes RecheckAsk(std::string_view account, std::string_view text = "");
    static engine::Bytes BindInfo(int32_t flag, std::string_view account, std::string_view nickname);
    static engine::Bytes MailAnswer(std::string_view mail, std::string_view phone);

private:
    std::vector<engine::Bytes> Answer(const Request& r);
    const Account* Find(std::string_view account) const;

    mutable std::mutex m_mutex;
    std::vector<Account> m_accounts;
    std::string m_currentMobile;
    Answering m_answering = Answering::Normal;
    int32_t m_registerCode = 0;
    bool m_sendBindInfo = false;
    std::string m_nickname;
    std::optional<std::vector<engine::Bytes>> m_next;
    std::vector<Request> m_requests;
};

}  // namespace testkit
