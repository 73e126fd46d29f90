// The web account requests: the parameters each operation builds and which entries it drops, what reaches
// the callback (nothing for a missing reply), the log lines, OnRegistered after every answered registration,
// and the signed query the service receives for the fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/IF2017RevisionAPI.h"
#include "accounts/plinth/WebServerFactory.h"
#include "accounts/tests/AccountFlowFixture.h"
#include "framework/Secrets.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/TestDomain.h"

namespace {

using namespace accountflowtest;
using UI::UseScene;
using Lines = std::vector<std::string>;
using Json = engine::Json;

// The MD5 of abc123 in lower-case hex. Passwords are hashed before they reach the implementation,
// so the plain text must not appear in a scope.
constexpr const char* kAbc123Md5 = "e99a18c428cb38d5f260853678922e03";

// An implementation whose signed requests and SMS codes go to the real web client.
class WebOrlan : public RecordingOrlan {
public:
    // Passes the request to the real client instead of recording it, so the calls list of the base
    // class stays out of use here. The scope and callback are moved on, as this method has no
    // further need of them.
    void API(std::string_view path, HttpMethod method, TextMap scope, OrlanDelegate<IOLResult> cb) override {
        WebServerFactory::WebServer().API(path, method, std::move(scope), std::move(cb), 5, true);
    }
    void RequestSMSCode(Json scope, OrlanDelegate<IOLResult> cb) override {
        // The scope is this method's own copy, so adding type does not change what the caller
        // built.
        scope["type"] = 1;
        WebServerFactory::WebServer().RequestVerifyCode(scope, std::move(cb));
    }
};

// Lets the account system find its implementation the usual way, through a carrier object, but
// with WebOrlan on it. Choose it before Init.
class WebLoader : public OL::CompiledOrlanLoader {
public:
    OrlanGameObject* OLGameObject() override {
        // The component is added on the first call and found again on later ones.
        auto* carrier =
            ComponentFactory::GetComponent<TestOrlanGameObject>(ComponentFactory::IfNotExist::AddNew);
        // Each call puts a new WebOrlan on the carrier in place of the one before.
        carrier->Orlan = std::make_shared<WebOrlan>();
        return carrier;
    }
};

class WebRequestsTest : public AccountFlowTest {
protected:
    // The base class prepares the flow first; the test then starts the account system itself.
    void SetUp() override {
        AccountFlowTest::SetUp();
        engine::Device().debugBuild = true;  // the log lines are debug lines
    }
};

TEST_F(WebRequestsTest, EachOperationSendsItsParametersWithoutTheEmptyOnes) {
    StartAccountSystem();
    // One row is one operation: start makes the call, and the other fields say what the recording
    // implementation must have been given.
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* op;  // the implementation's operation
        const char* scope;
        // Stays empty for operations with a method of their own; the sign-ups go through the
        // general API call and are told apart by path.
        const char* path = "";
    };
    // Scene Other gives useMore false and useAction -1, while any other scene gives true and its
    // own number, even 7, which is not in the list. Empty arguments are left out, as with the
    // empty key of CheckSms, but ResendActiveMail keeps its empty acct. The image code has no
    // parameters, so its scope is null and not an empty object.
    const std::vector<Case> cases = {
        {"sms other", [] { OLImplGS::RequestSMSCode("13812345678", UseScene::Other, nullptr); },
         "RequestSMSCode", R"({"phone":"13812345678","useMore":false,"useAction":-1})"},
        {"sms reset", [] { OLImplGS::RequestSMSCode("13812345678", UseScene::Reset_Pwd, nullptr); },
         "RequestSMSCode", R"({"phone":"13812345678","useMore":true,"useAction":1})"},
        {"sms outside the list",
         [] { OLImplGS::RequestSMSCode("13812345678", static_cast<UseScene>(7), nullptr); }, "RequestSMSCode",
         R"({"phone":"13812345678","useMore":true,"useAction":7})"},
        {"voice", [] { OLImplGS::RequestVoiceCode("13812345678", nullptr); }, "RequestVoiceCode",
         R"({"phone":"13812345678"})"},
        {"image", [] { OLImplGS::RequestImgCode(nullptr); }, "RequestImgCode", "null"},
        {"check sms", [] { OLImplGS::CheckSms("K1", "123456", nullptr); }, "CheckSms",
         R"({"smskey":"K1","smscode":"123456"})"},
        {"check sms without key", [] { OLImplGS::CheckSms("", "123456", nullptr); }, "CheckSms",
         R"({"smscode":"123456"})"},
        {"account state", [] { OLImplGS::CheckAccountState("a@b.cn", nullptr); }, "CheckAccountState",
         R"({"acct":"a@b.cn","checkactive":1})"},
        {"resend keeps empty", [] { OLImplGS::ResendActiveMail("", nullptr); }, "ResendActivateMail",
         R"({"acct":""})"},
        {"resetting without captcha", [] { OLImplGS::RequestResettingMethod("a@b.cn", "", "", nullptr); },
         "RequestResettingMethod", R"({"acct":"a@b.cn"})"},
        {"resetting", [] { OLImplGS::RequestResettingMethod("a@b.cn", "V1", "ab12", nullptr); },
         "RequestResettingMethod", R"({"acct":"a@b.cn","vkey":"V1","vcode":"ab12"})"},
        {"modify by mobile",
         [] {
             // The password abc123 arrives as its digest under pass. Here smscode comes before
             // smskey, the reverse of the bind-phone case, and the comparison below notices the
             // order.
             OLImplGS::RequestModifyPasswordByMobile("a@b.cn", "13812345678", "abc123", "654321", "K1",
                                                     nullptr);
         },
         "RequestModifyPasswordByMobile",
         R"({"acct":"a@b.cn","phone":"13812345678","pass":"e99a18c428cb38d5f260853678922e03","smscode":"654321","smskey":"K1"})"},
        {"reset by mail", [] { OLImplGS::ResetOrlanPasswordWithMail("a@b.cn", nullptr); },
         "ResetOrlanPasswordWithMail", R"({"acct":"a@b.cn"})"},
        {"bind phone",
         [] { OLImplGS::BindEmailAccountToMobile("a@b.cn", "13812345678", "K1", "654321", "", nullptr); },
         "MailAccountBindPhone",
         R"({"acct":"a@b.cn","phone":"13812345678","smskey":"K1","smscode":"654321"})"},
        {"sign up by mail",
         [] { OLImplGS::SignUp(false, "a@b.cn", "abc123", "", "", "13900000000", "1", nullptr); }, "API",
         R"({"acct":"a@b.cn","pass":"e99a18c428cb38d5f260853678922e03"})", "/urs/reg_acct"},
        {"sign up by mail with code",
         [] { OLImplGS::SignUp(false, "a@b.cn", "abc123", "m1", "k1", "13900000000", "1", nullptr); }, "API",
         R"({"acct":"a@b.cn","pass":"e99a18c428cb38d5f260853678922e03","vkey":"k1","vcode":"m1"})",
         "/urs/reg_acct"},
        {"sign up by phone",
         [] {
             // For a phone the image code m1, its key k1 and the separate number 13900000000 are
             // all ignored: phone repeats the account, and vcode carries the SMS code 654321. In
             // the mail sign-up vcode carries m1 instead, and the phone and SMS code are the ones
             // ignored.
             OLImplGS::SignUp(true, "13812345678", "abc123", "m1", "k1", "13900000000", "654321", nullptr);
         },
         "API",
         R"({"acct":"13812345678","pass":"e99a18c428cb38d5f260853678922e03","phone":"13812345678","vcode":"654321"})",
         "/urs/reg_acct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the entry at index 0 is the call just made.
        Impl().calls.clear();
        c.start();
        // Has to stop the test on failure, since the lines below read the first entry.
        ASSERT_EQ(Impl().calls.size(), 1u);
        EXPECT_EQ(Impl().calls[0].op, c.op);
        // Parsing and dumping the expected text removes differences of spacing, so the two strings
        // differ only in content or order.
        EXPECT_EQ(Impl().calls[0].scope.dump(), Json::parse(c.scope).dump());  // the order counts
        EXPECT_EQ(Impl().calls[0].path, c.path);
    }
}

TEST_F(WebRequestsTest, AMissingReplyRaisesAndAnyOtherGoesToTheCallerWithItsLogLine) {
    StartAccountSystem();
    using Start = std::function<void(OrlanDelegate<IOLResult>)>;
    // Each row pairs the start of the expected log line with a call that takes the callback. SMS
    // and voice codes share one line, and an empty text marks the operation that logs nothing.
    const std::vector<std::pair<const char*, Start>> cases = {
        {"SignUp Result Received: ",
         [](auto cb) { OLImplGS::SignUp(false, "a@b.cn", "abc123", "", "", "", "", cb); }},
        {"SMSCode Result Received: ",
         [](auto cb) { OLImplGS::RequestSMSCode("13812345678", UseScene::Other, cb); }},
        {"SMSCode Result Received: ", [](auto cb) { OLImplGS::RequestVoiceCode("13812345678", cb); }},
        {"ImgCode Result Received: ", [](auto cb) { OLImplGS::RequestImgCode(cb); }},
        {"CheckAcctIfExists Result Received: ", [](auto cb) { OLImplGS::CheckAccountState("a@b.cn", cb); }},
        {"ResendActiveMail Result Received: ", [](auto cb) { OLImplGS::ResendActiveMail("a@b.cn", cb); }},
        {"ResettingMethod Result Received: ",
         [](auto cb) { OLImplGS::RequestResettingMethod("a@b.cn", "", "", cb); }},
        {"RequestModifyPasswordByMobile Result Received: ",
         [](auto cb) { OLImplGS::RequestModifyPasswordByMobile("a@b.cn", "138", "abc123", "1", "K", cb); }},
        {"ResetOrlanPasswordWithMail Result Received: ",
         [](auto cb) { OLImplGS::ResetOrlanPasswordWithMail("a@b.cn", cb); }},
        {"BindMobile Result Received: ",
         [](auto cb) { OLImplGS::BindEmailAccountToMobile("a@b.cn", "138", "K", "1", "86", cb); }},
        {"", [](auto cb) { OLImplGS::CheckSms("K1", "123456", cb); }},  // logs nothing
    };
    for (const auto& [line, start] : cases) {
        SCOPED_TRACE(line);
        // The empty text stands for a missing reply, the other for a reply with a code.
        for (const char* reply : {"", R"({"code":10000})"}) {
            int called = 0;
            // Errors, log and calls are cleared for each reply, or traces of the previous round
            // would satisfy the checks.
            errors.clear();
            log.Clear();
            Impl().calls.clear();
            start([&](const std::shared_ptr<IOLResult>& r) {
                ++called;
                EXPECT_EQ(r->RawResult(), reply);
            });
            // Answering runs the whole reply path before it returns, so the results can be checked
            // straight away.
            Impl().calls.at(0).Answer(reply);
            const bool empty = std::string(reply).empty();
            EXPECT_EQ(called, empty ? 0 : 1);
            // A missing reply raises n1001 in place of the callback; a reply that is there raises
            // nothing, whatever its code.
            EXPECT_EQ(errors, empty ? Lines{"n1001"} : Lines{});
            bool logged = false;
            // The test for an empty line comes first because starts_with is true for an empty
            // prefix, which would make any message count as logged for CheckSms.
            for (const auto& m : log.Messages())
                logged = logged || (*line && m.starts_with(line));
            // Nothing here depends on the reply: the line is logged for a missing one as well,
            // even though the callback is not called.
            EXPECT_EQ(logged, *line != '\0');
        }
    }
}

TEST_F(WebRequestsTest, ARegistrationAnsweredCallsOnRegisteredAfterTheCallbackWhateverTheCode) {
    StartAccountSystem();
    Lines order;
    OLDelegate::OnRegistered = [&] { order.push_back("registered"); };
    // A failure code, a success code and a missing reply, in that order.
    for (const char* reply : {R"({"code":10003})", R"({"code":0})", ""}) {
        OLImplGS::SignUp(false, "a@b.cn", "abc123", "", "", "", "",
                         [&](auto&) { order.push_back("callback"); });
        // The calls are not cleared between rounds, so the newest is at the back.
        Impl().calls.back().Answer(reply);
    }
    OLImplGS::SignUp(false, "a@b.cn", "abc123", "", "", "", "", nullptr);  // without a callback too
    Impl().calls.back().Answer(R"({"code":0})");
    // The two replies with a code give a pair each, the missing reply gives nothing, and the
    // sign-up without a callback gives the last entry alone.
    EXPECT_EQ(order, (Lines{"callback", "registered", "callback", "registered", "registered"}));
}

TEST_F(WebRequestsTest, TheServiceReceivesTheSignedFixtures) {
    testkit::AccountService service;
    VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
    // The signature depends on the salt, so a fixed one lets the sign below be compared with a
    // constant.
    VAvivozozo::Secrets::Set(Utilities::kSignatureSaltSetting, "SALT12345678");
    // The loader, the salt and the domain are all in place before Init, so the requests go through
    // WebOrlan to the local service.
    OLImplGS::UseLoader<WebLoader>();
    OLAccountSystem::SetDomain(std::make_shared<accountstest::TestDomain>(
        std::vector<std::string>{service.MainUrl()}, std::vector<std::string>{service.BackupUrl()}));
    // The gate G01 given here comes back as the gate parameter of both requests.
    OLAccountSystem::Init("G01", nullptr, OLAccountSystem::MainlandReview());
    player.Step(1.0 / 60);

    int answered = 0;
    // Counts replies whatever their content; what was sent is checked from the service's side.
    auto count = [&](const std::shared_ptr<IOLResult>&) { ++answered; };
    OLImplGS::SignUp(true, "13812345678", "abc123", "", "", "13900000000", "654321", count);
    OLImplGS::RequestSMSCode("13812345678", UseScene::Other, count);
    // Both requests are under way together, so the wait is for the two replies in either order.
    ASSERT_TRUE(StepUntil([&] { return answered == 2; }, 20));

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const auto signUp = service.Calls("/urs/reg_acct");
    // Exactly one call also shows that the request was not sent a second time.
    ASSERT_EQ(signUp.size(), 1u);
    // The four entries of the scope keep their order, and gate, signmode and sign follow them. The
    // number 13900000000 passed to SignUp does not appear.
    EXPECT_EQ(signUp[0].pairs, (Pairs{{"acct", "13812345678"},
                                      {"pass", kAbc123Md5},
                                      {"phone", "13812345678"},
                                      {"vcode", "654321"},
                                      {"gate", "G01"},
                                      {"signmode", "1"},
                                      {"sign", "46580ef7b749ab900dfce10cbcaadec8"}}));
    const auto sms = service.Calls("/common/send_smscode");
    ASSERT_EQ(sms.size(), 1u);
    // type arrives second although WebOrlan adds it after the others, so the order here is the web
    // client's and not that of the scope.
    EXPECT_EQ(sms[0].Names(), (Lines{"phone", "type", "useMore", "useAction", "gate", "signmode", "sign"}));
    // A JSON false is sent as the word False with a capital, and the number -1 as its decimal
    // text; a change of spelling would also change the text that is sent.
    EXPECT_EQ(sms[0].Param("useMore"), "False");
    EXPECT_EQ(sms[0].Param("useAction"), "-1");
    EXPECT_EQ(sms[0].Param("type"), "1");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
