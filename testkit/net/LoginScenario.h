#pragma once
// testkit::LoginScenario: the game server's side of the login and of the quick reconnect, scripted onto a
// testkit::GameServer (it takes the server's accept handler and its handlers of the public sub ids 224 and
// 66). One table per direction: the client's login types of sub id 224 mean other things than the server's.
//
// On accept: the hello (224 type 1) with the scenario's seed (a fresh random one when none is set). The hello
// answer must be the first draw of the shared PseudoRandom seeded with that seed and carry a token the
// gateway token service issued (`tokenIssued`; by default the tokens handed to AcceptToken); otherwise login
// error 24 ("过期的连接") and the connection is closed. A good answer is followed by the extra message (type
// 2). The account message is parsed into its named fields and recorded; `ver` must be 1 (else error 5 unless
// allowed), the password field must match the test account (kept only as a salted hash of the 16
// transformed bytes, never in clear), and the versions must match where the scenario names them (else error
// 9); then the role list (type 3), or a login error, or a switch (type 6) as the scenario says. Each summary
// request (client type 3) is answered with the role's summary (type 4); a new role (client type 4) is added
// and the role list sent again; a role login (client type 5) is answered with success (type 5, the role id)
// and a quick key (72 type 1). A quick login (66 type 2) with the connection's hello passed and the current
// key is answered as the scenario says (accepted 72 type 2, refused 72 type 3, not needed 72 type 4); a
// wrong key is refused. 66 type 1 is recorded.
//
// Handlers run on the server's thread; settings are fixed by Install, records are read from any thread. The
// server writes no token, key or password field to any log.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "testkit/net/GameServer.h"

namespace testkit {

class LoginScenario {
public:
    struct Role {
        int32_t id = 0;
        std::string summary;  // the text of its summary message
    };
    struct Switch {
        int32_t index = 0;  // the first integer (the client's loginIndex)
        std::string key;    // 20 bytes on the wire
        std::string server;
        int32_t port = 0;
    };
    enum class Quick { Accept, Refuse, NotNeeded };

    struct Settings {
        std::optional<int32_t> seed;  // none: a random seed per connection
        std::string account = "alice";
        std::string password = "secret";
        bool allowPlainPassword = false;  // accept a `ver` other than 1 (the password field then in clear)
        std::string scriptVersion, patchVersion, appVersion;  // "" accepts any
        std::vector<Role> roles;
        int32_t errorAfterAccount = -1;  // >= 0: this login error in place of the role list
        std::optional<Switch> switchTo;  // a switch message in place of the role list
        int32_t extraTrailing = 0;       // bytes at the end of the extra message
        int32_t quickKey = 1234;
        int32_t quickKeyType = 2;
        Quick quick = Quick::Accept;
        int32_t logoutType = 3;
        // The token service's registry; empty: the tokens given to AcceptToken.
        std::function<bool(std::string_view token)> tokenIssued;
    };

    // The account message as received.
    struct AccountLogin {
        uint64_t connection = 0;
        std::string account;  // NUL padding removed
        engine::Bytes passwordField;
        int32_t ver = 0;
        std::string scriptVersion, patchVersion, appVersion;  // "a.b.c"
        std::string address;                                  // dotted
        int32_t platform = 0;
        std::string identifier;
        std::string result;
        bool passwordMatched = false;
    };
    struct HelloAnswer {
        uint64_t connection = 0;
        int32_t seed = 0;
        int32_t answer = 0;
        bool accepted = false;
    };
    struct QuickMessage {
        uint64_t connection = 0;
        int32_t type = 0;  // 1 quit game, 2 quick login
        int32_t key = 0;
        int32_t playerId = 0;
    };

    LoginScenario(GameServer& server, Settings settings);
    ~LoginScenario();
    LoginScenario(const LoginScenario&) = delete;
    LoginScenario& operator=(const LoginScenario&) = delete;

    // Takes the server's accept handler and its handlers of sub ids 224 and 66.
    void Install();
    void AcceptToken(std::string token);

    std::vector<HelloAnswer> HelloAnswers() const;
    std::vector<AccountLogin> Accounts() const;
    std::vector<QuickMessage> QuickMessages() const;
    std::vector<int32_t> SummaryRequests() const;
    std::vector<int32_t> RoleLogins() const;
    std::vector<std::string> CreatedRoles() const;
    // Login errors sent, in order.
    std::vector<int32_t> ErrorsSent() const;

    // The state (LoginScenario.cpp).
    struct Impl;

private:
    GameServer& m_server;
    std::shared_ptr<Impl> m_impl;  // shared with the server's handlers, which may outlive the scenario
};

}  // namespace testkit
