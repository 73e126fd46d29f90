// The stored mobile accounts: the stored form (fixtures of the encrypted list, text beyond ASCII), the order
// and timestamps of the list, a new run reading it back, unreadable stored values kept aside, and the
// facade from Lua.
#include "accounts/storage/AccountStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "accounts/lua/AccountsLua.h"
#include "accounts/storage/Storager.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/keychain/Keychain.h"
#include "lua/Lua.h"
#include "testkit/Child.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

using KVPublic::AccountStorage::AccountInfo;
using KVPublic::AccountStorage::AccountStorage;
using KVPublic::AccountStorage::Core::AccountCache;
using KVPublic::AccountStorage::Core::Storager;
using KVPublic::Cryptography::Des;
using KVPublic::Keychain::Keychain;

// The empty list, encrypted with the storage key.
constexpr const char* kEmptyList = "2A961AE73B0743D9";
// One account, "abcd1234efgh@mobile" with the text "r1", first added at 1700000000.25.
constexpr const char* kOneAccount =
    "E643F76B850475AD105A98742B5953FC6EFC3B30DEF80101B2EF44C2F28765640DE23CB1E8C17E3E14397DA866E18502EE18AA34"
    "C26426DA071CC5E6884A38968D5374031F2B43316B9D6EBE1632C1F9014E9DAD43110C490E32A50692DB4622EF25F2F44CC2D18F"
    "D97139EBC367A8C3A99FF86FFE92685A8D461919BD2DCE57216944A0FC9C5314DE8534DE0DCED02A90A700DF5CDD50886427C5A8"
    "ECFCA841";

// The explicit cast is needed because a duration counted in double does not convert implicitly to
// the clock's integer ticks. It cuts off what is finer than one tick, so the tests use halves and
// quarters such as 1000.5 and 1700000000.25, which come through exactly and can be compared with
// plain equality.
std::chrono::system_clock::time_point At(double unixSeconds) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(unixSeconds)));
}

// Runs the storage facade over a keychain and one list held in memory for the whole process. The
// list is loaded from the keychain at its first use after a reset, so a test that plants a stored
// value has to reset first and plant it before the first read.
class AccountStorageTest : public nettest::NetTest {
protected:
    // The settings file supplies the encryption key and the application identifier is the first
    // part of the keychain key, so both must be in place before the list is first read. The reset
    // drops a list that an earlier test left in memory.
    void SetUp() override {
        NetTest::SetUp();
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        engine::Device().applicationIdentifier = "com.example.match3";
        AccountStorage::ResetForTest();
    }
    void TearDown() override {
        AccountStorage::ResetForTest();
        // A time fixed with SetForTest would otherwise carry over into later tests.
        engine::clock::UseSystemClock();
        NetTest::TearDown();
    }
    static std::string Stored() { return Keychain::LoadUserData(Storager::DataKey()); }
    // Undoes the encryption with the configured key, so a test can check the exact JSON text and
    // not just that it reads back.
    static std::string Plain() {
        return Des::Decrypt(Stored(), VAvivozozo::Secrets::Get(Storager::kEncryptKeySetting));
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        // A null name is shown as "<null>", which keeps it apart from an account whose name is an
        // empty string.
        for (const AccountInfo& a : AccountStorage::GetTotalAccountInfo())
            names.push_back(a.MobileAccount.value_or("<null>"));
        return names;
    }
    // A new run of the program: the list in memory is forgotten, the keychain stays.
    static void NewRun() { AccountStorage::ResetForTest(); }
};

// Pins the stored form in both directions: the same list must encrypt to the same text, and that
// text must decode to the same fields. A change to the keychain key, member order, number format
// or cipher would leave lists already on devices unreadable.
TEST_F(AccountStorageTest, TheStoredFormMatchesTheFixtures) {
    EXPECT_EQ(Storager::DataKey(), "com.example.match3_mobile_acct_pwd_production");
    // The second pair is the segment: LastLoginTimestamp 0, then touchTimestamp with its fraction.
    AccountCache one{{"abcd1234efgh@mobile", "r1"}, {0, 1700000000.25}};
    EXPECT_EQ(Storager::Encode({}), kEmptyList);
    EXPECT_EQ(Storager::Encode({one}), kOneAccount);

    auto read = Storager::Decode(kOneAccount);
    // Decode gives an empty result on failure, so this must stop the test before the result is
    // dereferenced.
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].accountInfo.MobileAccount, "abcd1234efgh@mobile");
    EXPECT_EQ((*read)[0].accountInfo.SerializedAccountInfo, "r1");
    EXPECT_EQ((*read)[0].segment.touchTimestamp, 1700000000.25);

    // A whole timestamp is written as an integer; both forms read back.
    engine::clock::SetForTest(At(1700000000));
    AccountStorage::AddAccountInfo("a", "t");
    EXPECT_EQ(Plain(), R"([{"AccountInfo":{"MobileAccount":"a","SerializedAccountInfo":"t"},)"
                       R"("Segment":{"LastLoginTimestamp":0,"touchTimestamp":1700000000}}])");
}

TEST_F(AccountStorageTest, TextBeyondAsciiIsKeptThroughTheAsciiCipher) {
    const std::string role = "\xE8\xA7\x92\xE8\x89\xB2";      // 角色
    const std::string face = "\xF0\x9F\x98\x80 caf\xC3\xA9";  // outside the BMP, and é
    AccountStorage::AddAccountInfo(role + "@mobile", face);
    AccountStorage::AddAccountInfo("plain", std::nullopt);  // none is stored as null
    const std::string plain = Plain();
    EXPECT_NE(plain.find(R"("MobileAccount":"\u89d2\u8272@mobile")"), std::string::npos) << plain;
    EXPECT_NE(plain.find(R"("SerializedAccountInfo":null)"), std::string::npos) << plain;

    NewRun();
    // After the new run this answer has to come from the keychain; without the reset the list in
    // memory would answer and the decoding would go untested.
    auto [found, text] = AccountStorage::TryGetAccountInfo(role + "@mobile");
    EXPECT_TRUE(found);
    EXPECT_EQ(text, face);
    // Found with no text is a different answer from not found, which returns false with an empty
    // string.
    EXPECT_EQ(AccountStorage::TryGetAccountInfo("plain"), std::make_pair(true, std::optional<std::string>()));
    // A null name is found only by a null name.
    EXPECT_FALSE(AccountStorage::TryGetAccountInfo(std::nullopt).first);
    AccountStorage::AddAccountInfo(std::nullopt, "n");
    NewRun();
    EXPECT_EQ(AccountStorage::TryGetAccountInfo(std::nullopt),
              std::make_pair(true, std::optional<std::string>("n")));
}

// Adding a known name again replaces its text and moves it to the end but keeps its first
// timestamp. A is added at 1000.5, B at 2000 and A again at 3000: the order becomes B, A, the text
// of A becomes "a2", and its touchTimestamp stays 1000.5.
TEST_F(AccountStorageTest, TheListKeepsItsOrderAndFirstTimestampsAcrossRuns) {
    engine::clock::SetForTest(At(1000.5));
    AccountStorage::AddAccountInfo("A", "a1");
    engine::clock::SetForTest(At(2000));
    AccountStorage::AddAccountInfo("B", "b1");
    engine::clock::SetForTest(At(3000));
    AccountStorage::AddAccountInfo("A", "a2");
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A"}));

    NewRun();
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(AccountStorage::TryGetAccountInfo("A"), std::make_pair(true, std::optional<std::string>("a2")));
    // Names are compared with case, so "a" does not find "A".
    EXPECT_EQ(AccountStorage::TryGetAccountInfo("a"), std::make_pair(false, std::optional<std::string>("")));
    auto again = Storager::Decode(Stored());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->back().segment.touchTimestamp, 1000.5);  // A's first addition
    EXPECT_EQ(again->back().segment.LastLoginTimestamp, 0);

    // Removing an unknown account writes nothing.
    Keychain::SaveUserData(Storager::DataKey(), kOneAccount);
    // The planted value differs from the list in memory, B and A, so a needless write would show
    // up as a changed stored value.
    AccountStorage::RemoveAccountInfo("nobody");
    EXPECT_EQ(Stored(), kOneAccount);  // the list in memory was not written over it

    // Removal works on the list in memory and not on the value just planted in the keychain, which
    // is why A is what remains.
    AccountStorage::RemoveAccountInfo("B");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
    AccountStorage::DeleteLastAccountInfo();
    EXPECT_EQ(Names(), std::vector<std::string>{});
    // An emptied list is stored as an encrypted empty list; the keychain entry is not deleted.
    EXPECT_EQ(Stored(), kEmptyList);
    AccountStorage::DeleteLastAccountInfo();  // on an empty list: written, nothing raised
    EXPECT_EQ(Stored(), kEmptyList);

    AccountStorage::AddAccountInfo("C", "c");
    AccountStorage::ClearAccountInfo();
    EXPECT_EQ(Stored(), kEmptyList);
    // Reading again after a reset shows that clearing reached the keychain and not just memory.
    NewRun();
    EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(AccountStorageTest, TheListSurvivesTheProcessThatWroteIt) {
    const std::string role = "\xE8\xA7\x92\xE8\x89\xB2";  // 角色
    // The child's memory is not shared with this process, so the keychain is the one way the
    // accounts can get here. Nothing in this test may read the list before the child has finished:
    // that would load an empty list into memory, and the checks below would see it instead of the
    // stored one.
    ASSERT_EQ(testkit::InChild([&] {
                  AccountStorage::AddAccountInfo("abcd1234efgh@mobile", "{\"role\":\"" + role + "\"}");
                  AccountStorage::AddAccountInfo("13812345678", "r2");
              }),
              0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"abcd1234efgh@mobile", "13812345678"}));
    EXPECT_EQ(AccountStorage::TryGetAccountInfo("abcd1234efgh@mobile").second, "{\"role\":\"" + role + "\"}");
}

// A value that cannot be read counts as an empty list, but it is not lost: the first write that
// would replace it copies it to a second keychain key. Reading alone, or removing an unknown name,
// leaves both entries as they are.
TEST_F(AccountStorageTest, AnUnreadableStoredValueIsKeptAside) {
    const std::string key = VAvivozozo::Secrets::Get(Storager::kEncryptKeySetting);
    // The values fail at successive stages: hexadecimal, block size, padding, JSON, then the shape
    // of the list. The third is 18 digits, or 9 bytes, where DES needs multiples of 8. The foreign
    // key has the 8 characters DES takes, so encrypting works and it is the decryption that fails.
    const std::vector<std::string> unreadable = {
        "ZZ",                            // not hexadecimal
        "2A961AE73B0743D",               // odd length
        "2A961AE73B0743D92A",            // not whole blocks
        Des::Encrypt("[]", "other-k1"),  // another key: bad padding
        Des::Encrypt("not json", key),
        Des::Encrypt(R"({"a":1})", key),  // not a list
        Des::Encrypt(R"([1])", key),      // an element of the wrong shape
        Des::Encrypt(R"([{"AccountInfo":{"MobileAccount":5}}])", key),
        Des::Encrypt(R"([{"AccountInfo":{},"Segment":{"touchTimestamp":"x"}}])", key),
    };
    const std::string aside = Storager::DataKey() + Storager::kUnreadableSuffix;
    for (const std::string& value : unreadable) {
        // Each value needs a fresh run, because both the loaded list and the fact that a copy was
        // already made belong to the run. Emptying the second key and the log keeps the previous
        // value's traces out of this round's checks.
        NewRun();
        Keychain::SaveUserData(aside, "");
        Keychain::SaveUserData(Storager::DataKey(), value);
        log.Clear();
        // This read is what loads the planted value and so logs the error.
        EXPECT_EQ(Names(), std::vector<std::string>{}) << value;
        EXPECT_TRUE(log.Contains("账号数据读取错误")) << value;
        AccountStorage::RemoveAccountInfo("x");  // nothing to write
        EXPECT_EQ(Keychain::LoadUserData(aside), "") << value;
        // The first real write: the unreadable text must be copied before the new list takes its
        // place.
        AccountStorage::AddAccountInfo("A", "a");
        EXPECT_EQ(Keychain::LoadUserData(aside), value);
        EXPECT_EQ(Names(), std::vector<std::string>{"A"});
        // Kept aside once: later writes of the run leave the copy alone.
        Keychain::SaveUserData(aside, "checked");
        AccountStorage::AddAccountInfo("B", "b");
        EXPECT_EQ(Keychain::LoadUserData(aside), "checked");
        // The error message may describe the failure but must not give away the encryption key.
        EXPECT_FALSE(log.Contains(key)) << "no key in the log";
    }
    // Absent members read as none; an empty value is an empty list, nothing kept aside.
    NewRun();
    Keychain::SaveUserData(Storager::DataKey(),
                           Des::Encrypt(R"([{"AccountInfo":{"MobileAccount":"m"}}])", key));
    // A missing segment or text is accepted, while the same members with a wrong type made the
    // whole list unreadable above.
    EXPECT_EQ(Names(), std::vector<std::string>{"m"});
    NewRun();
    Keychain::SaveUserData(aside, "");
    Keychain::SaveUserData(Storager::DataKey(), "");
    AccountStorage::AddAccountInfo("A", "a");
    EXPECT_EQ(Keychain::LoadUserData(aside), "");
}

TEST_F(AccountStorageTest, TheScriptsUseTheFacade) {
    lua::State state;
    BindAccounts(state);
    // The raw string leaves the backslashes to Lua, whose decimal escapes 232 167 146 are the
    // bytes E8 A7 92. The returned list counts from 0 and has Count, unlike a Lua table. A nil
    // name or text passes through as null, so a nil text with found true is a real entry.
    state.DoString(R"(
        local S = KVPublic.AccountStorage.AccountStorage
        S.AddAccountInfo("g1@mobile", "{\"role\":\"\232\167\146\232\137\178\"}")
        S.AddAccountInfo("g2@mobile", "two")
        local found, text = S.TryGetAccountInfo("g1@mobile")
        assert(found == true and text == "{\"role\":\"\232\167\146\232\137\178\"}", tostring(text))
        found, text = S.TryGetAccountInfo("nobody")
        assert(found == false and text == "", tostring(text))
        local list = S.GetTotalAccountInfo()
        assert(list.Count == 2 and list[0].MobileAccount == "g1@mobile" and list[1].SerializedAccountInfo == "two")
        S.RemoveAccountInfo("g1@mobile")
        S.DeleteLastAccountInfo()
        assert(S.GetTotalAccountInfo().Count == 0)
        S.AddAccountInfo(nil, nil)
        found, text = S.TryGetAccountInfo(nil)
        assert(found == true and text == nil)
        S.ClearAccountInfo()
    )");
    EXPECT_EQ(Stored(), kEmptyList);
}

}  // namespace
