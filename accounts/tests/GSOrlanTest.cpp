// The shipped account implementation with the shipped transport: the loader installing it on the carrier,
// the game-server operations from the request map to the callback's result through the test game server in
// process, the implementation made before a transport, and the web operations reaching the web client.
#include "accounts/plinth/gameserver/GSOrlan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/olsdk/VardelServerFactory.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/gameserver/GSOrlanGameObject.h"
#include "accounts/plinth/gameserver/GSOrlanLoader.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "accounts/tests/GameServerFixture.h"
#include "engine/Errors.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/accounts/FakeGameNet.h"

namespace {

using namespace KVPublic::OlSdk::Plinth;
using namespace KVPublic::OlSdk::Plinth::GameServer;
using engine::Json;

// Drives the account implementation from request map to typed result. The loader puts it on a
// carrier object, an operation registers its callback and goes out through the transport, and
// net->Pump() has the in-process game server answer, so the callbacks have run by the time Pump()
// returns. With no transport set, the callbacks run inside the operation call itself. The last two
// tests skip the requests: one feeds answers straight into the carrier, the other pushes a message
// that the game server sends unasked.
class GSOrlanTest : public accountstest::GameServerTest {
protected:
    // The transport and the recheck handler are static and would outlive the test; the handler
    // even captures a local vector by reference. They are dropped before the base class takes away
    // the connection and the callback registry.
    void TearDown() override {
        GameServerFactory::SetGameServer(nullptr);
        KVPublic::OlSdk::OLDelegate::ResetForTest();
        GameServerTest::TearDown();
    }
    // A loader on the carrier, run at the next frame: the implementation it installed.
    std::shared_ptr<IOrlanImplementation> Load() {
        ComponentFactory::AddComponent<GSOrlanLoader>();
        player.Step(1.0 / 64);
        // ReturnNull keeps the lookup from creating a carrier, so a loader that installed nothing
        // shows as a null result instead of an empty new object.
        auto* carrier =
            ComponentFactory::GetComponent<GSOrlanGameObject>(ComponentFactory::IfNotExist::ReturnNull);
        return carrier ? carrier->Orlan : nullptr;
    }
    // Holds just what a caller supplies. "platform" and "server_api" are added on the way out,
    // which the check of the sent requests below relies on.
    static Json Credentials(const char* user, const char* password) {
        return Json{{"orlan_user", user}, {"orlan_password", password}};
    }
};

TEST_F(GSOrlanTest, GameServerOperationsReachTheirCallbacks) {
    // Set before Load(), so that the implementation finds a transport when the loader makes it.
    GameServerFactory::SetGameServer(KVPublic::OlSdk::VardelServerFactory().CreateGameServer());
    auto orlan = Load();
    ASSERT_TRUE(std::dynamic_pointer_cast<GSOrlan>(orlan));
    EXPECT_EQ(std::dynamic_pointer_cast<GSOrlan>(orlan)->GameServer(), GameServerFactory::GameServer());

    std::shared_ptr<IConversionResult> converted;
    orlan->ConvertOrlanToMobile(Credentials("a@b.cn", "123456"),
                                [&](const std::shared_ptr<IConversionResult>& r) { converted = r; });
    int early = 0;  // asked while the first waits: refused, never called back
    // Had this second request been sent, the list of operations at the end would read 1, 1, 1, 2,
    // 4.
    orlan->ConvertOrlanToMobile(Credentials("a@b.cn", "wrong1"),
                                [&](const std::shared_ptr<IConversionResult>&) { ++early; });
    net->Pump();
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Error(), "0");
    ASSERT_TRUE(converted->AccessAuthentication());
    EXPECT_EQ(converted->AccessAuthentication()->OrlanAccount(), "a@b.cn");
    EXPECT_EQ(early, 0);
    std::shared_ptr<IConversionResult> refused;
    orlan->ConvertOrlanToMobile(Credentials("a@b.cn", "wrong1"),
                                [&](const std::shared_ptr<IConversionResult>& r) { refused = r; });
    net->Pump();
    ASSERT_TRUE(refused);  // asked after the first answer: the kind is free again
    // The password differs from the "123456" that the fixture gave this account, so the server
    // refuses it; the error code arrives as text.
    EXPECT_EQ(refused->Error(), "1");

    std::shared_ptr<IGetMailInfoResult> mail;
    // Three operations of different kinds wait together here and one Pump() answers them all: the
    // limit of one waiting request holds per kind, not for the whole implementation.
    orlan->RequestMailInfo(Json{{"mail", "a@b.cn"}},
                           [&](const std::shared_ptr<IGetMailInfoResult>& r) { mail = r; });
    std::shared_ptr<IBindResult> bound;
    orlan->BindOrlanToCurMoible(Credentials("a@b.cn", "123456"),
                                [&](const std::shared_ptr<IBindResult>& r) { bound = r; });
    std::shared_ptr<IOLResult> rechecked;
    orlan->RecheckOrlanPassword(Credentials("a@b.cn", "123456"),
                                [&](const std::shared_ptr<IOLResult>& r) { rechecked = r; });
    net->Pump();
    ASSERT_TRUE(mail && bound && rechecked);
    EXPECT_EQ(mail->Phone(), "138****5678");
    EXPECT_EQ(bound->Error(), "0");
    EXPECT_EQ(rechecked->Error(), "0");
    // This covers the refused early request too: had it left its callback in the registry, one
    // entry would still be pending.
    EXPECT_EQ(CallbackManager::Pending(), 0u);

    // The requests as sent: "platform" 2 off iOS, the server_api of each operation, nothing but sub id 7.
    std::vector<int> apis;
    for (const auto& r : model.Requests()) {
        EXPECT_EQ(r.sub, 7);
        // The mail request has another type, so it passes the sub id check but adds nothing to the
        // list of operations.
        if (r.type == 14) {
            EXPECT_EQ(r.platform, 2);
            apis.push_back(r.serverApi);
        }
    }
    // In the order sent: the accepted conversion and the one with the wrong password (1, 1), the
    // bind (2) and the recheck (4).
    EXPECT_EQ(apis, (std::vector<int>{1, 1, 2, 4}));
}

TEST_F(GSOrlanTest, AnImplementationWithoutATransportFailsAsWithoutAConnection) {
    auto orlan = Load();
    ASSERT_TRUE(orlan);
    std::shared_ptr<IConversionResult> converted;
    orlan->ConvertOrlanToMobile(Credentials("a@b.cn", "123456"),
                                [&](const std::shared_ptr<IConversionResult>& r) { converted = r; });
    std::shared_ptr<IGetMailInfoResult> mail;
    orlan->RequestMailInfo(Json{{"mail", "a@b.cn"}},
                           [&](const std::shared_ptr<IGetMailInfoResult>& r) { mail = r; });
    // Nothing is pumped before this check, so both callbacks must have run during the calls.
    // Callers have to expect an answer before the operation returns.
    ASSERT_TRUE(converted && mail);
    EXPECT_EQ(converted->Error(), std::nullopt);  // the flows raise "g1001"
    EXPECT_FALSE(converted->AccessAuthentication());
    EXPECT_EQ(mail->Error(), std::nullopt);
    EXPECT_TRUE(net->SentPackets().empty());
}

TEST_F(GSOrlanTest, TheCarrierRoutesAnswersByServerApi) {
    auto orlan = Load();
    auto* carrier =
        ComponentFactory::GetComponent<GSOrlanGameObject>(ComponentFactory::IfNotExist::ReturnNull);
    ASSERT_TRUE(carrier);
    std::vector<std::string> got;
    // Writes the callback's name and the error into one shared list, so that a misrouted answer
    // shows. A result without an error would read "-".
    auto ol = [&](const char* name) {
        return [&got, name](const std::shared_ptr<IOLResult>& r) {
            got.push_back(std::string(name) + " " + r->Error().value_or("-"));
        };
    };
    // Registers a callback as a request would and returns the id that an answer must carry to find
    // it.
    auto idOf = [](OrlanDelegate<IOLResult> f) { return *CallbackManager::AddOrlanDelegate(std::move(f)); };
    const std::string verify = idOf(ol("verify"));
    const std::string reg = idOf(ol("register"));
    // "server_api" is accepted as text here and as a number in the next call; both forms must
    // reach the callback named by the id.
    carrier->OnGameServerResponse_10(R"({"server_api":"4","error":"0","callback_id":")" + verify + "\"}");
    carrier->OnGameServerResponse_10(R"({"server_api":5,"error":"62","callback_id":")" + reg + "\"}");
    carrier->OnGameServerResponse_10(R"({"server_api":9,"error":"0","callback_id":"1"})");  // ignored
    carrier->OnGameServerResponse_10("not json");                                           // ignored
    // An answer with no "server_api" at all raises an error, unlike an unknown number or
    // unreadable text, which are passed over.
    EXPECT_THROW(carrier->OnGameServerResponse_10(R"({"error":"0"})"), engine::ArgumentError);
    EXPECT_EQ(got, (std::vector<std::string>{"verify 0", "register 62"}));
}

TEST_F(GSOrlanTest, TheDefaultTransportAsksTheGameForARecheck) {
    std::vector<std::string> asked;
    // The handler is static, and no implementation is loaded in this test: the transport alone has
    // to bring the ask to it.
    KVPublic::OlSdk::OLDelegate::RecheckOrlanPasswordHandler = [&](const std::string& a) {
        asked.push_back(a);
    };
    auto transport = KVPublic::OlSdk::VardelServerFactory().CreateGameServer();
    // No request comes before this message; the server starts the exchange, and the account name
    // is the whole of what the game is told.
    net->Push(testkit::AccountGameServer::RecheckAsk("a@b.cn"));
    net->Pump();
    EXPECT_EQ(asked, (std::vector<std::string>{"a@b.cn"}));
}

}  // namespace
