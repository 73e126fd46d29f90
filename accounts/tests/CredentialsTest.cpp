// The state the account flows share: the service-terms permission per mobile account in the settings store,
// the credentials in use, and the guest role records the scripts make.
#include <gtest/gtest.h>

#include <string>

#include "accounts/lua/AccountsLua.h"
#include "accounts/olsdk/GuestAccountData.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/ServicePermission.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "lua/Lua.h"
#include "testkit/TempFolder.h"

namespace {

using KVPublic::OlSdk::GuestAccountData;
using KVPublic::OlSdk::Plinth::AccessAuthentication;

// A permission is the integer 1 stored under the prefix followed by the account name. The test
// writes such keys directly to show which stored values do not count, then saves through the class
// and reads back after reopening the store.
TEST(CredentialsTest, PermissionIsOnlyTheStoredOneAndSurvivesTheStore) {
    testkit::TempFolder folder;
    engine::Device().applicationIdentifier = "com.example.match3";
    engine::settings::Open(folder.path());
    // The raw keys below are built from this prefix; with another prefix the refusals would pass
    // without testing anything.
    ASSERT_EQ(ServicePermission::KEY_PERMISSION(), "com.example.match3_READ_PERMISSION");

    const std::string account = "abcd1234efgh@mobile";
    EXPECT_FALSE(ServicePermission::CheckCurrentMobileAccountPermission(account));
    engine::settings::SetInt("com.example.match3_READ_PERMISSION" + account, 2);
    EXPECT_FALSE(ServicePermission::CheckCurrentMobileAccountPermission(account));  // only 1 counts
    // The type matters as well: the text "1" is not taken for the number 1.
    engine::settings::SetString("com.example.match3_READ_PERMISSIONtext", "1");
    EXPECT_FALSE(ServicePermission::CheckCurrentMobileAccountPermission("text"));

    // Accounts with any characters are keys of their own; saving one leaves the others as they were.
    const std::string odd = "角色 a/../b\\c";
    // The second name holds slashes, dots, a space and non-ASCII characters, so a store that used
    // keys as file paths or split them would mix up entries.
    ServicePermission::SavePermission(account);
    ServicePermission::SavePermission(odd);
    EXPECT_TRUE(ServicePermission::CheckCurrentMobileAccountPermission(account));
    EXPECT_TRUE(ServicePermission::CheckCurrentMobileAccountPermission(odd));
    // Differs from the saved account in one character, so a match on a prefix would be caught
    // here.
    EXPECT_FALSE(ServicePermission::CheckCurrentMobileAccountPermission("abcd1234efg2@mobile"));
    EXPECT_FALSE(ServicePermission::CheckCurrentMobileAccountPermission(""));

    // Saved at once: a store opened again reads them back.
    engine::settings::Close();
    // Closing and opening again makes the following checks depend on what reached the folder.
    engine::settings::Open(folder.path());
    EXPECT_TRUE(ServicePermission::CheckCurrentMobileAccountPermission(account));
    EXPECT_TRUE(ServicePermission::CheckCurrentMobileAccountPermission(odd));
    // The store is closed while its temporary folder still exists; the folder object ends with
    // this scope.
    engine::settings::Close();
}

// The current credentials are one slot shared by the whole process, so the test empties it first
// and again at the end.
TEST(CredentialsTest, SetOlUserFillsInOrMakesTheCurrentCredentials) {
    AccessAuthentication::SetCurrent(nullptr);
    // With nothing current, a new object is made that holds just this account; the mobile name and
    // password stay null, not empty.
    AccessAuthentication::SetOlUser("a@b.cn");
    auto current = AccessAuthentication::Current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->OrlanAccount(), "a@b.cn");
    EXPECT_EQ(current->MobileUsername(), std::nullopt);
    EXPECT_EQ(current->MobilePassword(), std::nullopt);

    AccessAuthentication::SetCurrent(
        std::make_shared<AccessAuthentication>(std::nullopt, "m1@mobile", "hunter22"));
    // With credentials already current, the account is filled in and the mobile name and password
    // are kept.
    AccessAuthentication::SetOlUser("o@x.cn");
    current = AccessAuthentication::Current();
    EXPECT_EQ(current->OrlanAccount(), "o@x.cn");
    EXPECT_EQ(current->MobileUsername(), "m1@mobile");
    EXPECT_EQ(current->MobilePassword(), "hunter22");
    // The password is masked: its eight characters print as six asterisks, so not even its length
    // shows.
    EXPECT_EQ(current->ToString(),
              "KVPublic.OlSdk.Plinth.AccessAuthentication\nAccessAuthentication:\n\tOrlan User: o@x.cn\n\t"
              "Mobile User: m1@mobile\n\tMobile Password: ******");
    AccessAuthentication::SetCurrent(nullptr);
}

TEST(CredentialsTest, TheScriptsMakeGuestRoleRecords) {
    lua::State state;
    BindAccounts(state);
    GuestAccountData fromTable;
    // The table is converted inside the call, while the script's table is alive; the record then
    // outlives the script and is checked below.
    state.SetGlobal("Keep", std::function<void(lua::Table)>(
                                [&](lua::Table t) { fromTable = GuestAccountDataFromLua(t); }));
    // A record can be made from positional values, from a table or from nothing. Fields that are
    // not given read as empty strings, not nil, so scripts can compare or join them directly.
    state.DoString(R"(
        local G = KVPublic.OlSdk.GuestAccountData
        local a = G.New("角色", "1001", "12", "abcd1234efgh@mobile", "pw")
        assert(a.RoleName == "角色" and a.RoleId == "1001" and a.RoleLevel == "12")
        assert(a.MobileAccount == "abcd1234efgh@mobile" and a.MobilePassword == "pw")
        a.RoleLevel = "13"
        assert(a.RoleLevel == "13")
        local b = G.New({RoleName = "r", RoleId = "2", MobilePassword = "p2"})
        assert(b.RoleName == "r" and b.RoleId == "2" and b.RoleLevel == "" and b.MobileAccount == "")
        assert(b.MobilePassword == "p2")
        local c = G()
        assert(c.RoleName == "")
        Keep({RoleName = "t", RoleId = 7, RoleLevel = "3"})
    )");
    EXPECT_EQ(fromTable.RoleName(), "t");
    EXPECT_EQ(fromTable.RoleLevel(), "3");
    EXPECT_EQ(fromTable.MobileAccount(), "");
}

}  // namespace
