// The account facade: the order the scripts must keep (SetDomain before Init), the profiles, the one-frame
// loader with the implementation it installs and the frame SetGameServer comes in, the loading hooks counted
// over every request in flight, OL's forwarders, the dialogs through the account UI seam, and the facade as
// the scripts call it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/lua/AccountsLua.h"
#include "accounts/plinth/IF2017RevisionAPI.h"
#include "accounts/plinth/WebServerFactory.h"
#include "accounts/tests/AccountFlowFixture.h"
#include "engine/Errors.h"
#include "lua/Lua.h"
#include "testkit/FakeJava.h"

namespace {

using namespace accountflowtest;
using Lines = std::vector<std::string>;

// The fixture clears the facade and the current domain before each test, so Init runs here with no
// SetDomain before it. StartAccountSystem cannot be used for this case, because it calls SetDomain
// itself.
TEST_F(AccountFlowTest, InitBeforeSetDomainIsRefusedAndInitialisesNothing) {
    try {
        OLAccountSystem::Init(
            "G01", [](const std::string&, const std::string&) {}, OLAccountSystem::MainlandDefault());
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it. A
        // try block is used because the text of the exception matters as well as its type.
        FAIL() << "no exception";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Did you call OLAccountSystem.SetDomain() first?");
    }
    // These look at three separate effects of Init: the gate handed to OL, the login handler, and
    // the profile. MainlandDefault turns EnableOLAuth on, so a false value here shows that the
    // profile was not applied either.
    EXPECT_FALSE(OL::IsInitCalled());
    EXPECT_FALSE(OLDelegate::LoginWithMobileAccountHandler);
    EXPECT_FALSE(OLConfig::EnableOLAuth);
}

// The rows run one after another with no clearing between them, so each profile starts from the
// values the previous row left. A profile that only turned values on would fail at the second row,
// where MainlandReview has to turn off three that MainlandDefault set.
TEST_F(AccountFlowTest, ProfilesOverwriteTheFiveValuesTheyOwn) {
    struct Case {
        std::vector<std::shared_ptr<InitHelper>> applied;  // in order
        bool recheck, olAuth, permission, review, oversea;
    };
    // The last two rows apply two profiles, and the expected values are those of the second alone.
    // In the final row Taiwan sets oversea to true and MainlandDefault puts it back to false.
    const std::vector<Case> cases = {
        {{OLAccountSystem::MainlandDefault()}, true, true, true, false, false},
        {{OLAccountSystem::MainlandReview()}, false, false, false, true, false},
        {{OLAccountSystem::Taiwan()}, true, true, false, false, true},
        {{OLAccountSystem::MainlandDefault(), OLAccountSystem::MainlandReview()},
         false,
         false,
         false,
         true,
         false},
        {{OLAccountSystem::Taiwan(), OLAccountSystem::MainlandDefault()}, true, true, true, false, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        OLConfig::EnableOfflineLogin = OLConfig::EnableFindGuestAccount = true;  // not the profiles'
        for (const auto& profile : cases[i].applied)
            profile->Init();
        // The re-check column stands for the presence of a handler, not for a flag in OLConfig: a
        // profile without the re-check has to remove a handler that an earlier one installed.
        EXPECT_EQ(static_cast<bool>(OLDelegate::RecheckOrlanPasswordHandler), cases[i].recheck);
        EXPECT_EQ(OLConfig::EnableOLAuth, cases[i].olAuth);
        EXPECT_EQ(OLConfig::EnableOLServicePermission, cases[i].permission);
        EXPECT_EQ(OLConfig::IsReviewVersion, cases[i].review);
        EXPECT_EQ(OLConfig::IsOverseaVersion, cases[i].oversea);
        // Both flags were set to true before the profiles ran, so this fails as soon as a profile
        // writes either of them.
        EXPECT_TRUE(OLConfig::EnableOfflineLogin && OLConfig::EnableFindGuestAccount);
    }
    // Each read is a new profile; the re-check handler opens the re-check dialog with the account.
    EXPECT_NE(OLAccountSystem::Taiwan(), OLAccountSystem::Taiwan());
    OLAccountSystem::Taiwan()->Init();
    OLDelegate::RecheckOrlanPasswordHandler("a@b.cn");
    EXPECT_EQ(ui.lines, Lines{"OpenRecheck a@b.cn"});
}

// Init only stores its settings and leaves a loader waiting; the implementation appears when the
// player steps a frame. The test looks at the system before that frame, after it, and after a
// second Init.
TEST_F(AccountFlowTest, TheLoaderInstallsTheImplementationAtTheNextFrameAndInitialisesOnce) {
    const char* notLoaded = "Orlan object is not yet loaded.  Did you call OL.Init()?";
    OLAccountSystem::SetDomain(nullptr);
    OLAccountSystem::Init(
        "G01", [this](const std::string& u, const std::string&) { logins.push_back(u); },
        OLAccountSystem::MainlandReview());
    // The gate is in place at once, in OL and in the web client alike, without waiting for the
    // loader.
    EXPECT_EQ(OL::ProjectGate(), "G01");
    EXPECT_EQ(IF2017RevisionAPI::projectGate, "G01");
    try {
        OL::CheckSms(engine::Json::object(), nullptr);
        FAIL() << "no exception";
    } catch (const engine::InvalidOperation& e) {
        EXPECT_STREQ(e.what(), notLoaded);
    }
    // Asking for the binding needs the implementation too, so it throws the same exception type in
    // the frame of Init. After the load the same question simply answers false when no credentials
    // are set.
    EXPECT_THROW(OLAccountSystem::IsBindingOrlanAccount(), engine::InvalidOperation);

    // This frame lets the waiting loader run. It builds one implementation, which is initialised
    // by the end of the frame, and the loader is gone from the carrier.
    player.Step(1.0 / 60);
    EXPECT_EQ(TestLoader::built, 1);
    EXPECT_TRUE(OL::OrlanImpl().Initialized());
    EXPECT_TRUE(ComponentFactory::Carrier()->GetComponents<TestLoader>().empty());

    // A second Init keeps the first gate and loads nothing more, but takes the new handler and profile.
    OLAccountSystem::Init(
        "G02", [this](const std::string& u, const std::string&) { logins.push_back("2:" + u); },
        OLAccountSystem::MainlandDefault());
    // The frame is stepped so that a second loader, had one been added, would get its chance to
    // run and raise the count to 2.
    player.Step(1.0 / 60);
    EXPECT_EQ(TestLoader::built, 1);
    EXPECT_EQ(OL::ProjectGate(), "G01");
    // MainlandReview left this flag false, so true can only come from the profile of the second
    // Init. The "2:" prefix below tells the two login handlers apart in the same way.
    EXPECT_TRUE(OLConfig::EnableOLServicePermission);
    OLDelegate::LoginWithMobileAccountHandler("u", "p");
    EXPECT_EQ(logins, Lines{"2:u"});
}

// The exception for the null profile comes after the other work of Init. A caller that catches it
// is left with the login handler set and a loader waiting, which still builds the implementation
// at the next frame.
TEST_F(AccountFlowTest, ANullProfileFailsAfterTheRestOfInit) {
    OLAccountSystem::SetDomain(nullptr);
    EXPECT_THROW(OLAccountSystem::Init(
                     "G01", [](const std::string&, const std::string&) {}, nullptr),
                 engine::MissingArgumentError);
    EXPECT_TRUE(OLDelegate::LoginWithMobileAccountHandler);
    player.Step(1.0 / 60);
    EXPECT_EQ(TestLoader::built, 1);
}

// SetGameServer needs an implementation that knows the transport. While the loader of Init still
// waits, that loader is enough: no second one is added, and the implementation it builds receives
// the transport.
TEST_F(AccountFlowTest, SetGameServerInTheFrameOfInitReusesTheWaitingLoader) {
    auto transport = std::make_shared<HookTransport>();
    OLAccountSystem::SetDomain(nullptr);
    // A null login handler is accepted here, unlike a null profile.
    OLAccountSystem::Init("G01", nullptr, OLAccountSystem::MainlandReview());
    OLAccountSystem::SetGameServer(transport);
    EXPECT_EQ(ComponentFactory::Carrier()->GetComponents<TestLoader>().size(), 1u);
    player.Step(1.0 / 60);
    EXPECT_EQ(TestLoader::built, 1);
    EXPECT_EQ(Impl().transport, transport);
}

TEST_F(AccountFlowTest, SetGameServerAFrameLaterInstallsANewImplementationAtTheNextFrame) {
    StartAccountSystem();
    // Nothing in the test keeps the first implementation alive past the next frame, so after the
    // step this pointer is only compared, never followed.
    RecordingOrlan* first = &Impl();
    EXPECT_EQ(first->transport, nullptr);

    auto transport = std::make_shared<HookTransport>();
    OLAccountSystem::SetGameServer(transport);
    OLImplGS::RecheckOrlanPassword("a@b.cn", "123456", nullptr);  // the frame between: the old one serves it
    EXPECT_EQ(first->calls.size(), 1u);
    player.Step(1.0 / 60);
    // One build comes from StartAccountSystem and one from SetGameServer. The loader of Init had
    // already finished, so it could not be reused.
    EXPECT_EQ(TestLoader::built, 2);
    EXPECT_EQ(Impl().transport, transport);
    EXPECT_TRUE(Impl().Initialized());
    EXPECT_NE(&Impl(), first);
}

TEST_F(AccountFlowTest, TheLoadingIndicatorClosesOnlyWhenNoRequestIsLeft) {
    auto transport = std::make_shared<HookTransport>();
    StartAccountSystem();
    // SetGameServer gives the transport its two hooks at once, through Init, so they can be called
    // below without stepping a frame.
    OLAccountSystem::SetGameServer(transport);
    // The cast to a reference throws if the web server is of another type, so the hooks below are
    // never reached through a wrong object.
    auto& web = dynamic_cast<IF2017RevisionAPI&>(WebServerFactory::WebServer());
    // The transport and the web client share one count.
    transport->onRequest();
    web.onRequestAction();
    // Two requests and one answer leave the count at 1. Each request opened the indicator, but the
    // answer closes nothing while another request is in flight.
    transport->onResponse();
    EXPECT_EQ(ui.lines, (Lines{"OpenLoading", "OpenLoading"}));
    EXPECT_EQ(OLImplGS::PendingRequests(), 1);
    // A request after the dialogs were closed shows the indicator again.
    OLAccountSystem::CloseAllDialog();
    transport->onRequest();
    web.onResponseAction();
    transport->onResponse();
    // Each request sends its own OpenLoading, even when the indicator is already open, while the
    // three answers together produce one CloseLoading.
    EXPECT_EQ(ui.lines, (Lines{"OpenLoading", "OpenLoading", "CloseAll", "OpenLoading", "CloseLoading"}));
    // A stray answer does not drive the count below zero.
    transport->onResponse();
    // If the stray answer took the count to -1, the next request would bring it to 0 and the
    // system would look idle with a request in flight.
    EXPECT_EQ(OLImplGS::PendingRequests(), 0);
    transport->onRequest();
    EXPECT_EQ(OLImplGS::PendingRequests(), 1);
}

TEST_F(AccountFlowTest, ForwardersCleanTheMapsOfTheWebOperationsOnly) {
    StartAccountSystem();
    // The map holds one value of each kind that matters: a text, an empty text, a null and a
    // number. Cleaning drops the empty text and the null and keeps the number.
    const engine::Json given =
        engine::Json::parse(R"({"acct":"a@b.cn","vkey":"","vcode":null,"checkactive":1})");
    const engine::Json cleaned = engine::Json::parse(R"({"acct":"a@b.cn","checkactive":1})");
    using Forward = void (*)(engine::Json);
    struct Case {
        // The lambdas capture nothing, so a plain function pointer can hold them. The map is
        // passed by value, so cleaning in one row cannot change what the next row sends.
        Forward forward;
        // This can differ from the forwarder's own name: BindEmailAccountToMobile reaches the
        // implementation as MailAccountBindPhone.
        const char* op;  // the implementation's operation
        bool cleans;
    };
    const std::vector<Case> cases = {
        {[](engine::Json s) { OL::RequestSMSCode(s, nullptr); }, "RequestSMSCode", true},
        {[](engine::Json s) { OL::RequestVoiceCode(s, nullptr); }, "RequestVoiceCode", true},
        {[](engine::Json s) { OL::RequestResettingMethod(s, nullptr); }, "RequestResettingMethod", true},
        {[](engine::Json s) { OL::RequestModifyPasswordByMobile(s, nullptr); },
         "RequestModifyPasswordByMobile", true},
        {[](engine::Json s) { OL::BindEmailAccountToMobile(s, nullptr); }, "MailAccountBindPhone", true},
        {[](engine::Json s) { OL::CheckAccountState(s, nullptr); }, "CheckAccountState", true},
        {[](engine::Json s) { OL::ResetOrlanPasswordWithMail(s, nullptr); }, "ResetOrlanPasswordWithMail",
         true},
        {[](engine::Json s) { OL::CheckSms(s, nullptr); }, "CheckSms", true},
        {[](engine::Json s) { OL::ResendActivateMail(s, nullptr); }, "ResendActivateMail", false},
        {[](engine::Json s) { OL::ConvertOrlanToMobile(s, nullptr); }, "ConvertOrlanToMobile", false},
        {[](engine::Json s) { OL::BindOrlanToCurMoible(s, nullptr); }, "BindOrlanToCurMoible", false},
        {[](engine::Json s) { OL::RequestSwitchAccount(s, nullptr); }, "RequestSwitchAccount", false},
        {[](engine::Json s) { OL::RecheckOrlanPassword(s, nullptr); }, "RecheckOrlanPassword", false},
        {[](engine::Json s) { OL::SignUpAndBindMail(s, nullptr); }, "SignUpAndBindMail", false},
        {[](engine::Json s) { OL::RequestMailInfo(s, nullptr); }, "RequestMailInfo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        Impl().calls.clear();
        c.forward(given);
        // An assertion that ends the test is needed here, because the next lines index the first
        // call.
        ASSERT_EQ(Impl().calls.size(), 1u);
        EXPECT_EQ(Impl().calls[0].op, c.op);
        EXPECT_EQ(Impl().calls[0].scope, c.cleans ? cleaned : given);
    }
    Impl().calls.clear();
    // CheckSms is one of the forwarders that clean, so the null map goes through that step, which
    // must not turn it into an empty object.
    OL::CheckSms(nullptr, nullptr);  // a null map stays null
    EXPECT_TRUE(Impl().calls.at(0).scope.is_null());
}

TEST_F(AccountFlowTest, TheBoundAccountIsShownMasked) {
    StartAccountSystem();
    // With no current credentials the two questions behave differently: GetAccount throws, while
    // IsBindingOrlanAccount answers false.
    EXPECT_THROW(OLAccountSystem::GetAccount(), engine::InvalidOperation);
    EXPECT_FALSE(OLAccountSystem::IsBindingOrlanAccount());
    AccessAuthentication::SetCurrent(std::make_shared<AccessAuthentication>(std::nullopt, "m1@mobile", "p1"));
    EXPECT_EQ(OLAccountSystem::GetAccount(), "");
    EXPECT_FALSE(OLAccountSystem::IsBindingOrlanAccount());
    // An empty account name counts as not bound, just like a missing one.
    AccessAuthentication::SetOlUser("");
    EXPECT_FALSE(OLAccountSystem::IsBindingOrlanAccount());
    AccessAuthentication::SetOlUser("13812345678");
    // The last four digits stay visible. The number has eleven digits, so seven are hidden, but
    // the mask shows six stars: its length does not give the length of the account.
    EXPECT_EQ(OLAccountSystem::GetAccount(), "******5678");
    EXPECT_TRUE(OLAccountSystem::IsBindingOrlanAccount());
}

// No Init is needed for the dialogs: they go straight to the registered account UI, in the order
// of the calls.
TEST_F(AccountFlowTest, DialogsGoToTheRegisteredAccountUi) {
    OLAccountSystem::OpenWelcomDialogDefault();
    OLAccountSystem::OpenManageDialogDefault();
    OLAccountSystem::OpenSignInDialogReview();
    OLAccountSystem::OpenSwitchDialogReview();
    OLAccountSystem::SetChangeAccountTipButtonActive(true);
    OLAccountSystem::SetChangeAccountTipMessage("换号");
    OLAccountSystem::CloseAllDialog();
    EXPECT_EQ(ui.lines,
              (Lines{"OpenWelcome", "OpenManage", "OpenSignInReview", "OpenSwitchReview",
                     "SetChangeAccountTipActive true", "SetChangeAccountTipContent 换号", "CloseAll"}));
    // Without an account UI nothing is shown and nothing fails.
    IAccountUi::Register(nullptr);
    OLAccountSystem::OpenWelcomDialogDefault();
    OLAccountSystem::CloseAllDialog();
    // The recorder still holds the seven lines from above; more would mean that the calls still
    // reached it after it was replaced.
    EXPECT_EQ(ui.lines.size(), 7u);
}

TEST_F(AccountFlowTest, TheScriptsCallTheFacadeInItsOrder) {
    testkit::JavaBridgeScope bridge;
    auto companion = testkit::FakeJavaClass::Install("com.kovalt.olauthsdk.OLAuthSdk");
    companion->On("InitOLAuthSdk", engine::java::Value());
    // The fixture's Clear does not reset OLAuthSDK, so this test resets it before and after, to
    // keep its state from passing between tests.
    KVPublic::OlAuthSdk::OLAuthSDK::ResetForTest();
    lua::State state;
    BindAccounts(state);
    auto transport = std::make_shared<HookTransport>();
    // Lua gets the transport as the interface, while the test keeps its own pointer to look at the
    // hooks later.
    state.SetGlobal("transport", std::shared_ptr<IGameServerAPI>(transport));
    // The first pcall expects the refusal of Init before SetDomain; the last argument of
    // string.find makes the search plain, so the dots and brackets of the message are not read as
    // a pattern. The guest accounts are given in two forms, an object and a bare table with
    // RoleName.
    state.DoString(R"(
        local A = KVPublic.OlSdk.OLAccountSystem
        local ok, err = pcall(A.Init, "G01", function() end, A.MainlandDefault)
        assert(not ok and string.find(err, "Did you call OLAccountSystem.SetDomain() first?", 1, true))
        A.SetDomain(KVPublic.DataCenter.Domain.ExternalDevelop_CN.New())
        logins = {}
        A.Init("G01", function(user, pwd) logins[#logins + 1] = user .. " " .. pwd end, A.MainlandDefault)
        A.SetGameServer(transport)
        A.SetSavedLocalMobileAccountHandler(function() return false end)
        A.SetOnBindOrlanAccountDelegate(function() bound = true end)
        A.SetFindGuestAccountAsyncDelegate(function(found)
            found({KVPublic.OlSdk.GuestAccountData.New("r1", "1", "9", "g1@mobile", "p"), {RoleName = "r2"}})
        end)
        A.SetOnSelectGuestAccountDelegate(function(role) picked = role.RoleName end)
        A.EnableFindGuestAccount(true)
        A.EnableOfflineLogin(false)
        assert(not pcall(A.SetOfflineLoginDelegate, 42))
        A.InitOLAuthSdk(27, "G01", "device-1", KVPublic.OlAuthSdk.OLAPP_CHANNEL.Taiwan)
        A.OpenWelcomDialogDefault()
    )");
    // The channel chosen by name in the script arrives at the Java side as the number 2.
    EXPECT_EQ(companion->CallTexts(),
              std::vector<std::string>{R"(static InitOLAuthSdk(27, "G01", "device-1", 2))"});
    EXPECT_TRUE(KVPublic::OlAuthSdk::OLAuthSDK::HasInit());
    KVPublic::OlAuthSdk::OLAuthSDK::ResetForTest();
    EXPECT_EQ(ui.lines, Lines{"OpenWelcome"});
    EXPECT_TRUE(OLConfig::EnableOLServicePermission && OLConfig::EnableFindGuestAccount);
    // The script's attempt to set the number 42 as a handler was refused and left the handler
    // unset.
    EXPECT_FALSE(OLDelegate::LoginOfflineHandler);
    EXPECT_TRUE(transport->onRequest);
    player.Step(1.0 / 60);
    EXPECT_EQ(Impl().transport, transport);

    state.DoString(R"(KVPublic.OlSdk.OLAccountSystem.LoginWithMobileAccount("m1@mobile", "p1"))");
    EXPECT_EQ(state.GetTable("logins").Get<std::string>(1), "m1@mobile p1");
    EXPECT_EQ(AccessAuthentication::Current()->MobileUsername(), "m1@mobile");

    std::vector<GuestAccountData> roles;
    // This goes both ways across the language border: C++ calls the script's function, which calls
    // the C++ callback with a Lua table that becomes a vector. The second role was the bare table.
    OLDelegate::FindGuestAccountHandler(
        [&](std::vector<GuestAccountData> found) { roles = std::move(found); });
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[0].MobileAccount(), "g1@mobile");
    EXPECT_EQ(roles[1].RoleName(), "r2");
    OLDelegate::OnSelectGuestAccountDataHandler(roles[0]);
    EXPECT_EQ(state.GetTable("_G").Get<std::string>("picked"), "r1");

    // A failing handler is logged and answers false; the host carries on.
    state.DoString(
        R"(KVPublic.OlSdk.OLAccountSystem.SetSavedLocalMobileAccountHandler(function() error("x") end))");
    EXPECT_FALSE(OLDelegate::SavedLocalMobileAccountHandler());
    // GetAccount would throw without credentials; it answers an empty text here because the mobile
    // login above recorded some, without an Orlan account.
    state.DoString(R"(
        local A = KVPublic.OlSdk.OLAccountSystem
        assert(A.IsBindingOrlanAccount() == false and A.GetAccount() == "")
    )");
}

}  // namespace
