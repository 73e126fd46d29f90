// The device identifier: decoding and validating the service's reply, the keychain key, the facade's cache
// and keychain, the request's walk over main and backup addresses against loopback doubles, and the facade
// from Lua.
#include "accounts/identifier/UniqueIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/identifier/AsyncHttpRequest.h"
#include "accounts/identifier/ComponentFactory.h"
#include "accounts/identifier/Utilities.h"
#include "accounts/lua/AccountsLua.h"
#include "engine/Errors.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/keychain/Keychain.h"
#include "lua/Lua.h"
#include "net/standins/UniqueIdentifier.h"
#include "testkit/HttpServer.h"
#include "testkit/ShippedSettings.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/TestDomain.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace {

using KVPublic::DataCenter::Domain::DomainManager;
using KVPublic::Keychain::Keychain;
using KVPublic::UniqueIdentifier::UniqueIdentifier;
using KVPublic::UniqueIdentifier::Core::AsyncHttpRequest;
using KVPublic::UniqueIdentifier::Core::Utilities;
using Urls = std::vector<std::string>;

// The doubles answer on this path only, and the tests count requests by it, so both sides have to
// use the same constant.
constexpr const char* kPath = "/mpf/ios_getidentifier";

// What a callback received.
struct Received {
    // A count rather than a flag, so a test can tell no call from one call and notice a second
    // one.
    int calls = 0;
    bool ok = false;
    std::string uid;
    // The handler holds a pointer to this object, so a Received must stay alive until its request
    // has ended. The tests wait for the callback before it goes out of scope.
    KVPublic::UniqueIdentifier::IdentifierReceivedHandler Handler() {
        return [this](bool o, std::string u) {
            ++calls;
            ok = o;
            uid = std::move(u);
        };
    }
};

// The identifier service on loopback: answers each request with the next scripted reply, or, with none left,
// a fresh identifier from its queue encoded as the service does ("0," and upper-case hexadecimal).
class IdentifierDouble {
public:
    IdentifierDouble() {
        // This runs on the server's threads while the test fills the queues from its own, so the
        // lock is held from choosing a reply to taking it out of its queue.
        server.Respond([this](const testkit::RecordedRequest& r) -> std::shared_ptr<const testkit::Reply> {
            // Returning before the queues are touched means a request to another path uses up
            // neither a scripted reply nor an identifier.
            if (r.path != kPath) return nullptr;
            std::lock_guard lock(mutex);
            auto reply = std::make_shared<testkit::Reply>();
            // Scripted replies go first and leave the identifiers alone. After three scripted
            // failures the fourth request still gets the first queued identifier.
            if (!scripted.empty()) {
                *reply = scripted.front();
                scripted.pop_front();
            } else {
                // With an empty queue the double still succeeds: "abcd1234efgh" has 12 characters,
                // within the accepted 8 to 16. A test that wants failures has to script enough of
                // them.
                reply->body = Encode(uids.empty() ? "abcd1234efgh" : uids.front());
                if (!uids.empty()) uids.pop_front();
            }
            return reply;
        });
        // Started only after the responder is set, so no request can arrive before there is
        // something to answer it.
        server.Start();
    }
    // The server's threads use what follows it: they end first.
    ~IdentifierDouble() { server.Stop(); }
    // Padding fills the last 8-byte block or adds a whole one: 12 characters become 16 bytes and
    // 32 hexadecimal digits, 16 characters become 24 bytes and 48 digits. The key is read on each
    // call, so the settings path must be set before the first identifier is encoded.
    static std::string Encode(std::string_view uid) {
        const std::string key = VAvivozozo::Secrets::Get(Utilities::kDesKeySetting);
        return "0," + engine::text::HexUpper(
                          engine::crypto::DesEcbEncrypt(engine::AsBytes(key), engine::AsBytes(uid)));
    }
    // Queues the same reply several times. One attempt takes one entry, so the number says how
    // many attempts in a row this server spoils.
    void Script(testkit::Reply reply, int times = 1) {
        std::lock_guard lock(mutex);
        for (int i = 0; i < times; ++i)
            scripted.push_back(reply);
    }
    // Includes the requests that were answered with a scripted failure, so it counts attempts, not
    // successes.
    size_t Count() const { return server.Requests(kPath).size(); }
    // Drops the scripted replies left over and the recorded requests, so counting starts from zero
    // again. Identifiers still queued are kept.
    void Reset() {
        std::lock_guard lock(mutex);
        scripted.clear();
        server.ClearRequests();
    }
    // The identifiers to hand out next (the server's thread reads them).
    void Uids(std::deque<std::string> next) {
        std::lock_guard lock(mutex);
        uids = std::move(next);
    }

    testkit::HttpServer server;
    // Guards the two queues below, which the test thread and the server's threads both change.
    std::mutex mutex;
    std::deque<testkit::Reply> scripted;
    std::deque<std::string> uids;
};

testkit::Reply Status(int status) {
    testkit::Reply r;
    r.status = status;
    // The body is no identifier either, so it could not be decoded even if the status were
    // overlooked.
    r.body = "<html>error</html>";
    return r;
}

// The facade, the current domain and the settings path are static and would carry over from test
// to test, so the fixture resets the facade and the domain both before and after each one.
class UniqueIdentifierTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The cipher key comes from these settings, and both the doubles' encoding and the
        // decoding of replies depend on it.
        VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
        UniqueIdentifier::ResetForTest();
        DomainManager::currentDomain.reset();
    }
    void TearDown() override {
        UniqueIdentifier::ResetForTest();
        DomainManager::currentDomain.reset();
        // One test forbids plain HTTP. The doubles have plain HTTP addresses, so without this line
        // the tests after it would have their requests refused.
        DomainManager::PlainHttpAllowed(true);
        NetTest::TearDown();
    }
    // Sets the domain through the facade and not through DomainManager, because the asynchronous
    // calls accept only a domain set this way.
    void Use(Urls urls, Urls backups) {
        UniqueIdentifier::SetDomain(
            std::make_shared<accountstest::TestDomain>(std::move(urls), std::move(backups)));
    }
    // Reads the keychain directly, past the facade's cache, so a test can tell what was stored
    // from what is merely remembered.
    static std::string Stored() { return Keychain::LoadUserData(Utilities::DeviceUidKey()); }
    static void Store(const std::string& v) { Keychain::SaveUserData(Utilities::DeviceUidKey(), v); }
    // Gives false when the calls have not come within the limit, so callers wrap it in ASSERT_TRUE
    // before they look at the result. More calls than asked for also pass.
    bool Wait(const Received& r, int calls = 1) {
        return StepUntil([&] { return r.calls >= calls; }, 20);
    }
    // Each running request is a component on one shared carrier. The number going back to zero
    // shows that finished requests remove themselves.
    static size_t Pending() {
        return KVPublic::UniqueIdentifier::Core::ComponentFactory::Carrier()
            ->GetComponents<AsyncHttpRequest>()
            .size();
    }

    // Separate servers with their own records, so the count on each shows which address list a
    // request came from.
    IdentifierDouble main, backup;
};

TEST(IdentifierReply, DecodesOnlyValidIdentifiers) {
    // This test does not use the fixture, so it sets up the settings itself and resets them at its
    // end.
    VAvivozozo::Secrets::Reset();
    VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
    struct Case {
        const char* reply;
        std::optional<std::string> uid;
    };
    // The "0," prefix is optional and the digits may be of either case. After decryption the
    // length must be 8 to 16: seven characters still fill one block and 17 fill three, so both
    // decrypt properly and are refused for their length alone.
    const std::vector<Case> cases = {
        {"2A4FCAB160E6784BBA62A0D4B10CC377", "abcd1234"},
        {"0,2A4FCAB160E6784B81AE93BA05DF00E4", "abcd1234efgh"},
        {"2a4fcab160e6784b81ae93ba05df00e4", "abcd1234efgh"},
        {"0,128BBEB779F52EDEC24018719A3AFC0DBA62A0D4B10CC377", "abcdefgh12345678"},  // 16, the longest
        {"A080BEFA26A64BFD", std::nullopt},                                          // 7 characters
        {"128BBEB779F52EDE9C4E01C3413C255F66D0C4FEB232C385", std::nullopt},          // 17 characters
        {"", std::nullopt},
        {"0,", std::nullopt},
        {"0,ABC", std::nullopt},                                 // odd length
        {"0,ZZ4FCAB160E6784B", std::nullopt},                    // not hexadecimal
        {"0,2A4FCAB160E6784B", std::nullopt},                    // one block without valid padding
        {"0,2A4FCAB160E678", std::nullopt},                      // not whole blocks
        {"{\"code\":-93}", std::nullopt},                        // the service's error body
        {"0,0,2A4FCAB160E6784BBA62A0D4B10CC377", std::nullopt},  // one prefix only
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utilities::DecodeReply(c.reply), c.uid) << c.reply;

    // Bytes outside "!".."~" make an identifier invalid, non-ASCII ones included (never read as "?").
    for (std::string uid : {std::string("abcd 1234"), std::string("abcd\x80\x31\x32\x33\x34"),
                            std::string("abcd\xC3\xA9"
                                        "1234"),
                            std::string("abcd1234\n")})
        EXPECT_EQ(Utilities::DecodeReply(IdentifierDouble::Encode(uid)), std::nullopt) << uid;

    // Caught by hand because the message is checked too, which EXPECT_THROW cannot do. DESDecrypt
    // throws on input for which DecodeReply merely gives none, so a direct caller has to expect
    // exceptions.
    try {
        Utilities::DESDecrypt("");
        ADD_FAILURE() << "no error";
    } catch (const engine::MissingArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("The string which needs to be decrypted can not be null"),
                  std::string::npos);
    }
    EXPECT_THROW(Utilities::DESDecrypt("0,AB"), engine::FormatError);
    VAvivozozo::Secrets::Reset();
}

TEST(IdentifierReply, TheKeychainKeyFollowsThePlatform) {
    // The platform is changed below on the shared device record, so it is reset here and again
    // after the loops.
    engine::ResetDevice();
    using P = engine::PlatformKind;
    // The Apple kinds share one key, the editor included, and all the others in the second loop
    // share another. An identifier is found again only under the key it was saved with, so a
    // changed mapping would lose stored ones.
    for (P p : {P::IPhonePlayer, P::OSXPlayer, P::OSXEditor}) {
        engine::Device().platform = p;
        EXPECT_EQ(Utilities::DeviceUidKey(), "wqgira.8AdZp5hg");
    }
    for (P p : {P::Android, P::LinuxPlayer, P::LinuxEditor, P::WindowsPlayer, P::WindowsEditor, P::Other}) {
        engine::Device().platform = p;
        EXPECT_EQ(Utilities::DeviceUidKey(), "mpt.ybaork.oekkklxclfsy");
    }
    engine::ResetDevice();
}

TEST_F(UniqueIdentifierTest, AStoredIdentifierIsUsedWhenItHasAValidLength) {
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    Store("abcd1234efgh");
    EXPECT_EQ(UniqueIdentifier::GetDeviceUid(), "abcd1234efgh");
    Received r;
    UniqueIdentifier::GetDeviceUidAsync(r.Handler());
    // The callback runs before the asynchronous call returns, which is why there is no Wait here.
    EXPECT_EQ(r.calls, 1);  // at once, without a request
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.uid, "abcd1234efgh");
    EXPECT_EQ(Pending(), 0u);

    // Stored values of 7 or 17 characters read as none, and a new one is fetched and stored.
    for (const char* bad : {"abcdefg", "abcdefghijklmnopq"}) {
        // Forgets the identifier remembered from the steps before. Otherwise the facade would
        // answer from its cache and never look at the bad value stored below.
        UniqueIdentifier::ResetForTest();
        Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
        Store(bad);
        // The synchronous read starts no fetch: it gives an empty text and leaves fetching to the
        // asynchronous call.
        EXPECT_EQ(UniqueIdentifier::GetDeviceUid(), "") << bad;
        main.Uids({"fresh0001"});
        Received fetched;
        UniqueIdentifier::GetDeviceUidAsync(fetched.Handler());
        ASSERT_TRUE(Wait(fetched));
        EXPECT_TRUE(fetched.ok);
        EXPECT_EQ(fetched.uid, "fresh0001");
        // The fetched identifier replaces the bad one in the keychain, so the next start would
        // find it there.
        EXPECT_EQ(Stored(), "fresh0001");
        EXPECT_EQ(UniqueIdentifier::GetDeviceUid(), "fresh0001");
    }
    // One request for each of the two bad values. The valid stored identifier at the start caused
    // none.
    EXPECT_EQ(main.Count(), 2u);
    // Stepped rather than checked at once, since a request's component may still be there when its
    // callback runs.
    EXPECT_TRUE(StepUntil([] { return Pending() == 0; }));
}

TEST_F(UniqueIdentifierTest, AsynchronousCallsNeedTheIdentifiersOwnSetDomain) {
    // A valid identifier is already stored, so the errors below can come only from the missing
    // domain. The domain is required even when no request would be needed.
    Store("abcd1234efgh");
    // The environment set through the slot alone (as the account system's SetDomain does) is not enough.
    DomainManager::SetDomain(std::make_shared<accountstest::TestDomain>(Urls{main.server.BaseUrl()}, Urls{}));
    Received r;
    // Both calls have the same signature, so one loop covers them.
    for (auto call : {&UniqueIdentifier::GetDeviceUidAsync, &UniqueIdentifier::GetNewUniqueIdentifierAsync}) {
        try {
            // The refusal is an exception thrown to the caller and not a failure passed to the
            // callback, so the call count must stay zero.
            call(r.Handler());
            ADD_FAILURE() << "no error";
        } catch (const engine::InvalidOperation& e) {
            EXPECT_STREQ(e.what(), UniqueIdentifier::kNotInited);
        }
    }
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(UniqueIdentifier::GetDeviceUid(), "abcd1234efgh");  // the synchronous read needs nothing
}

TEST_F(UniqueIdentifierTest, ANewIdentifierLeavesTheStoredOneAndClearingForgetsIt) {
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    Store("abcd1234efgh");
    main.Uids({"abcd1234efg2"});
    Received r;
    // Asks the service even though a valid identifier is stored, and hands the answer only to the
    // callback.
    UniqueIdentifier::GetNewUniqueIdentifierAsync(r.Handler());
    ASSERT_TRUE(Wait(r));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.uid, "abcd1234efg2");
    EXPECT_EQ(Stored(), "abcd1234efgh");
    Received cached;
    UniqueIdentifier::GetDeviceUidAsync(cached.Handler());
    // Neither the cache nor the keychain took over the new identifier. A caller that wants to keep
    // it has to do so itself.
    EXPECT_EQ(cached.uid, "abcd1234efgh");

    // An invalid new identifier is a failure.
    main.Uids({"short"});
    Received bad;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(bad.Handler());
    ASSERT_TRUE(Wait(bad));
    // "short" has five characters, so it decrypts without error and then fails the length rule.
    // The callback gets an empty text, not the refused identifier.
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.uid, "");

    UniqueIdentifier::ClearDeviceUid();
    // Clearing must empty both places. With the keychain alone emptied, this read would still find
    // the cached identifier.
    EXPECT_EQ(UniqueIdentifier::GetDeviceUid(), "");
    EXPECT_EQ(Stored(), "");
    // The game connection's identifier is this one (the install hands it over).
    Store("abcd1234efg3");
    // The leading "::" picks the class in the global namespace. Without it the using declaration
    // above would select the facade itself.
    EXPECT_EQ(::UniqueIdentifier::GetDeviceUid(), "abcd1234efg3");
}

TEST_F(UniqueIdentifierTest, AnUnusableReplyStoresNothingAndEmptiesTheCache) {
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    Store("abcdefg");  // 7 characters: a fetch follows
    // Every round sends a request of its own, since a failure leaves nothing in the cache to
    // answer the next call.
    for (const char* body : {"", "0,", "0,ABC", "{\"code\":-93}", "0,2A4FCAB160E6784B"}) {
        testkit::Reply reply;
        reply.body = body;
        main.Script(reply);
        Received r;
        UniqueIdentifier::GetDeviceUidAsync(r.Handler());
        ASSERT_TRUE(Wait(r)) << body;
        EXPECT_FALSE(r.ok) << body;
        EXPECT_EQ(r.uid, "");
        // The unusable stored value is neither cleared nor overwritten, so a failed fetch leaves
        // the keychain as it was.
        EXPECT_EQ(Stored(), "abcdefg") << body;
    }
    main.Uids({"abcdefghijklmnopq"});  // 17 characters from the service
    Received r;
    UniqueIdentifier::GetDeviceUidAsync(r.Handler());
    ASSERT_TRUE(Wait(r));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Stored(), "abcdefg");
    // Five unusable bodies and one identifier that is too long make six requests, one for each
    // call. Only attempts without a usable HTTP answer are repeated; content that fails to decode
    // is final.
    EXPECT_EQ(main.Count(), 6u);  // a reply that arrived is not retried
    EXPECT_EQ(backup.Count(), 0u);
}

TEST_F(UniqueIdentifierTest, CallersWhileAFetchIsInFlightShareItsResult) {
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    // Two different identifiers are queued, so a second request would show: the second caller
    // would then get "abcd1234efg2".
    main.Uids({"abcd1234efgh", "abcd1234efg2"});
    Received a, b;
    UniqueIdentifier::GetDeviceUidAsync(a.Handler());
    UniqueIdentifier::GetDeviceUidAsync(b.Handler());
    ASSERT_TRUE(Wait(a));
    ASSERT_TRUE(Wait(b));
    EXPECT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.uid, "abcd1234efgh");
    EXPECT_EQ(b.uid, "abcd1234efgh");
    EXPECT_EQ(Stored(), "abcd1234efgh");
    // The second call came while the first was still waiting and joined it, so a single request
    // served both callbacks.
    EXPECT_EQ(main.Count(), 1u);

    // A callback that throws does not keep the others from theirs.
    UniqueIdentifier::ClearDeviceUid();
    // The second identifier is still in the queue, so receiving it below proves that clearing led
    // to a new fetch.
    Received c;
    // Registered before the good handler, so that the later caller is the one who would lose its
    // result if the exception got through.
    UniqueIdentifier::GetDeviceUidAsync([](bool, std::string) { throw std::runtime_error("caller fault"); });
    UniqueIdentifier::GetDeviceUidAsync(c.Handler());
    ASSERT_TRUE(Wait(c));
    EXPECT_EQ(c.uid, "abcd1234efg2");
    // The exception goes to the log, which is the only place where it shows.
    EXPECT_TRUE(log.Contains("caller fault"));
}

TEST_F(UniqueIdentifierTest, FailedAttemptsWalkMainThenBackupAddresses) {
    IdentifierDouble main2, backup2;
    // There are six attempts in all, so six failures on each server are enough to keep any of them
    // from falling back to a valid identifier.
    for (IdentifierDouble* d : {&main, &main2, &backup, &backup2})
        d->Script(Status(500), 6);
    Use({main.server.BaseUrl(), main2.server.BaseUrl()}, {backup.server.BaseUrl(), backup2.server.BaseUrl()});
    Received r;
    UniqueIdentifier::GetDeviceUidAsync(r.Handler());
    ASSERT_TRUE(Wait(r));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.uid, "");
    // Attempt 1 and reconnect 2 on the first main address, reconnect 1 on the second; reconnects 3 to 5 on
    // the backups, from a random one on in turn: one backup twice, the other once.
    EXPECT_EQ(main.Count(), 2u);
    // The addresses of a list are taken in turn: first, second, first again. That makes two
    // requests on the first main address and one here.
    EXPECT_EQ(main2.Count(), 1u);
    EXPECT_EQ(backup.Count() + backup2.Count(), 3u);
    // Three attempts taken in turn over two backups give 2 and 1, whichever comes first. The
    // starting address is random, so only the sum and the smaller count can be checked.
    EXPECT_GE(std::min(backup.Count(), backup2.Count()), 1u);
    EXPECT_TRUE(log.Contains("网络异常：向服务器" + main.server.Url(kPath) + "请求失败，原因："));
    EXPECT_TRUE(log.Contains(", 尝试重连, 第5次"));
    // The first attempt carries no number and the reconnects run from 1 to 5, so a sixth must
    // never appear.
    EXPECT_FALSE(log.Contains("第6次"));
    EXPECT_TRUE(log.Contains("向http服务器请求失败, 已超过5次最大重连次数"));
    EXPECT_TRUE(StepUntil([] { return Pending() == 0; }));

    // One main and one backup address: three attempts on each.
    main.Reset();
    // The walk above used only some of the six failures scripted on each server. The rest would be
    // served before the new ones and spoil the counts below.
    backup.Reset();
    // A 404 is retried just like a 500.
    main.Script(Status(404), 3);
    backup.Script(Status(500), 2);  // the last attempt succeeds
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    Received ok;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(ok.Handler());
    ASSERT_TRUE(Wait(ok));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(main.Count(), 3u);
    // Two failures and the success that follows. The sixth attempt is the last one allowed, so a
    // third failure here would have ended the request.
    EXPECT_EQ(backup.Count(), 3u);
}

TEST_F(UniqueIdentifierTest, EmptyListsRefusedPortsAndPlainHttpEndWithAFailure) {
    // No main address: a failure at the next frame, no request.
    Use({}, {backup.server.BaseUrl()});
    Received none;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(none.Handler());
    // Even with nothing to ask, the failure is not reported from inside the call, so callers need
    // not expect their handler before the call returns.
    EXPECT_EQ(none.calls, 0);
    ASSERT_TRUE(Wait(none));
    EXPECT_FALSE(none.ok);
    // No backup address: the three main attempts, then the failure.
    main.Script(Status(500), 3);
    Use({main.server.BaseUrl()}, {});
    Received noBackup;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(noBackup.Handler());
    ASSERT_TRUE(Wait(noBackup));
    EXPECT_FALSE(noBackup.ok);
    // Without a backup list the request ends after its three main attempts; the reconnects left
    // over are not spent on the main address.
    EXPECT_EQ(main.Count(), 3u);
    // Refusing ports: six attempts without delay, then the failure.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testkit::HttpServer::RefusedPort());
    Use({refused}, {refused});
    // Cleared so that the reconnect number looked for below can come only from this part.
    log.Clear();
    Received down;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(down.Handler());
    ASSERT_TRUE(Wait(down));
    EXPECT_FALSE(down.ok);
    EXPECT_TRUE(log.Contains("第5次"));
    // The first part did name the backup server, so this also shows that an empty main list ends
    // the request before any backup is tried.
    EXPECT_EQ(backup.Count(), 0u);
    // Plain HTTP refused by the build setting: no request at all.
    DomainManager::PlainHttpAllowed(false);
    Use({main.server.BaseUrl()}, {backup.server.BaseUrl()});
    Received plain;
    UniqueIdentifier::GetNewUniqueIdentifierAsync(plain.Handler());
    ASSERT_TRUE(Wait(plain));
    EXPECT_FALSE(plain.ok);
    // Still the three requests from the part without a backup address, so the refused one never
    // reached the server.
    EXPECT_EQ(main.Count(), 3u);
    EXPECT_TRUE(log.Contains("plain-HTTP account address refused"));
    EXPECT_TRUE(StepUntil([] { return Pending() == 0; }));
}

TEST_F(UniqueIdentifierTest, FaultsOfTheAccountServiceAreRetriedOnMainThenBackup) {
    // Each of these ends an attempt: the three main attempts fail, the backup answers the fourth.
    using S = testkit::AccountService;
    // Two mebibytes, 2097152 bytes, which is twice the limit of 1048576 named in the log line
    // checked after the loop.
    testkit::Reply huge = S::Json(std::string(2u << 20, 'A'));
    for (const testkit::Reply& fault : {huge, S::Unanswered(), S::Status(404)}) {
        // A new service in each round, so the counts start at zero and no scripted fault is left
        // from the round before.
        S service;
        service.Script(S::Side::Main, kPath, fault, 3);
        // This identifier is for the fourth attempt, the first one on the backup side. The three
        // scripted faults on the main side do not use it up.
        service.QueueIdentifiers({"abcd1234efg7"});
        Use({service.MainUrl()}, {service.BackupUrl()});
        Received r;
        UniqueIdentifier::GetNewUniqueIdentifierAsync(r.Handler());
        ASSERT_TRUE(Wait(r));
        EXPECT_TRUE(r.ok) << fault.status;
        EXPECT_EQ(r.uid, "abcd1234efg7");
        EXPECT_EQ(service.Count(kPath, S::Side::Main), 3u);
        EXPECT_EQ(service.Count(kPath, S::Side::Backup), 1u);
        EXPECT_EQ(service.Calls(kPath)[0].query, "");  // the bare request: no query, no signature
    }
    // Checked once after the loop, as the log keeps the lines of all three rounds.
    EXPECT_TRUE(log.Contains("body larger than 1048576 bytes"));
}

TEST_F(UniqueIdentifierTest, AnAttemptPastItsTimeOutIsRetried) {
    testkit::Reply slow;
    // The reply is held back for longer than the attempt may last, so the first address fails by
    // its time-out and not by a bad answer.
    slow.stallBeforeHead = std::chrono::milliseconds(3000);
    main.Script(slow);
    IdentifierDouble main2;
    main2.Uids({"abcd1234efgh"});
    Received r;
    // Calls the request directly, past the facade. It takes full addresses with the path, where a
    // domain holds only the base ones, and there are no backups here.
    AsyncHttpRequest::Get({main.server.Url(kPath), main2.server.Url(kPath)}, {}, r.Handler(), 1, 1);
    ASSERT_TRUE(Wait(r));
    EXPECT_TRUE(r.ok);
    // The request hands over the raw reply text. Decoding is done by the facade, so the test has
    // to do it here itself.
    EXPECT_EQ(Utilities::DecodeReply(r.uid), "abcd1234efgh");
    EXPECT_EQ(main2.Count(), 1u);
}

TEST_F(UniqueIdentifierTest, TheScriptsUseTheFacade) {
    main.Uids({"abcd1234efgh"});
    lua::State state;
    BindAccounts(state);
    state.SetGlobal("Main", main.server.BaseUrl());
    state.SetGlobal("Backup", backup.server.BaseUrl());
    // A script has no other way to get a domain object, so this global builds one from a main and
    // a backup address. The std::function type spells out the signature for the binding.
    state.SetGlobal(
        "MakeDomain",
        std::function<std::shared_ptr<KVPublic::DataCenter::Domain::Domain>(std::string, std::string)>(
            [](std::string m, std::string b) {
                return std::make_shared<accountstest::TestDomain>(Urls{m}, Urls{b});
            }));
    // The first call is made on purpose before SetDomain, and its error must name that function.
    // Result is a global because the second script reads it, while U is local and has to be
    // fetched again there.
    state.DoString(R"(
        local U = KVPublic.UniqueIdentifier.UniqueIdentifier
        local ok, err = pcall(U.GetDeviceUidAsync, function() end)
        assert(not ok and err:find("SetDomain"), tostring(err))
        U.SetDomain(MakeDomain(Main, Backup))
        assert(U.GetDeviceUid() == "")
        U.GetDeviceUidAsync(function(success, uid) Result = {success, uid} end)
    )");
    // The callback lives in Lua, so the test watches the keychain to learn that the fetch is over.
    // The script below then checks that the callback has run as well.
    ASSERT_TRUE(StepUntil([&] { return Stored() == "abcd1234efgh"; }));
    state.DoString(R"(
        assert(Result[1] == true and Result[2] == "abcd1234efgh")
        local U = KVPublic.UniqueIdentifier.UniqueIdentifier
        assert(U.GetDeviceUid() == "abcd1234efgh")
        U.ClearDeviceUid()
        assert(U.GetDeviceUid() == "")
    )");
}

}  // namespace
