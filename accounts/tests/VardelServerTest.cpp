// The game-server transport of the account operations against the test game server in process: the bytes of
// the requests (the fixtures), the answer JSON handed back, the local failures, the requests refused before
// anything is sent, the time-out and the connection's end, and the messages that are dropped or acted on.
#include "accounts/plinth/gameserver/VardelServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/tests/GameServerFixture.h"
#include "engine/Errors.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/accounts/FakeGameNet.h"

namespace {

using namespace KVPublic::OlSdk::Plinth;
using namespace KVPublic::OlSdk::Plinth::GameServer;
using Model = testkit::AccountGameServer;
using Strings = std::vector<std::string>;

// The answers the transport hands back, in order ("10 <json>" / "19 <json>").
struct Answers : IGameServerCallbackHandler {
    Strings seen;
    // Set by a test to make the type-10 handler throw; the type-19 handler ignores it.
    bool fail = false;
    void OnGameServerResponse_10(const std::string& json) override {
        seen.push_back("10 " + json);
        // The answer is recorded before the throw, so it stands in seen even when the handler
        // fails.
        if (fail) throw std::runtime_error("handler failed");
    }
    void OnGameServerResponse_19(const std::string& json) override { seen.push_back("19 " + json); }
};

// Upper case matters: the result is compared as text with fixtures written in capitals.
std::string Hex(const engine::Bytes& bytes) {
    return engine::text::HexUpper(bytes);
}

// Takes the text by value so that the spaces grouping a fixture can be removed from the copy
// before decoding.
engine::Bytes FromHex(std::string text) {
    std::erase(text, ' ');
    return engine::text::HexDecode(text).value();
}

// Gives the first n bytes. n must not exceed the size, since the end iterator is computed without
// a check.
engine::Bytes Cut(const engine::Bytes& bytes, size_t n) {
    return engine::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Builds the JSON by joining text without escaping, so the account and password must hold no
// quotes or backslashes. server_api goes in as text and platform as a number, the two forms the
// parser is expected to take.
std::string Request(std::string_view account, std::string_view password, std::string_view api,
                    int platform = 2) {
    return "{\"orlan_user\":\"" + std::string(account) + "\",\"orlan_password\":\"" + std::string(password) +
           "\",\"platform\":" + std::to_string(platform) + ",\"server_api\":\"" + std::string(api) + "\"}";
}

// Wires one transport to recorders: answers holds what is handed back, hooks the order of the open
// and close hooks, errors the codes raised. A test sends through server, calls Pump to let queued
// messages in, then compares the recorders.
class VardelServerTest : public accountstest::GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        // The handler list is static and the lambda holds this, so the token is kept for TearDown
        // to take the handler out before the fixture is gone.
        errorToken = OLImplGS::ErrorOccuredHandler().Add(
            [this](const ErrorEventArgs& e) { errors.push_back(e.errorCode); });
        // Both links read the members when they are called, so a test may set recheck after the
        // server has been built.
        server = std::make_unique<VardelServer>(VardelServer::Links{
            [this]() -> IGameServerCallbackHandler* { return &answers; }, [this] { return recheck; }});
        // The first hook runs when a request goes out and the second when its answer or failure is
        // handed back, so a finished request leaves an open and a close.
        server->Init([this] { hooks.push_back("open"); }, [this] { hooks.push_back("close"); });
    }
    void TearDown() override {
        // The server goes first because its links and hooks refer to members of this fixture and
        // its messages come through the net that the base class looks after.
        server.reset();
        OLImplGS::ErrorOccuredHandler().Remove(errorToken);
        GameServerTest::TearDown();
    }
    // Messages pushed or answered by the model wait in the net until this runs; nothing reaches
    // the server from them earlier.
    void Pump() { net->Pump(); }
    // A registered callback's id, as the account implementation sends it.
    int64_t Registered() {
        // The callback does nothing, because these tests look only at whether its id is still
        // pending. The registry gives the id as text, while the requests take a number.
        auto id = CallbackManager::AddOrlanDelegate<IResult>([](const std::shared_ptr<IResult>&) {});
        return std::stoll(*id);
    }
    // Returns a copy taken at the time of the call, so a later send shows up only in a new call.
    std::vector<testkit::FakeGameNet::Sent> Sent() const { return net->SentPackets(); }

    std::unique_ptr<VardelServer> server;
    Answers answers;
    Strings hooks;
    Strings errors;
    // Empty unless a test sets it, in which case the server calls it with the account to be
    // rechecked.
    std::function<void(const std::string&)> recheck;
    engine::Event<const ErrorEventArgs&>::Token errorToken = 0;
};

TEST_F(VardelServerTest, RequestsCarryTheFixtureBytes) {
    struct Case {
        std::string json;
        bool mail;
        const char* bytes;
    };
    // The first and last cases differ only in server_api and platform: the third byte goes from 01
    // to 04 and the final byte from 02 to 01, while the account and password bytes stay the same.
    const Case cases[] = {
        {Request("a@b.cn", "123456", "1"), false,
         "070E0106614062 2E636E101EA0CD9394AB95BAEB650E752FF088E302"},
        {Request("13800138000", "abc123", "1"), false,
         "070E010B3133383030313338303030109EA9814C82BC835D2F0658638729E23002"},
        {R"({"mail":"abcdefg@x.com"})", true, "07140D61626364656667407 82E636F6D"},
        // The platform byte as the JSON gives it; server_api as a number as well as its text.
        {R"({"orlan_user":"a@b.cn","orlan_password":"123456","platform":1,"server_api":4})", false,
         "070E0406614062 2E636E101EA0CD9394AB95BAEB650E752FF088E301"},
    };
    for (const Case& c : cases) {
        // Counting from the previous size shows that each call sends exactly one packet, and makes
        // back() below the packet of this case.
        const size_t before = Sent().size();
        if (c.mail)
            server->RequestMailInfo(c.json, 0);
        else
            server->ConvertOrlanToMobile(c.json, 0);
        ASSERT_EQ(Sent().size(), before + 1) << c.json;
        std::string want(c.bytes);
        std::erase(want, ' ');
        EXPECT_EQ(Sent().back().cmd, 209);
        EXPECT_EQ(Hex(Sent().back().bytes), want) << c.json;
        // Lets the answer in so that the kind is free again. Without it the second case, also
        // server_api 1, would be refused as a second waiting request.
        Pump();
    }
    for (const auto& r : model.Requests())
        EXPECT_TRUE(r.complete);
}

TEST_F(VardelServerTest, AccountLengthsCountUtf8Bytes) {
    const std::string nonAscii = "用户@例子.cn";  // 16 bytes, 7 characters
    server->RecheckOrlanPassword(Request(nonAscii, "x", "4"), 0);
    ASSERT_EQ(model.Requests().size(), 1u);
    // The length is that of the UTF-8 text: 6 bytes for the first two characters, 1 for the @, 6
    // for the next two and 3 for .cn give 16.
    EXPECT_EQ(model.Requests()[0].n, 16);
    EXPECT_EQ(model.Requests()[0].account, nonAscii);
    EXPECT_TRUE(model.Requests()[0].complete);
    Pump();

    // 255 bytes travel; 256 are refused before the hook, with nothing sent and the callback forgotten.
    const std::string longest(251, 'a');
    // 251 letters and the 4 characters of @b.c make 255, the longest account that is sent.
    server->ConvertOrlanToMobile(Request(longest + "@b.c", "x", "1"), 0);
    EXPECT_EQ(model.Requests().back().n, 255);
    // The first request has to be answered before the next of its kind, or the refusal below would
    // be for a waiting request and not for the length.
    Pump();
    hooks.clear();
    const int64_t id = Registered();
    // One character more, 251 + 5 = 256, crosses the limit.
    server->ConvertOrlanToMobile(Request(longest + "@b.cn", "x", "1"), id);
    // The mail address has the same limit as the account, and breaking it raises the same code.
    server->RequestMailInfo("{\"mail\":\"" + std::string(256, 'm') + "\"}", 0);
    EXPECT_EQ(errors, (Strings{"w2002", "w2002"}));
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(model.Requests().size(), 2u);
    // The id registered above is no longer pending, so a refused request leaves no callback behind
    // in the registry.
    EXPECT_EQ(CallbackManager::Pending(), 0u);
}

TEST_F(VardelServerTest, AnswersAreHandedBackAsJson) {
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    // The request hook has run by the time the call returns, while the answer waits for Pump.
    EXPECT_EQ(hooks, (Strings{"open"}));
    EXPECT_TRUE(answers.seen.empty());
    Pump();
    // A wrong password still gives an answer, with error 1 and without the account and mobile
    // fields.
    server->ConvertOrlanToMobile(Request("a@b.cn", "wrong1", "1"), 2);
    Pump();
    server->BindOrlanToCurMobile(Request("13800138000", "abc123", "2"), 3);
    Pump();
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", 4);
    Pump();
    // A null mail is sent as an empty one and is not an error; compare the missing mail key, which
    // is raised as bad JSON.
    server->RequestMailInfo(R"({"mail":null})", 5);
    Pump();
    // server_api comes back as a number but error and callback_id as text. Fields without a value
    // are left out of a type-10 answer, as the bind answer shows, while a type-19 answer keeps
    // them as empty text.
    EXPECT_EQ(
        answers.seen,
        (Strings{
            R"(10 {"server_api":1,"error":"0","mobile_user":"m1@mobile","mobile_password":"p1","orlan_user":"a@b.cn","callback_id":"1"})",
            R"(10 {"server_api":1,"error":"1","callback_id":"2"})",
            R"(10 {"server_api":2,"error":"0","orlan_user":"13800138000","callback_id":"3"})",
            R"(19 {"mail":"a@b.cn","phone":"138****5678","error":"0","callback_id":"4"})",
            R"(19 {"mail":"","phone":"","error":"0","callback_id":"5"})"}));
    // Five requests, each closed before the next is opened, give five pairs in turn.
    EXPECT_EQ(hooks,
              (Strings{"open", "close", "open", "close", "open", "close", "open", "close", "open", "close"}));
    EXPECT_EQ(server->Waiting(), 0u);
}

TEST_F(VardelServerTest, TheWorkedAnswerFixtureDecodes) {
    // The model stays silent so that the hand-written bytes pushed below are the only answer.
    model.SetAnswering(Model::Answering::Never);
    // A request for the same account has to be waiting, because an answer that fits no waiting
    // request is dropped.
    server->ConvertOrlanToMobile(Request("13800138000", "abc123", "1"), 1);
    net->Push(FromHex("07 0A01000009 6D31406D6F62696C650270310B3133383030313338303030"));
    Pump();
    EXPECT_EQ(
        answers.seen,
        (Strings{
            R"(10 {"server_api":1,"error":"0","mobile_user":"m1@mobile","mobile_password":"p1","orlan_user":"13800138000","callback_id":"1"})"}));
}

TEST_F(VardelServerTest, WithoutAConnectionRequestsFailAtOnce) {
    // The first round has a net that is not connected, the second has no net instance at all; both
    // must fail in the same way.
    for (bool noConnection : {false, true}) {
        answers.seen.clear();
        hooks.clear();
        if (noConnection)
            KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        else
            net->SetConnected(false);
        server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 7);
        server->RequestMailInfo(R"({"mail":"a@b.cn"})", 8);
        // There is no Pump here: the failure is handed back inside the call. A local failure is
        // told from a server's answer by its error, which is left out in type 10 and null in type
        // 19.
        EXPECT_EQ(answers.seen, (Strings{R"(10 {"server_api":1,"callback_id":"7"})",
                                         R"(19 {"mail":"","phone":"","error":null,"callback_id":"8"})"}));
        // The hooks still run in pairs, so whatever the request hook opened is closed again after
        // a local failure.
        EXPECT_EQ(hooks, (Strings{"open", "close", "open", "close"}));
        EXPECT_EQ(server->Waiting(), 0u);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VardelServerTest, ASecondRequestOfAKindWaitingIsRefused) {
    // Without answers both requests stay waiting, which is the state the refusals need.
    model.SetAnswering(Model::Answering::Never);
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), Registered());
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", Registered());
    hooks.clear();
    const int64_t second = Registered();
    // The account differs from the waiting one, so it is the kind that decides the refusal and not
    // the account.
    server->ConvertOrlanToMobile(Request("13800138000", "abc123", "1"), second);
    server->RequestMailInfo(R"({"mail":"b@b.cn"})", Registered());
    EXPECT_EQ(errors, (Strings{"o1001", "o1001"}));
    // A refused request runs neither hook, so the hooks of the waiting one stay in balance.
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(CallbackManager::Pending(), 2u);  // the two waiting, not the refused

    // Another kind goes ahead; once the first answer is in, the kind is free again.
    server->BindOrlanToCurMobile(Request("13800138000", "abc123", "2"), 0);
    EXPECT_EQ(Sent().size(), 3u);
    net->Push(Model::AccountAnswer(1, 0, "m1@mobile", "p1", "a@b.cn"));
    Pump();
    ASSERT_EQ(answers.seen.size(), 1u);
    // Id 1 is the first one registered in this test, so the answer went to the original request.
    EXPECT_NE(answers.seen[0].find(R"("callback_id":"1")"), std::string::npos);
    // The same request that was refused above is now sent, and the error count stays at two.
    server->ConvertOrlanToMobile(Request("13800138000", "abc123", "1"), 0);
    EXPECT_EQ(Sent().size(), 4u);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(VardelServerTest, BadRequestJsonIsRaisedBeforeTheHook) {
    // Text that is not JSON, each required field left out in turn, an account that is not text, a
    // server_api that is not a number, and one of 300, which does not fit in a byte.
    const char* bad[] = {
        "not json",
        R"({"orlan_password":"x","platform":2,"server_api":"1"})",
        R"({"orlan_user":"a@b.cn","orlan_password":"x","platform":2})",
        R"({"orlan_user":"a@b.cn","orlan_password":"x","server_api":"1"})",
        R"({"orlan_user":5,"orlan_password":"x","platform":2,"server_api":"1"})",
        R"({"orlan_user":"a@b.cn","orlan_password":"x","platform":2,"server_api":"one"})",
        R"({"orlan_user":"a@b.cn","orlan_password":"x","platform":2,"server_api":300})",
    };
    for (const char* json : bad) {
        const int64_t id = Registered();
        // The id is registered before the call although the call throws, so that the pending count
        // below can show it was forgotten.
        EXPECT_THROW(server->ConvertOrlanToMobile(json, id), engine::ArgumentError) << json;
    }
    EXPECT_THROW(server->RequestMailInfo(R"({"mail":7})", Registered()), engine::ArgumentError);
    // A missing key is an error even though a null value would be accepted.
    EXPECT_THROW(server->RequestMailInfo("{}", Registered()), engine::ArgumentError);
    EXPECT_TRUE(hooks.empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CallbackManager::Pending(), 0u);
    // A null text counts as empty.
    server->ConvertOrlanToMobile(R"({"orlan_user":null,"orlan_password":null,"platform":2,"server_api":"1"})",
                                 0);
    ASSERT_EQ(model.Requests().size(), 1u);
    // The null account travels as a length of 0.
    EXPECT_EQ(model.Requests()[0].n, 0);
}

TEST_F(VardelServerTest, ALostAnswerTimesOutOnUnscaledTime) {
    // Set before the requests are made, so that their timers run for 0.5.
    VAvivozozo::Secrets::Set(VardelServer::kTimeoutSetting, "0.5");
    model.SetAnswering(Model::Answering::Never);
    // With the scale at zero scaled time stands still, so a timer that counted it would never run
    // out.
    player.TimeScale(0);
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 3);
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", 4);
    // Half of the time-out has passed, so neither request may have failed yet.
    player.Step(0.25);
    EXPECT_TRUE(answers.seen.empty());
    ASSERT_TRUE(StepUntil([&] { return answers.seen.size() == 2; }));
    // A time-out hands back the same JSON as a request made without a connection.
    EXPECT_EQ(answers.seen, (Strings{R"(10 {"server_api":1,"callback_id":"3"})",
                                     R"(19 {"mail":"","phone":"","error":null,"callback_id":"4"})"}));
    EXPECT_EQ(hooks, (Strings{"open", "open", "close", "close"}));

    // An answer in time stops its timer: nothing more is handed on when it would have run out.
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 5);
    net->Push(Model::AccountAnswer(1, 0, "m1@mobile", "p1", "a@b.cn"));
    Pump();
    // Eight steps of 0.125 add up to 1.0, twice the time-out, so a timer still running would have
    // added a fourth answer.
    for (int i = 0; i < 8; ++i)
        player.Step(0.125);
    EXPECT_EQ(answers.seen.size(), 3u);
}

TEST_F(VardelServerTest, TheConnectionsEndFailsEveryWaitingRequest) {
    model.SetAnswering(Model::Answering::Never);
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    server->RecheckOrlanPassword(Request("a@b.cn", "123456", "4"), 2);
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", 3);
    server->BindOrlanToCurMobile(Request("a@b.cn", "123456", "2"), 4);  // same connection: hooked once
    // Four requests wait on one connection but share a single disconnect handler; one for each
    // request would report the failures more than once.
    EXPECT_EQ(net->DisconnectHandlers(), 1u);
    net->Drop();
    // Drop reports the failures at once, without Pump. They come by kind, server_api 1, 2, 4 and
    // then the mail request, and not in the order of sending: id 4 was sent last but comes second.
    EXPECT_EQ(answers.seen,
              (Strings{R"(10 {"server_api":1,"callback_id":"1"})", R"(10 {"server_api":2,"callback_id":"4"})",
                       R"(10 {"server_api":4,"callback_id":"2"})",
                       R"(19 {"mail":"","phone":"","error":null,"callback_id":"3"})"}));
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "close"), 4);
    EXPECT_EQ(server->Waiting(), 0u);
}

TEST_F(VardelServerTest, TheResponseHookRunsWhenTheHandlerFails) {
    answers.fail = true;
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    Pump();  // the protocol table logs the exception
    net->SetConnected(false);
    // Without a connection the handler runs inside the call, so its exception reaches the caller,
    // unlike the one thrown during Pump.
    EXPECT_THROW(server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 2), std::runtime_error);
    // Both closes are there, so the response hook runs on either path even though the handler
    // threw.
    EXPECT_EQ(hooks, (Strings{"open", "close", "open", "close"}));
}

TEST_F(VardelServerTest, ShortOrStrayMessagesAreDropped) {
    model.SetAnswering(Model::Answering::Never);
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", 2);
    const engine::Bytes full = Model::AccountAnswer(1, 0, "m1@mobile", "p1", "a@b.cn");
    const engine::Bytes bind = Model::BindInfo(1, "a@b.cn", "nick");
    const engine::Bytes mail = Model::MailAnswer("a@b.cn", "138****5678");
    // Each entry ends inside a different field, so every length check is tried for the answer,
    // bind, mail and recheck messages.
    const engine::Bytes shortOnes[] = {
        Cut(full, 3),                // no code
        Cut(full, 4),                // half a code
        Cut(full, full.size() - 1),  // the account cut
        Cut(bind, 2),                // no flag
        Cut(bind, bind.size() - 2),  // the nickname cut
        Cut(mail, mail.size() - 1),  // the phone cut
        Cut(Model::RecheckAsk("13800138000"), 4),
        {7},  // no type
    };
    for (const auto& m : shortOnes)
        net->Push(m);
    net->Push({7, 99, 1, 2, 3});                                        // unknown type
    net->Push(Model::AccountAnswer(6, 0, "", "", ""));                  // no such server_api
    net->Push(Model::AccountAnswer(1, 0, "m2@mobile", "p2", "x@y.z"));  // another account's
    Pump();
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);
    // Dropped messages do not use up the requests: both still wait for their proper answers.
    EXPECT_EQ(server->Waiting(), 2u);
    EXPECT_TRUE(log.Contains("a type-10 account message shorter than its fields is dropped"));
    EXPECT_TRUE(log.Contains("a type-14 account message shorter than its fields is dropped"));
    EXPECT_TRUE(log.Contains("a type-19 account message shorter than its fields is dropped"));
    EXPECT_TRUE(log.Contains("for another account than the waiting request's is dropped"));

    // The right answer, then the same again: handed on twice with the same id (the registry drops the
    // second).
    net->Push(Model::AccountAnswer(1, 65535, "", "", "A@B.CN"));
    net->Push(Model::AccountAnswer(1, 65535, "", "", "A@B.CN"));
    Pump();
    EXPECT_EQ(answers.seen,
              (Strings{R"(10 {"server_api":1,"error":"65535","orlan_user":"A@B.CN","callback_id":"1"})",
                       R"(10 {"server_api":1,"error":"65535","orlan_user":"A@B.CN","callback_id":"1"})"}));
}

TEST_F(VardelServerTest, ServerMessagesActOnTheAccount) {
    Strings rechecks;
    // Set after the server was built; the link reads the member when a message arrives.
    recheck = [&](const std::string& account) { rechecks.push_back(account); };
    net->Push(Model::RecheckAsk("13800138000", "ignored"));
    net->Push(Model::RecheckAsk("a@b.cn"));
    net->Push(Model::RecheckAsk("not an account"));
    net->Push(Model::RecheckAsk(""));
    net->Push(Model::BindInfo(0, "13800138000", "zero"));
    net->Push(Model::BindInfo(2, "13800138000", "two"));
    Pump();
    // Text that is not an account, and an empty one, never reach the recheck.
    EXPECT_EQ(rechecks, (Strings{"13800138000", "a@b.cn"}));
    // Flags 0 and 2 leave the current account unset; of the three flags sent here, 1 alone changes
    // it.
    EXPECT_EQ(AccessAuthentication::Current(), nullptr);
    net->Push(Model::BindInfo(1, "13800138000", "nick"));
    Pump();
    ASSERT_NE(AccessAuthentication::Current(), nullptr);
    EXPECT_EQ(AccessAuthentication::Current()->OrlanAccount(), "13800138000");
    EXPECT_TRUE(log.Contains("bindFlag:[1] bindAcct:[" + Utilities::EncodeOrlanAccount("13800138000") +
                             "] bindNickName:[nick]"));
    EXPECT_TRUE(log.Contains("bindFlag:[0] bindAcct:["));
    // The log names the account in encoded form only, so the plain number must not turn up
    // anywhere.
    EXPECT_FALSE(log.Contains("13800138000"));
    // Ill-formed UTF-8 reads as replacement characters.
    net->Push(Model::BindInfo(1, "\xFF@b.cn", "n"));
    Pump();
    // The single bad byte FF becomes the three bytes EF BF BD, which is U+FFFD in UTF-8, and the
    // rest of the account is kept.
    EXPECT_EQ(AccessAuthentication::Current()->OrlanAccount(), "\xEF\xBF\xBD@b.cn");
}

TEST_F(VardelServerTest, TheTransportMadeLastReceives) {
    Answers other;
    // Building this one takes the incoming messages over from server. It has no Init, so it works
    // without hooks, and its recheck link is empty.
    VardelServer second(VardelServer::Links{[&]() -> IGameServerCallbackHandler* { return &other; }, {}});
    // The first transport can still send, but the answer to its request goes to the second.
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    Pump();
    EXPECT_TRUE(answers.seen.empty());
    EXPECT_TRUE(other.seen.empty());  // the second had no request waiting of that kind
    second.ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 2);
    Pump();
    EXPECT_EQ(other.seen.size(), 1u);
}

TEST_F(VardelServerTest, NeitherPasswordNorRequestReachesTheLog) {
    // Two answers for one request put the path of a repeated answer under the same check.
    model.SetAnswering(Model::Answering::Twice);
    server->ConvertOrlanToMobile(Request("a@b.cn", "123456", "1"), 1);
    Pump();
    // The password as typed, the start of its bytes in the request fixtures, a key of the request
    // JSON, and the mobile password from the answer.
    for (const char* secret : {"123456", "1EA0CD93", "orlan_password", "p1"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

}  // namespace
