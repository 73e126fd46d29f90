// The server environments and the one slot that holds them: request addresses of a service path, the shapes
// of the environments over their settings (and the shipped settings' shapes), and the environments as the
// scripts construct them.
#include "accounts/domain/DomainManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/domain/Environments.h"
#include "accounts/lua/AccountsLua.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Regex.h"
#include "framework/Secrets.h"
#include "lua/Lua.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/TestDomain.h"

namespace {

namespace D = KVPublic::DataCenter::Domain;
using D::DomainManager;
using Urls = std::vector<std::string>;
using VAvivozozo::Secrets;

// The two bases differ in their port so that a result shows which list it came from. The tests
// just compare the strings built from them.
constexpr const char* kMain = "http://127.0.0.1:18080";
constexpr const char* kBackup = "http://127.0.0.1:18081";

// Both the environment slot and the settings are shared by the whole process, so each is reset
// before and after a test. Settings come from the shipped file unless a test sets its own value or
// path.
class DomainTest : public ::testing::Test {
protected:
    void SetUp() override {
        DomainManager::currentDomain.reset();
        Secrets::Reset();
        Secrets::FilePath(testkit::ShippedSettingsFile());
    }
    void TearDown() override {
        DomainManager::currentDomain.reset();
        Secrets::Reset();
    }
    // A new capture exists for each test, so a message found in it was logged during that test.
    engine::log::Capture log;
};

// A missing leading slash is added, an existing one is not doubled, and an empty path gives the
// bare base without a slash. So "common/checksms" and "/common/checksms" lead to the same address,
// and a query string after the path is passed on unchanged.
TEST_F(DomainTest, AddressesAreTheBasesFollowedByThePath) {
    DomainManager::SetDomain(std::make_shared<accountstest::TestDomain>(Urls{kMain}, Urls{kBackup}));
    struct Case {
        const char* query;
        const char* path;  // what follows every base address
    };
    for (const Case& c : std::vector<Case>{{"/urs/isexist_acct", "/urs/isexist_acct"},
                                           {"common/checksms", "/common/checksms"},
                                           {"", ""},
                                           {"/", "/"},
                                           {"/mpf/x?a=1", "/mpf/x?a=1"}}) {
        EXPECT_EQ(DomainManager::GetUrls(c.query), Urls{std::string(kMain) + c.path}) << c.query;
        EXPECT_EQ(DomainManager::GetBackupUrls(c.query), Urls{std::string(kBackup) + c.path}) << c.query;
    }

    // Several bases keep their order; an empty list gives an empty list.
    DomainManager::SetDomain(
        std::make_shared<accountstest::TestDomain>(Urls{"http://a", "http://b"}, Urls{}));
    // Each base gets the path in turn, and main and backup lists are handled separately: an empty
    // backup list does not fall back to the main one.
    EXPECT_EQ(DomainManager::GetUrls("p"), (Urls{"http://a/p", "http://b/p"}));
    EXPECT_EQ(DomainManager::GetBackupUrls("p"), Urls{});
}

TEST_F(DomainTest, WithoutEnvironmentBothQueriesFailAndANullOneIsStoredWithAWarning) {
    // Both queries have the same signature, so one loop covers them. The inner catch checks the
    // message and throws again, which lets the outer check confirm the type and also fail if
    // nothing was thrown.
    for (auto query : {&DomainManager::GetUrls, &DomainManager::GetBackupUrls})
        EXPECT_THROW(
            {
                try {
                    query("/urs/isexist_acct");
                } catch (const engine::InvalidOperation& e) {
                    EXPECT_STREQ(e.what(), "Did you call SetDomain first?");
                    throw;
                }
            },
            engine::InvalidOperation);

    // A real environment is set first, so the null below is seen to replace it; otherwise the slot
    // would have been empty anyway.
    DomainManager::SetDomain(std::make_shared<D::InternalDevelop_CN>());
    DomainManager::SetDomain(nullptr);
    EXPECT_EQ(DomainManager::currentDomain, nullptr);
    // After a null the state is the same as before the first SetDomain: queries raise instead of
    // using the earlier environment.
    EXPECT_THROW(DomainManager::GetUrls("/x"), engine::InvalidOperation);
    EXPECT_TRUE(log.Contains("SetDomain(null)"));
}

TEST_F(DomainTest, TheEnvironmentSetLastServesEveryLaterRequest) {
    // The pointer is kept so that the environment can be changed after it was handed over.
    auto first = std::make_shared<accountstest::TestDomain>(Urls{kMain}, Urls{kBackup});
    DomainManager::SetDomain(first);
    EXPECT_EQ(DomainManager::GetUrls("/p"), Urls{std::string(kMain) + "/p"});
    // Addresses are read afresh at every query.
    first->urls = {"http://127.0.0.1:1"};
    // The slot shares the object and keeps no copy of its addresses, so the change shows without
    // another SetDomain.
    EXPECT_EQ(DomainManager::GetUrls("/p"), Urls{"http://127.0.0.1:1/p"});
    DomainManager::SetDomain(std::make_shared<accountstest::TestDomain>(Urls{"http://c"}, Urls{"http://d"}));
    EXPECT_EQ(DomainManager::GetBackupUrls("/p"), Urls{"http://d/p"});
}

TEST_F(DomainTest, EachEnvironmentReadsItsSettingsInItsShape) {
    // With no file behind them, the settings hold just the values set here, and a shipped address
    // cannot hide a read of the wrong name.
    Secrets::FilePath("/nonexistent/secrets.ini");
    for (const char* name :
         {D::EnvironmentSettings::kExternalDevelopCN, D::EnvironmentSettings::kExternalDevelopTW,
          D::EnvironmentSettings::kExternalDevelopTWBackup, D::EnvironmentSettings::kInternalDevelopCN,
          D::EnvironmentSettings::kInternalDevelopTW, D::EnvironmentSettings::kProductTW})
        Secrets::Set(name, std::string("http://") + name);
    // Each setting's value contains its own name, so an environment that reads the wrong setting
    // gives a visibly different address.
    auto url = [](const char* setting) { return std::string("http://") + setting; };
    struct Case {
        std::shared_ptr<D::Domain> domain;
        Urls urls, backups;
    };
    using S = D::EnvironmentSettings;
    // ExternalDevelop_TW is the one with a setting of its own for the backup; the other four give
    // the same address in both lists.
    const std::vector<Case> cases = {
        {std::make_shared<D::ExternalDevelop_CN>(),
         {url(S::kExternalDevelopCN)},
         {url(S::kExternalDevelopCN)}},
        {std::make_shared<D::ExternalDevelop_TW>(),
         {url(S::kExternalDevelopTW)},
         {url(S::kExternalDevelopTWBackup)}},
        {std::make_shared<D::InternalDevelop_CN>(),
         {url(S::kInternalDevelopCN)},
         {url(S::kInternalDevelopCN)}},
        {std::make_shared<D::InternalDevelop_TW>(),
         {url(S::kInternalDevelopTW)},
         {url(S::kInternalDevelopTW)}},
        {std::make_shared<D::Product_TW>(), {url(S::kProductTW)}, {url(S::kProductTW)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.domain->Urls(), c.urls);
        EXPECT_EQ(c.domain->BackupUrls(), c.backups);
        // Goes through the slot as well, to show that the path is joined to a real environment's
        // backup address.
        DomainManager::SetDomain(c.domain);
        EXPECT_EQ(DomainManager::GetBackupUrls("/urs/isexist_acct"),
                  Urls{c.backups[0] + "/urs/isexist_acct"});
    }
    // A setting changed meanwhile is read at the next query.
    Secrets::Set(S::kProductTW, "https://changed");
    // The environment holds no address itself: it asks the settings at the call, so the new value
    // is seen.
    EXPECT_EQ(D::Product_TW().BackupUrls(), Urls{"https://changed"});
    // Without its setting an environment's read fails naming the setting.
    Secrets::Reset();
    Secrets::FilePath("/nonexistent/secrets.ini");
    try {
        // The reset has dropped the values set above and the path again names no file, so the
        // lookup must raise. A return without an error is reported by the next line, and the
        // message has to name the backup setting, not the main one.
        D::ExternalDevelop_TW().BackupUrls();
        ADD_FAILURE() << "no error";
    } catch (const engine::NotFound& e) {
        EXPECT_NE(std::string(e.what()).find(S::kExternalDevelopTWBackup), std::string::npos) << e.what();
    }
}

// The shipped addresses have the fixed shapes: scheme, host kind and port, never a trailing "/" (which would
// give "//path").
TEST_F(DomainTest, TheShippedAddressesHaveTheirEnvironmentsShapes) {
    const auto settings = testkit::ShippedSettings();
    // Lower-case labels joined by dots, with hyphens allowed inside a label but not at its ends.
    // The final plus asks for at least one dot, so a bare name such as "localhost" does not match.
    const std::string host = R"([a-z0-9]([a-z0-9-]*[a-z0-9])?(\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+)";
    const std::string ipv4 = R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}))";
    // The private ranges, with the second number of the 172 block limited to 16 to 31: 172.20
    // matches through 2\d, while 172.32 does not.
    const std::string privateIpv4 = R"((10\.\d{1,3}|172\.(1[6-9]|2\d|3[01])|192\.168)\.\d{1,3}\.\d{1,3})";
    struct Case {
        const char* setting;
        std::string pattern;
    };
    using S = D::EnvironmentSettings;
    for (const Case& c : std::vector<Case>{{S::kExternalDevelopCN, "https://" + host},
                                           {S::kExternalDevelopTW, "http://" + host},
                                           {S::kExternalDevelopTWBackup, "http://" + ipv4 + ":20701"},
                                           {S::kInternalDevelopCN, "http://" + privateIpv4 + ":20801"},
                                           {S::kInternalDevelopTW, "http://" + privateIpv4 + ":20702"},
                                           {S::kProductTW, "https://" + host}}) {
        auto it = settings.find(c.setting);
        // Must stop the test on a missing setting, since the iterator is dereferenced next.
        ASSERT_NE(it, settings.end()) << c.setting;
        // The pattern has to cover the whole value, so a trailing slash, a path or an unexpected
        // port fails even when the beginning fits.
        EXPECT_TRUE(engine::text::Regex(c.pattern).MatchesAll(it->second))
            << c.setting << " = " << it->second;
    }
    // The two internal environments share their host.
    const std::string cn = settings.at(S::kInternalDevelopCN), tw = settings.at(S::kInternalDevelopTW);
    // Cuts at the last colon, the one before the port; the first colon belongs to the scheme and
    // would leave just "http" to compare.
    EXPECT_EQ(cn.substr(0, cn.rfind(':')), tw.substr(0, tw.rfind(':')));
}

TEST_F(DomainTest, TheScriptsConstructEnvironmentsAndHandThemOver) {
    // Set so that the literal addresses in the script below match.
    Secrets::Set(D::EnvironmentSettings::kExternalDevelopTW, kMain);
    Secrets::Set(D::EnvironmentSettings::kExternalDevelopTWBackup, kBackup);
    lua::State state;
    BindAccounts(state);
    // The function takes a shared pointer, so the slot becomes a second owner next to the script's
    // value.
    state.SetGlobal("SetDomain",
                    std::function<void(std::shared_ptr<D::Domain>)>(
                        [](std::shared_ptr<D::Domain> d) { DomainManager::SetDomain(std::move(d)); }));
    // Constructing an environment reads nothing that the script checks; the addresses are asked
    // for through Urls and BackupUrls. Those lists count from 0, and changing one does not reach
    // the environment. Collection runs twice because Lua calls finalizers in one cycle and frees
    // the values in a later one, which ends the script's share for certain.
    state.DoString(R"(
        local Domain = KVPublic.DataCenter.Domain
        for _, name in ipairs({"ExternalDevelop_CN", "ExternalDevelop_TW", "InternalDevelop_CN",
                               "InternalDevelop_TW", "Product_TW"}) do
            assert(Domain[name].New() ~= nil, name)
        end
        local tw = Domain.ExternalDevelop_TW()
        local urls = tw.Urls
        assert(#urls == 1 and urls[0] == "http://127.0.0.1:18080", tostring(urls[0]))
        assert(tw.BackupUrls[0] == "http://127.0.0.1:18081")
        urls[0] = "changed"               -- every read is a new list
        assert(tw.Urls[0] == "http://127.0.0.1:18080")
        SetDomain(tw)
        tw = nil
        collectgarbage()
        collectgarbage()
    )");
    // The host keeps the environment the script let go of.
    EXPECT_EQ(DomainManager::GetUrls("common/checksms"), Urls{std::string(kMain) + "/common/checksms"});
}

}  // namespace
