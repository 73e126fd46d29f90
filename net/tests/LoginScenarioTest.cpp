// The whole login and quick reconnect against the test game server's scenario: the hello answer and token
// checked, the account message as the server parses it, roles and summaries, the role login with its quick
// key, the quick reconnect's three answers, the refusals (error 24 and a closed connection, a wrong
// password, a plain password), and no password, token or quick key in any log line.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text/Text.h"
#include "net/tests/LoginFixture.h"
#include "testkit/net/LoginScenario.h"

namespace {

using nettest::NetLogin;
using testkit::LoginScenario;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kPassword = "pa55-w0rd";
// The log check searches for this number as decimal text, so it has to be one that no log line
// would contain by chance.
constexpr int32_t kQuickKey = 918273645;

// Runs the login against a scripted server. Scenario prepares the server's side, PlayTheScripts
// installs callbacks that note each event in `heard` and send the next request, and LogIn or
// Reconnect connects and steps frames until the expected event appears. Scenario and
// PlayTheScripts come before the connection, since everything after it is driven by those
// callbacks.
class LoginRoad : public nettest::LoginFixture {
protected:
    // The password and quick key are overwritten whatever the caller passes, while roles are
    // filled in only when none are given. A second call destroys the previous scenario before
    // installing the new one, so a reference from an earlier call must not be used afterwards.
    LoginScenario& Scenario(LoginScenario::Settings settings = {}) {
        settings.password = kPassword;
        if (settings.roles.empty()) settings.roles = {{101, "{\"lv\":7}"}, {102, "{\"lv\":2}"}};
        settings.quickKey = kQuickKey;
        scenario = std::make_unique<LoginScenario>(server, std::move(settings));
        scenario->AcceptToken(kToken);
        scenario->Install();
        pub.token = kToken;
        return *scenario;
    }
    // The scripts' side: the account login once connected, each summary noted, the first role logged in.
    void PlayTheScripts(const std::string& password = kPassword, int32_t ver = 1) {
        // The password is captured by value because this runs on a later frame, when the caller's
        // string may be gone.
        NetLogin::OnConnectedGameServerHandler = [this, password, ver] {
            heard.push_back("connected");
            NetLogin::GetInstance().C2SLoginAccount("alice", password, ver);
        };
        NetLogin::OnGetBriefListCallback = [this](const std::vector<int32_t>& roles) {
            heard.push_back("roles " + std::to_string(roles.size()));
        };
        NetLogin::OnBriefInfoCallback = [this](int32_t id, const std::string& info) {
            heard.push_back("summary " + std::to_string(id) + " " + info);
            // 102 is the last of the default roles, so both summaries are in `heard` before role
            // 101 logs in. With a role list that lacks 102, no role login would be sent.
            if (id == 102) NetLogin::GetInstance().C2SAccountLogin(101);
        };
        NetLogin::OnLoginSucceedCallback = [this](int32_t v) { heard.push_back("in " + std::to_string(v)); };
        NetLogin::OnLoginFailCallback = [this](int32_t v) { heard.push_back("error " + std::to_string(v)); };
        NetLogin::OnQuickLoginSucceedCallback = [this](int32_t v) {
            heard.push_back("quick " + std::to_string(v));
        };
        NetLogin::OnQuickLoginFailCallback = [this] { heard.push_back("quick refused"); };
        NetLogin::OnWithoutQuickLoginCallback = [this] { heard.push_back("quick not needed"); };
    }
    // Matches a whole entry anywhere in the list, so one left from an earlier connection would
    // satisfy it at once; Reconnect clears the list for that reason.
    bool Heard(const std::string& what) {
        return StepUntil([&] { return std::find(heard.begin(), heard.end(), what) != heard.end(); });
    }
    void LogIn() {
        NetLogin::GetInstance().Connect("127.0.0.1", port, "", 0);
        ASSERT_TRUE(Heard("in 101"));
        // The success callback does not show that the quick key has been stored, and Reconnect
        // depends on it, so it is awaited separately.
        ASSERT_TRUE(StepUntil([] { return NetLogin::QuickKey == kQuickKey; }));
    }
    // A forced drop, a new set-up, the hop and the quick login.
    void Reconnect() {
        server.CloseAll();
        ASSERT_TRUE(StepUntil([&] { return !Connection()->IsConnected(); }));
        manager->Init();
        // Init registers the default public interface again, so the test's own, which carries the
        // token, has to be put back after every Init and before connecting.
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        heard.clear();
        // Only the connected handler is replaced: the new connection sends the quick login in
        // place of the account login, and the other callbacks stay as PlayTheScripts set them.
        NetLogin::OnConnectedGameServerHandler = [this] {
            heard.push_back("connected");
            NetLogin::GetInstance().C2SLoginQuick(101);
        };
        NetLogin::GetInstance().Connect("127.0.0.1", port, "", 0);
    }
    void ExpectNoSecretLogged() {
        ExpectNoLineHolds({kPassword, kToken, std::to_string(kQuickKey),
                           engine::text::HexLower(NetLogin::CompressMD5Pwd(engine::AsBytes(kPassword)))});
    }

    std::unique_ptr<LoginScenario> scenario;
    std::vector<std::string> heard;
};

TEST_F(LoginRoad, ALoginRunsFromHelloToRoleLoginAndTheServerSeesEveryField) {
    LoginScenario& s = Scenario({.scriptVersion = "1.0.0", .patchVersion = "0.0.17", .appVersion = "1.2.0"});
    PlayTheScripts();
    LogIn();
    EXPECT_EQ(heard, (std::vector<std::string>{"connected", "roles 2", "summary 101 {\"lv\":7}",
                                               "summary 102 {\"lv\":2}", "in 101"}));
    ASSERT_EQ(s.HelloAnswers().size(), 1u);
    EXPECT_TRUE(s.HelloAnswers()[0].accepted);
    ASSERT_EQ(s.Accounts().size(), 1u);
    const LoginScenario::AccountLogin a = s.Accounts()[0];
    EXPECT_EQ(a.account, "alice");
    EXPECT_TRUE(a.passwordMatched);
    EXPECT_EQ(a.ver, 1);
    EXPECT_EQ(a.scriptVersion + " " + a.patchVersion + " " + a.appVersion, "1.0.0 0.0.17 1.2.0");
    EXPECT_EQ(a.address, "192.168.1.7");
    EXPECT_EQ(a.platform, 2);
    EXPECT_EQ(a.identifier, "A1B2C3D4E5F6");
    EXPECT_EQ(a.result, "{}");
    // No callback here asks for a summary; the client requests one per listed role, in list order.
    EXPECT_EQ(s.SummaryRequests(), (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(s.RoleLogins(), (std::vector<int32_t>{101}));
    EXPECT_TRUE(s.ErrorsSent().empty());

    NetLogin::GetInstance().C2SAccountAdd("小明");
    ASSERT_TRUE(StepUntil([&] { return s.CreatedRoles().size() == 1; }));
    EXPECT_EQ(s.CreatedRoles()[0], "小明");
    // The role list arrives again after the creation: the two default roles plus the new one make
    // 3.
    ASSERT_TRUE(Heard("roles 3"));
    ExpectNoSecretLogged();
}

TEST_F(LoginRoad, AQuickReconnectPresentsTheKeyOnTheNextConnectionAndGetsEachAnswer) {
    struct Case {
        LoginScenario::Quick quick;
        const char* heard;
        // An accepted quick login uses the key up and leaves 0; the other two answers keep it.
        int32_t keyAfter;
    };
    const Case kCases[] = {
        {LoginScenario::Quick::Accept, "quick 3", 0},
        {LoginScenario::Quick::Refuse, "quick refused", kQuickKey},
        {LoginScenario::Quick::NotNeeded, "quick not needed", kQuickKey},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.heard);
        LoginScenario& s = Scenario({.quick = c.quick});
        PlayTheScripts();
        // The key is static and outlives a round. After the refused round it still equals
        // kQuickKey, so without this reset LogIn's wait would pass before the new key had arrived.
        NetLogin::QuickKey = 0;
        LogIn();
        Reconnect();
        ASSERT_TRUE(Heard(c.heard));
        EXPECT_EQ(NetLogin::QuickKey, c.keyAfter);
        const std::vector<LoginScenario::QuickMessage> quick = s.QuickMessages();
        ASSERT_EQ(quick.size(), 1u);
        EXPECT_EQ(quick[0].type, 2);
        EXPECT_EQ(quick[0].key, kQuickKey);
        EXPECT_EQ(quick[0].playerId, 101);
        // One hello for the login and one for the reconnect, so index 1 below is the reconnect's.
        EXPECT_EQ(s.HelloAnswers().size(), 2u);
        EXPECT_TRUE(s.HelloAnswers()[1].accepted);
        server.CloseAll();
        ASSERT_TRUE(StepUntil([&] { return !Connection()->IsConnected(); }));
        manager->Init();
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    }
    ExpectNoSecretLogged();
}

TEST_F(LoginRoad, TheServerRefusesAStrangerAWrongPasswordAndAPlainOne) {
    struct Case {
        const char* name;
        std::function<void(nettest::LoginPub&)> arrange;
        std::string password;
        int32_t ver;
        int32_t error;
        bool closed;
    };
    const Case kCases[] = {
        {"an unknown token", [](nettest::LoginPub& p) { p.token = "not-issued"; }, kPassword, 1, 24, true},
        {"a wrong password", [](nettest::LoginPub&) {}, "guess", 1, 1, false},
        {"a plain password", [](nettest::LoginPub&) {}, kPassword, 2, 5, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LoginScenario& s = Scenario();
        // Must follow Scenario, which sets the valid token; the next round's call restores it.
        c.arrange(pub);
        PlayTheScripts(c.password, c.ver);
        heard.clear();
        NetLogin::GetInstance().Connect("127.0.0.1", port, "", 0);
        ASSERT_TRUE(Heard("error " + std::to_string(c.error)));
        EXPECT_EQ(s.ErrorsSent(), std::vector<int32_t>{c.error});
        if (c.closed) {
            EXPECT_TRUE(StepUntil([&] { return !Connection()->IsConnected(); }));
        }
        EXPECT_TRUE(s.RoleLogins().empty());
        // The two password cases leave the connection open, and this set-up drops it before the
        // next round.
        manager->Init();
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    }
}

TEST_F(LoginRoad, AWrongHelloAnswerIsAnExpiredConnection) {
    LoginScenario& s = Scenario({.seed = 5});
    NetLogin::GS2C_PUBLOGIN_HELLO = 99;  // the client leaves the hello alone...
    ConnectDirect();
    NetLogin::GetInstance().C2SAnswerHello(6);  // ...and answers a seed the server did not send
    ASSERT_TRUE(StepUntil([&] { return !s.HelloAnswers().empty(); }));
    EXPECT_FALSE(s.HelloAnswers()[0].accepted);
    // The recorded seed is the server's own 5, not the 6 the client answered for.
    EXPECT_EQ(s.HelloAnswers()[0].seed, 5);
    EXPECT_EQ(s.ErrorsSent(), std::vector<int32_t>{24});
    EXPECT_TRUE(StepUntil([&] { return !Connection()->IsConnected(); }));
}

}  // namespace
