// The signed web API client: the signature and the address of each operation (the fixtures), the parameter
// errors raised before sending, the retry schedule over main and backup addresses against the test account
// service, failures without reconnects, the guest identifier reply, and what the log shows.
#include "accounts/plinth/IF2017RevisionAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/ApplyNewUniqueIdentifierResult.h"
#include "accounts/plinth/AsyncRequestString.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/Sign.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/WebServerFactory.h"
#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/text/Json.h"
#include "framework/Secrets.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/TestDomain.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

using KVPublic::DataCenter::Domain::DomainManager;
using namespace KVPublic::OlSdk::Plinth;
using engine::Json;
using S = testkit::AccountService;
using Urls = std::vector<std::string>;

// Runs the signed web client against a test account service. A test points the current domain at
// the service's addresses, calls an operation, steps frames until the callback has run, and then
// compares what the service recorded with what the client delivered and logged. Domain, project
// gate, salt and code time-out are process-wide settings, so the fixture sets and restores them
// around each test. The fixed signatures in the tables hold for this salt together with gate
// "G01"; changing either means computing them anew.
constexpr const char* kSalt = "SALT12345678";

// What a callback received.
struct Received {
    // Counted apart from the result, so that a callback given a null result still differs from one
    // that has not run.
    int calls = 0;
    std::shared_ptr<IOLResult> result;
    // The callback keeps a pointer to this object, so a Received must stay alive and in place
    // until its reply has come. The tests wait for the reply before it leaves scope.
    IOrlanAPI::Callback Handler() {
        return [this](const std::shared_ptr<IOLResult>& r) {
            ++calls;
            result = r;
        };
    }
};

class WebApiTest : public nettest::NetTest {
protected:
    // Settings come from the shipped file, with the salt set to the test's own value. The domain
    // starts empty, so an operation called before Use() raises an error instead of reaching an
    // address left by another test.
    void SetUp() override {
        NetTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        VAvivozozo::Secrets::Set(Utilities::kSignatureSaltSetting, kSalt);
        IF2017RevisionAPI::projectGate = "G01";
        DomainManager::currentDomain.reset();
        api.Init([this] { ++requestHooks; }, [this] { ++responseHooks; });
    }
    // Tests change the HTTP rule and the code time-out and may stop early at a fatal assertion, so
    // the values are put back here and not at the end of the test that changed them.
    void TearDown() override {
        DomainManager::currentDomain.reset();
        DomainManager::PlainHttpAllowed(true);
        IF2017RevisionAPI::projectGate.clear();
        IF2017RevisionAPI::verifyCodeTimeOut = 10;
        NetTest::TearDown();
    }
    // Either list may be empty. Without main addresses a request ends with the empty result;
    // without backups just the attempts on the main address are made.
    void Use(Urls urls, Urls backups) {
        DomainManager::SetDomain(
            std::make_shared<accountstest::TestDomain>(std::move(urls), std::move(backups)));
    }
    // Both addresses lead to the same service object, which notes for each call the side it came
    // in on.
    void UseService() { Use({service.MainUrl()}, {service.BackupUrl()}); }
    // The seconds are an upper limit: stepping ends as soon as the callback has run, and false
    // means that the time ran out.
    bool Wait(const Received& r, double seconds = 20) {
        return StepUntil([&] { return r.calls > 0; }, seconds);
    }
    // The code of a delivered reply, or none.
    static std::optional<int64_t> Code(const Received& r) {
        if (!r.result || !r.result->ResultDictionary()) return std::nullopt;
        const Json& map = *r.result->ResultDictionary();
        auto it = map.find("code");
        if (it == map.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int64_t>();
    }
    // A running request is a component on the shared carrier, so counting these components shows
    // whether requests are still going or were left behind.
    static size_t Pending() {
        return ComponentFactory::Carrier()->GetComponents<AsyncRequestString>().size();
    }

    // Declared before api, so it is destroyed after it and is still there while the client goes
    // away.
    S service;
    IF2017RevisionAPI api;
    int requestHooks = 0, responseHooks = 0;
};

// A plain TEST without the fixture, so it clears the settings itself before and after.
TEST(WebApiSignature, SignsThePathAndTheSortedPairsWithTheSalt) {
    VAvivozozo::Secrets::Reset();
    VAvivozozo::Secrets::Set(Utilities::kSignatureSaltSetting, kSalt);
    struct Case {
        const char* path;
        TextMap scope;  // with "gate" already added, in the order sent
        const char* sign;
    };
    const std::vector<Case> cases = {
        {"/common/checksms",
         {{"smskey", "K1"}, {"smscode", "123456"}, {"gate", "G01"}},
         "9afafc2bc1d1a583fa7fb05f96fced3f"},
        {"/common/send_smscode",
         {{"phone", "13812345678"}, {"type", "1"}, {"useMore", "True"}, {"useAction", "0"}, {"gate", "G01"}},
         "4d3726308220c6393c681e3e6856d0d0"},
        {"/common/send_smscode",
         {{"phone", "13812345678"},
          {"type", "1"},
          {"useMore", "False"},
          {"useAction", "-1"},
          {"gate", "G01"}},
         "2409c847e9e0413cf17e6ce1e6dd8094"},
        {"/common/send_smscode",
         {{"phone", "13812345678"}, {"type", "3"}, {"gate", "G01"}},
         "5bc5862a7b596565f0033a8882e9534e"},
        {"/mpf/ios_getidentifier", {{"gate", "G01"}}, "5bbd50d7d276baa5b70dda9decc77e4c"},
        {"/urs/reg_acct",
         {{"acct", "13812345678"},
          {"pass", "e9a5b934db6905019371cfe0d9a9ede8"},
          {"phone", "13812345678"},
          {"vcode", "654321"},
          {"gate", "G01"}},
         "46580ef7b749ab900dfce10cbcaadec8"},
        {"/urs/isexist_acct",
         {{"acct", "Tom Lee+1/2@Mail.cn"}, {"checkactive", "1"}, {"gate", "G01"}},
         "1f53688cf476cd0f7de1b427de1475ab"},
        // A path without its "/" is signed as it is sent.
        {"common/checksms",
         {{"smskey", "K1"}, {"smscode", "123456"}, {"gate", "G01"}},
         "9afafc2bc1d1a583fa7fb05f96fced3f"},
    };
    for (const Case& c : cases) {
        // Signing appends to the map it is given. The copy keeps the table's entry as it was, for
        // the size comparison here and for the reuse of cases[0] below.
        TextMap scope = c.scope;
        Utilities::UrlSignature(c.path, scope);
        // Signing adds exactly two pairs and leaves the order sent alone: a map of three becomes
        // five, with "signmode" next to last and "sign" last. The sorting serves the signature
        // only.
        ASSERT_EQ(scope.size(), c.scope.size() + 2) << c.path;
        EXPECT_EQ(scope[scope.size() - 2],
                  (std::pair<std::string, std::optional<std::string>>("signmode", "1")));
        EXPECT_EQ(scope.back().first, "sign");
        EXPECT_EQ(scope.back().second, c.sign) << c.path;
    }
    // A map that already holds a key the signature adds is refused, under both names of the signature.
    for (const char* key : {"signmode", "sign"}) {
        TextMap scope = {{"acct", "a"}, {key, "x"}};
        EXPECT_THROW(Utilities::UrlSignature("/urs/isexist_acct", scope), engine::ArgumentError) << key;
        EXPECT_THROW(KVPublic::Cryptography::Web::Sign::UrlSignature("/urs/isexist_acct", scope),
                     engine::ArgumentError)
            << key;
        // The refusal comes before anything is appended, so a caller that catches the error still
        // holds its own two pairs and not a half-signed map.
        EXPECT_EQ(scope.size(), 2u);
    }
    // The payment channels' name for it signs alike.
    TextMap scope = cases[0].scope;
    KVPublic::Cryptography::Web::Sign::UrlSignature(cases[0].path, scope);
    EXPECT_EQ(scope.back().second, cases[0].sign);
    VAvivozozo::Secrets::Reset();
}

// Each operation runs against the live service, which computes the signature for itself. That
// checks client and service against each other as well as against fixed text.
TEST_F(WebApiTest, EachOperationSendsItsParametersInOrderSigned) {
    UseService();
    struct Case {
        const char* name;
        std::function<void(IOrlanAPI&, IOrlanAPI::Callback)> call;
        const char* path;
        const char* query;  // the exact query; nullptr: only the names below, in order
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"CheckSms",
         [](IOrlanAPI& a, auto cb) {
             // The unknown key "x" does not appear in the expected query: an operation picks out
             // the names it knows and drops the rest.
             a.CheckSms(Json{{"smskey", "K1"}, {"smscode", "123456"}, {"x", "y"}}, cb);
         },
         "/common/checksms",
         "smskey=K1&smscode=123456&gate=G01&signmode=1&sign=9afafc2bc1d1a583fa7fb05f96fced3f&"},
        {"RequestVerifyCode",
         [](IOrlanAPI& a, auto cb) {
             // The query follows the client's order, whatever order the caller used. Values become
             // text before signing: false turns into "False" and -1 into "-1".
             a.RequestVerifyCode(
                 Json{{"useAction", -1}, {"useMore", false}, {"type", 1}, {"phone", "13812345678"}}, cb);
         },
         "/common/send_smscode",
         "phone=13812345678&type=1&useMore=False&useAction=-1&gate=G01&signmode=1&"
         "sign=2409c847e9e0413cf17e6ce1e6dd8094&"},
        {"CheckAccountState",
         [](IOrlanAPI& a, auto cb) {
             // The signature covers the plain text, and the encoding comes after it: this is the
             // same signature as for the unencoded map in the signature test. In the query the
             // space becomes %20, "+" %2B, "/" %2F and "@" %40.
             a.CheckAccountState(Json{{"acct", "Tom Lee+1/2@Mail.cn"}, {"checkactive", 1}}, cb);
         },
         "/urs/isexist_acct",
         "acct=Tom%20Lee%2B1%2F2%40Mail.cn&checkactive=1&gate=G01&signmode=1&"
         "sign=1f53688cf476cd0f7de1b427de1475ab&"},
        {"RequestImgCode",
         [](IOrlanAPI& a, auto cb) { a.RequestImgCode(cb); },
         "/urs/get_imgcode",
         nullptr,
         {"gate", "signmode", "sign"}},
        {"ResendActivateMail",
         [](IOrlanAPI& a, auto cb) {
             a.ResendActivateMail(Json{{"acct", "a@x.com"}}, cb);
         },
         "/urs/resend_active_mail",
         nullptr,
         {"acct", "gate", "signmode", "sign"}},
        {"RequestResettingMethod (no pair)",
         [](IOrlanAPI& a, auto cb) {
             // "vkey" and "vcode" go out as a pair or not at all. With the key alone, the request
             // is sent without it and no error is raised.
             a.RequestResettingMethod(Json{{"acct", "a@x.com"}, {"vkey", "V1"}}, cb);
         },
         "/urs/get_pass_method",
         nullptr,
         {"acct", "gate", "signmode", "sign"}},
        {"RequestResettingMethod",
         [](IOrlanAPI& a, auto cb) {
             // With both halves present they follow "acct", key before code, although the caller's
             // map names the code first.
             a.RequestResettingMethod(Json{{"vcode", "ab12"}, {"acct", "a@x.com"}, {"vkey", "V1"}}, cb);
         },
         "/urs/get_pass_method",
         nullptr,
         {"acct", "vkey", "vcode", "gate", "signmode", "sign"}},
        {"ResetOrlanPasswordWithMobile",
         [](IOrlanAPI& a, auto cb) {
             // "mac" is passed on when given and stands last of the caller's values, just before
             // the gate.
             a.ResetOrlanPasswordWithMobile(Json{{"mac", "m"},
                                                 {"smscode", "123456"},
                                                 {"pass", "e9a5b934db6905019371cfe0d9a9ede8"},
                                                 {"phone", "13812345678"},
                                                 {"acct", "13812345678"},
                                                 {"smskey", "K1"}},
                                            cb);
         },
         "/urs/modify_password_by_mobile",
         nullptr,
         {"acct", "phone", "pass", "smscode", "smskey", "mac", "gate", "signmode", "sign"}},
        {"MailAccountBindPhone",
         [](IOrlanAPI& a, auto cb) {
             a.MailAccountBindPhone(Json{{"phonecode", "86"},
                                         {"smscode", "123456"},
                                         {"smskey", "K1"},
                                         {"phone", "13812345678"},
                                         {"acct", "a@x.com"}},
                                    cb);
         },
         "/urs/set_bind_phone",
         nullptr,
         {"acct", "phone", "smskey", "smscode", "phonecode", "gate", "signmode", "sign"}},
        {"ResetOrlanPasswordWithMail",
         [](IOrlanAPI& a, auto cb) {
             a.ResetOrlanPasswordWithMail(Json{{"acct", "a@x.com"}}, cb);
         },
         "/urs/get_pwd_by_mail",
         nullptr,
         {"acct", "gate", "signmode", "sign"}},
    };
    for (const Case& c : cases) {
        // Calls are cleared for each case, so the count of one below belongs to this operation
        // alone and shows that its first attempt was answered.
        service.ClearCalls();
        Received r;
        c.call(api, r.Handler());
        ASSERT_TRUE(Wait(r)) << c.name;
        const auto calls = service.Calls(c.path);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        if (c.query) {
            EXPECT_EQ(calls[0].query, c.query) << c.name;
        }
        if (!c.names.empty()) {
            EXPECT_EQ(calls[0].Names(), c.names) << c.name;
        }
        // The service checked the signature: anything but its signature failure.
        EXPECT_NE(Code(r), -93) << c.name << ": " << r.result->RawResult();
        EXPECT_NE(Code(r), 10000) << c.name << ": " << r.result->RawResult();
        // A first attempt goes to the main address; the backup is for retries.
        EXPECT_EQ(calls[0].side, S::Side::Main);
    }
    // The hooks run once per operation, so with the ten cases above both counters reach ten.
    EXPECT_EQ(requestHooks, static_cast<int>(cases.size()));
    EXPECT_EQ(responseHooks, static_cast<int>(cases.size()));
}

TEST_F(WebApiTest, TheServiceRefusesABadSignatureGateOrMode) {
    // Changed after Init() and still effective: the gate is read when a request is made, not when
    // the client is set up.
    UseService();
    // The client's own map stays valid; a changed gate or a wrong salt is the service's to refuse.
    IF2017RevisionAPI::projectGate = "G02";
    Received wrongGate;
    api.CheckSms(Json{{"smskey", "K1"}, {"smscode", "123456"}}, wrongGate.Handler());
    ASSERT_TRUE(Wait(wrongGate));
    EXPECT_EQ(Code(wrongGate), 10001);
    // The gate is put back first, so the next refusal can come from the salt alone. The two faults
    // have different codes, 10001 for the gate and -93 for the signature.
    IF2017RevisionAPI::projectGate = "G01";
    VAvivozozo::Secrets::Set(Utilities::kSignatureSaltSetting, "OTHER1234567");
    Received wrongSalt;
    api.CheckSms(Json{{"smskey", "K1"}, {"smscode", "123456"}}, wrongSalt.Handler());
    ASSERT_TRUE(Wait(wrongSalt));
    EXPECT_EQ(Code(wrongSalt), -93);
}

TEST_F(WebApiTest, FailedAttemptsGoThreeTimesToMainThenToBackups) {
    // A second service plays the other backup. It is reached through its own main address, so its
    // calls are counted under Side::Main below.
    S backup2;
    // Ten failures are scripted on each service, more than the six attempts a request makes, so no
    // attempt can meet a normal answer.
    service.Script("", S::Status(500), 10);
    backup2.Script("", S::Status(500), 10);
    Use({service.MainUrl()}, {service.BackupUrl(), backup2.MainUrl()});
    Received r;
    api.ResendActivateMail(Json{{"acct", "a@x.com"}}, r.Handler());
    ASSERT_TRUE(Wait(r));
    // Giving up is reported through the callback as an empty text, not as an exception, so callers
    // have to handle an empty result.
    EXPECT_EQ(r.result->RawResult(), "");
    EXPECT_FALSE(r.result->ResultDictionary() && !r.result->ResultDictionary()->empty());
    // Three attempts on the main address and three on the backups make six: the first one and five
    // reconnects. That is why the log below counts up to 5 and has no sixth.
    EXPECT_EQ(service.Count("/urs/resend_active_mail", S::Side::Main), 3u);
    // Three backup attempts from a random one on, in turn: one backup twice, the other once.
    const size_t b1 = service.Count("/urs/resend_active_mail", S::Side::Backup);
    const size_t b2 = backup2.Count("/urs/resend_active_mail", S::Side::Main);
    EXPECT_EQ(b1 + b2, 3u);
    // Three turns over two backups give 1, 2, 1 or 2, 1, 2, depending on where they start, so the
    // smaller count is 1 either way. A fresh random pick for each attempt could leave one backup
    // unused.
    EXPECT_GE(std::min(b1, b2), 1u);
    // Every attempt was the same signed request.
    const auto calls = service.Calls("/urs/resend_active_mail");
    for (const auto& call : calls)
        EXPECT_EQ(call.query, calls[0].query);
    // The response hook marks the end of the whole request, not of an attempt: six attempts, one
    // call.
    EXPECT_EQ(responseHooks, 1);
    EXPECT_TRUE(log.Contains("网络异常, 尝试重连...原因：向服务器" + service.MainUrl() +
                             "/urs/resend_active_mail请求失败，原因：HTTP 500"));
    EXPECT_TRUE(log.Contains("重连次数：第5次"));
    EXPECT_FALSE(log.Contains("第6次"));
    EXPECT_TRUE(log.Contains("向http服务器请求失败, 已超过5次最大重连次数"));
    // The request's component may stay on the carrier for some frames after the callback, so its
    // removal is waited for.
    EXPECT_TRUE(StepUntil([] { return Pending() == 0; }));

    // Faults of every kind end an attempt; the sixth attempt, on the backup, answers.
    service.ClearScripts();
    service.ClearCalls();
    Use({service.MainUrl()}, {service.BackupUrl()});
    service.Script(S::Side::Main, "/urs/isexist_acct", S::Unanswered());
    // The shift makes a body of 2,097,152 spaces. It comes with a good status and still counts as
    // a failed attempt.
    service.Script(S::Side::Main, "/urs/isexist_acct", S::Json(std::string(2u << 20, ' ')));
    service.Script(S::Side::Main, "/urs/isexist_acct", S::Status(404));
    // With three faults on the main address, these two use up attempts four and five; the sixth
    // finds no script left and gets the real answer.
    service.Script(S::Side::Backup, "/urs/isexist_acct", S::Status(502), 2);
    service.AddAccount("a@x.com", {});
    Received ok;
    api.CheckAccountState(Json{{"acct", "a@x.com"}, {"checkactive", 1}}, ok.Handler());
    ASSERT_TRUE(Wait(ok));
    EXPECT_EQ(ok.result->RawResult(), R"({"code":0,"data":{"isactive":1}})");
    EXPECT_EQ(service.Count("/urs/isexist_acct", S::Side::Main), 3u);
    EXPECT_EQ(service.Count("/urs/isexist_acct", S::Side::Backup), 3u);
}

TEST_F(WebApiTest, RefusedAndEmptyAddressesEndWithTheEmptyResult) {
    // Both addresses refuse: six attempts at once, then the empty result.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort());
    // The same refusing address stands in both lists, so the full schedule of three and three runs
    // without any service behind it.
    Use({refused}, {refused});
    Received down;
    api.CheckSms(Json{{"smskey", "K1"}, {"smscode", "1"}}, down.Handler());
    ASSERT_TRUE(Wait(down));
    EXPECT_EQ(down.result->RawResult(), "");
    EXPECT_TRUE(log.Contains("第5次"));
    // No main address: the empty result at the next frame.
    Use({}, {service.BackupUrl()});
    Received none;
    api.RequestImgCode(none.Handler());
    // Even when the outcome is known at once, the callback does not run inside the call, so a
    // caller can finish its own set-up first.
    EXPECT_EQ(none.calls, 0);
    ASSERT_TRUE(Wait(none));
    EXPECT_EQ(none.result->RawResult(), "");
    // No backup address: three attempts on the main one.
    service.Script("/urs/get_imgcode", S::Status(500), 3);
    Use({service.MainUrl()}, {});
    Received noBackup;
    api.RequestImgCode(noBackup.Handler());
    ASSERT_TRUE(Wait(noBackup));
    EXPECT_EQ(noBackup.result->RawResult(), "");
    // The count runs from the start of the test, so it also shows that the request with no main
    // address did not go to the backup instead.
    EXPECT_EQ(service.Count("/urs/get_imgcode"), 3u);
    // Plain HTTP refused by the build setting: nothing sent.
    DomainManager::PlainHttpAllowed(false);
    UseService();
    Received plain;
    api.RequestImgCode(plain.Handler());
    ASSERT_TRUE(Wait(plain));
    EXPECT_EQ(plain.result->RawResult(), "");
    // Still the three calls from before: the refusal happens ahead of sending, and the caller sees
    // the same empty result as for a dead service.
    EXPECT_EQ(service.Count("/urs/get_imgcode"), 3u);
    EXPECT_TRUE(StepUntil([] { return Pending() == 0; }));
}

// A code request is not repeated after a failure, since the service may have acted on it although
// its answer was lost; a second attempt could send another message to the phone.
TEST_F(WebApiTest, ACodeRequestIsSentOnceAndDeliversOnlyTheServicesOwnError) {
    UseService();
    struct Case {
        testkit::Reply reply;
        std::string delivered;
    };
    const std::vector<Case> cases = {
        {S::Status(500), ""},  // an error page is no answer
        {[] {
             // A body with the service's own code is delivered even under status 503, while the
             // bare 500 above gives the empty text. What counts is the body, not the status alone.
             testkit::Reply r = S::Json(R"({"code":10232})");
             r.status = 503;
             return r;
         }(),
         R"({"code":10232})"},
        {S::Unanswered(), ""},
        {S::Json(R"({"code":10205})"), R"({"code":10205})"},  // a refusal with status 200 is an answer
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below means that this very request was not
        // retried.
        service.ClearCalls();
        service.Script("/common/send_smscode", c.reply);
        Received r;
        api.RequestVerifyCode(Json{{"phone", "13812345678"}, {"type", 1}}, r.Handler());
        ASSERT_TRUE(Wait(r));
        EXPECT_EQ(r.result->RawResult(), c.delivered);
        EXPECT_EQ(service.Count("/common/send_smscode"), 1u);
    }
    // A black-holed service ends at the code request's own time-out, still without a retry.
    IF2017RevisionAPI::verifyCodeTimeOut = 1;
    service.ClearCalls();
    service.Script("/common/send_smscode", S::BlackHole());
    Received r;
    api.RequestVerifyCode(Json{{"phone", "13812345678"}, {"type", 3}}, r.Handler());
    // Five seconds instead of the usual twenty: less than the standard time-out of 10 s, so the
    // wait succeeds only if the one second set above is in force.
    ASSERT_TRUE(Wait(r, 5));
    EXPECT_EQ(r.result->RawResult(), "");
    EXPECT_EQ(service.Count("/common/send_smscode"), 1u);
    EXPECT_TRUE(log.Contains("timed out after 1 s"));
}

TEST_F(WebApiTest, MissingOrWrongParametersRaiseBeforeAnythingIsSent) {
    UseService();
    using Call = std::function<void()>;
    // Does nothing, as no result is expected. The counters at the end of the test show whether
    // something was started after all.
    auto cb = [](const std::shared_ptr<IOLResult>&) {};
    struct Case {
        const char* name;
        Call call;
        const char* missing;  // the name a missing-argument error carries; nullptr: another error
    };
    // Passes only for a missing-argument error that carries exactly this name. Returning normally
    // is reported here, and an error of another type escapes and fails the test.
    auto expectMissing = [](const Call& call, const char* name) {
        try {
            call();
            ADD_FAILURE() << "no error for " << name;
        } catch (const engine::MissingArgumentError& e) {
            EXPECT_EQ(e.ParamName(), name);
        }
    };
    expectMissing([&] { api.RequestVerifyCode(Json(), cb); }, "scope");
    expectMissing([&] { api.RequestVerifyCode(Json{{"type", 1}}, cb); }, "phone");
    expectMissing([&] { api.ResendActivateMail(Json(), cb); }, "scope");
    expectMissing([&] { api.RequestResettingMethod(Json{{"vkey", "V1"}}, cb); }, "acct");
    // An empty map differs from the null one above: null is reported as "scope", while an empty
    // map gets as far as the first required name, "acct".
    expectMissing([&] { api.CheckAccountState(Json::object(), cb); }, "acct");
    // "acct" and "phone" are present, so the error names the next required parameter, "pass".
    expectMissing([&] { api.ResetOrlanPasswordWithMobile(Json{{"acct", "a"}, {"phone", "1"}}, cb); }, "pass");
    expectMissing(
        [&] {
            api.MailAccountBindPhone(Json{{"acct", "a"}, {"phone", "1"}, {"smscode", "1"}}, cb);
        },
        "smskey");
    // Handlers are tried in order, so the missing-argument one stands first: that error must be
    // reported as the wrong kind here, even where it is also an ArgumentError. The text is
    // searched for the name, not compared whole.
    auto expectInvalid = [](const Call& call, const char* what) {
        try {
            call();
            ADD_FAILURE() << "no error for " << what;
        } catch (const engine::MissingArgumentError& e) {
            ADD_FAILURE() << "a missing-argument error for " << what;
        } catch (const engine::ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    };
    // For these three operations a null map raises the general argument error, whereas
    // RequestVerifyCode and ResendActivateMail raise the missing-argument one. Callers that tell
    // the two apart depend on this difference.
    expectInvalid([&] { api.ResetOrlanPasswordWithMobile(Json(), cb); }, "scope");
    expectInvalid([&] { api.MailAccountBindPhone(Json(), cb); }, "scope");
    expectInvalid([&] { api.ResetOrlanPasswordWithMail(Json(), cb); }, "scope");
    // CheckSms reports an absent value in the same general way as one of the wrong type, unlike
    // the missing "phone" or "acct" above.
    expectInvalid([&] { api.CheckSms(Json{{"smskey", "K1"}}, cb); }, "smscode");
    expectInvalid([&] { api.CheckSms(Json{{"smskey", 5}, {"smscode", "1"}}, cb); }, "smskey");  // not a text
    expectInvalid([&] { api.ResendActivateMail(Json{{"acct", true}}, cb); }, "acct");
    expectInvalid(
        [&] {
            // "checkactive" must be a whole number: the 1 used in the other tests passes, while
            // 0.5 is refused instead of being rounded.
            api.CheckAccountState(Json{{"acct", "a"}, {"checkactive", 0.5}}, cb);
        },
        "checkactive");
    // A missing "type" raises a third kind of error, so a handler for argument errors alone may
    // not be enough around this operation.
    EXPECT_THROW(api.RequestVerifyCode(Json{{"phone", "13812345678"}}, cb), engine::NotFound);
    // The caller's map may not hold what the client adds.
    for (const char* key : {"gate", "signmode", "sign"})
        EXPECT_THROW(api.API("/urs/reg_acct", HttpMethod::GET, TextMap{{key, "x"}}, cb, 5, true),
                     engine::ArgumentError)
            << key;
    // No environment: the error reaches the caller, and the request hook has not run.
    DomainManager::currentDomain.reset();
    try {
        api.RequestImgCode(cb);
        ADD_FAILURE() << "no error";
    } catch (const engine::InvalidOperation& e) {
        // The text is compared whole, so rewording the message breaks this test.
        EXPECT_STREQ(e.what(), "Did you call SetDomain first?");
    }
    // No call above got as far as the hook, a component on the carrier or the service. Checks come
    // first, so a caller that shows a waiting sign from the request hook need not take it down
    // after such an error.
    EXPECT_EQ(requestHooks, 0);
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(service.Count(""), 0u);
}

TEST_F(WebApiTest, TheGuestIdentifierComesThroughTheGenericRequest) {
    UseService();
    // Fixes the identifier that the service will hand out, so the reply can be compared with a
    // known value.
    service.QueueIdentifiers({"abcd1234efgh"});
    Received r;
    // This is the factory's own client, not the fixture's api, and it accepts null hooks. The
    // factory gives the same object on each call, as the end of the test checks, so this set-up
    // holds for the request in the next line.
    WebServerFactory::WebServer().Init(nullptr, nullptr);
    WebServerFactory::WebServer().API("/mpf/ios_getidentifier", HttpMethod::GET, {}, r.Handler(), 5, true);
    ASSERT_TRUE(Wait(r));
    // The caller passed an empty map, so the whole query is the client's own addition. The
    // signature is the one listed for this path in the signature test.
    EXPECT_EQ(service.Calls("/mpf/ios_getidentifier")[0].query,
              "gate=G01&signmode=1&sign=5bbd50d7d276baa5b70dda9decc77e4c&");
    ApplyNewUniqueIdentifierResult uid(r.result->RawResult());
    EXPECT_EQ(uid.Uid(), "abcd1234efgh");
    // A fixed reply text must give the same identifier as the live one, which ties the reader to
    // the format and not merely to the test service.
    EXPECT_EQ(ApplyNewUniqueIdentifierResult("2a4fcab160e6784b81ae93ba05df00e4").Uid(), "abcd1234efgh");
    // The two bad replies fail differently: text after the comma that cannot be read is a format
    // error, and nothing after the comma is a missing argument.
    EXPECT_THROW(ApplyNewUniqueIdentifierResult("0,ABC"), engine::FormatError);
    EXPECT_THROW(ApplyNewUniqueIdentifierResult("0,"), engine::MissingArgumentError);
    EXPECT_EQ(&WebServerFactory::WebServer(), &WebServerFactory::WebServer());
}

TEST_F(WebApiTest, NoPasswordCodeKeyOrSaltReachesTheLog) {
    // Switched on before the first request, so that the parameters and replies of both requests
    // pass through the log that is searched below.
    engine::Device().debugBuild = true;  // with the debug log, which shows the parameters and replies
    UseService();
    Received r;
    api.ResetOrlanPasswordWithMobile(Json{{"acct", "abcdefg@x.com"},
                                          {"phone", "13812345678"},
                                          {"pass", "e9a5b934db6905019371cfe0d9a9ede8"},
                                          {"smscode", "654321"},
                                          {"smskey", "SMSKEY77"}},
                                     r.Handler());
    ASSERT_TRUE(Wait(r));
    Received sign;
    api.API(
        "/urs/reg_acct", HttpMethod::GET,
        TextMap{{"acct", "13812345678"}, {"pass", "e9a5b934db6905019371cfe0d9a9ede8"}, {"vcode", "998877"}},
        sign.Handler(), 5, true);
    // Both replies must be in before the search, or the lines written on their arrival would be
    // left out of it.
    ASSERT_TRUE(Wait(sign));
    for (const auto& line : log.Messages()) {
        // The salt is looked for in lower case as well, in case a changed form of it is logged.
        // The phone number was also sent as the account of the second request, so it has to be
        // masked under both names.
        for (const char* secret : {"e9a5b934db6905019371cfe0d9a9ede8", "654321", "SMSKEY77", "998877", kSalt,
                                   "salt12345678", "13812345678", "abcdefg@x.com"})
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
        EXPECT_EQ(line.find("pass="), std::string::npos) << line;  // no query in any line
    }
    // These checks also prove that the parameters were logged at all; with an empty log the search
    // above would find nothing and pass.
    EXPECT_TRUE(log.Contains(R"("pass":"******")"));
    EXPECT_TRUE(log.Contains(R"("phone":"******5678")"));
    // The name keeps its first letter and its last three, with one star for all between them:
    // "abcdefg" becomes "a*efg", so the mask does not show the length. A phone number keeps its
    // last four digits.
    EXPECT_TRUE(log.Contains(R"("acct":"a*efg@x.com")"));
    EXPECT_TRUE(log.Contains("response text: {\"code\":"));
    // The address itself may be logged, which helps to tell the main from the backup; the query,
    // with its parameters and signature, is left off.
    EXPECT_TRUE(log.Contains(service.MainUrl() + "/urs/modify_password_by_mobile"));
}

}  // namespace
