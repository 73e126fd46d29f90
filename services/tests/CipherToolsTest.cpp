// The DES, MD5 and RC4 utilities of the platform services, each checked against a second, independent cipher
// library (nettle) as well as against the fixed vectors the services' peers rely on.
#include <gtest/gtest.h>

#include <nettle/arcfour.h>

#include <string>

#include "engine/Errors.h"
#include "engine/text/Text.h"
#include "services/DesTool.h"
#include "services/PlatformUtil.h"
#include "services/RC4Tool.h"
#include "services/tests/IndependentCiphers.h"
#include "testkit/ShippedSettings.h"

using engine::AsBytes;
using engine::Bytes;
using engine::ToBytes;
using engine::text::HexLower;
using engine::text::HexUpper;
using KVPublic::GamePlatform::PlatformUtil;
using KVPublic::GamePlatform::RC4Tool;
using CachedDes = KVPublic::GamePlatform::DesTool;
using PerCallDes = ::DesTool;
using servicestest::NettleDesEcb;
using servicestest::NettleMd5;

namespace {

// The analytics envelope's shipped key, read from the settings file rather than copied.
const std::string kEnvelopeKey = testkit::ShippedSetting("BigDataCryptKey");
// The customer-service link's shipped key, likewise.
const std::string kLinkKey = testkit::ShippedSetting("CustomerServiceDesKey");

Bytes NettleRc4(std::string_view key, std::string_view plain) {
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    Bytes out(plain.size());
    arcfour_crypt(&ctx, plain.size(), out.data(), reinterpret_cast<const uint8_t*>(plain.data()));
    return out;
}

TEST(DesTools, VectorsAgreeWithAnIndependentDesAndBetweenBothForms) {
    struct Case {
        std::string key;
        std::string cutKey;  // the 8 characters that are the key
        const char* plain;
        const char* hex;  // lower-case, as the cached form renders it
    };
    const Case cases[] = {
        {kEnvelopeKey, kEnvelopeKey, "hello", "01a02ef588805b53"},
        {kLinkKey, kLinkKey, "", "9861b7b9b5043e37"},  // empty input: one block of padding
        {kLinkKey, kLinkKey, "abcdefg", "1ec27c65b7803299"},
        {kLinkKey, kLinkKey, "abcdefgh", "fb4415251f073ac99861b7b9b5043e37"},     // a whole block gains one
        {kEnvelopeKey + "-and-more", kEnvelopeKey, "hello", "01a02ef588805b53"},  // only 8 characters count
    };
    CachedDes cached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.plain);
        EXPECT_EQ(HexLower(NettleDesEcb(c.cutKey, c.plain)), c.hex);
        EXPECT_EQ(cached.Encrypt(std::string_view(c.plain), c.key), c.hex);
        EXPECT_EQ(HexLower(cached.Encrypt(AsBytes(c.plain), c.key)), c.hex);
        Bytes perCall = PerCallDes::Encrypt(AsBytes(c.plain), c.key);
        EXPECT_EQ(HexLower(perCall), c.hex);
        EXPECT_EQ(engine::ToText(PerCallDes::Decrypt(perCall, c.key)), c.plain);
        EXPECT_EQ(engine::ToText(cached.Decrypt(perCall, c.key)), c.plain);
    }
    // The customer-service link shows the per-call bytes in upper case.
    EXPECT_EQ(HexUpper(PerCallDes::Encrypt(AsBytes("abcdefg"), kLinkKey)), "1EC27C65B7803299");
}

TEST(DesTools, TheCachedCipherFollowsTheKeyItIsGiven) {
    CachedDes des;
    EXPECT_EQ(des.LastKey(), "");
    // Alternating keys: a cipher left keyed with the previous key would give that key's result.
    const std::string keys[] = {kEnvelopeKey, kEnvelopeKey, kLinkKey, kEnvelopeKey, kLinkKey + "-longer"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(des.Encrypt(AsBytes("record"), key), PerCallDes::Encrypt(AsBytes("record"), key));
        EXPECT_EQ(des.LastKey(), KVPublic::GamePlatform::CutDesKey(key));
    }
    des.ClearKeyRlate();
    EXPECT_EQ(des.LastKey(), "");
    EXPECT_EQ(des.Encrypt(std::string_view("hello"), kEnvelopeKey), "01a02ef588805b53");
    des.Clear();
    EXPECT_EQ(des.LastKey(), "");
}

TEST(DesTools, AKeyThatIsNot8BytesIsRefusedEveryTimeAndNeverCached) {
    const char* refused[] = {
        "short7c",             // 7 characters
        "",                    // no key
        "\xC3\xA9t\xC3\xA9s",  // "étés": 4 characters, 6 bytes
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",  // 8 characters, 16 bytes
        "abcdefg\xF0\x9F\x98\x80",  // the cut falls inside a surrogate pair
    };
    CachedDes des;
    des.Encrypt(AsBytes("x"), kEnvelopeKey);
    for (const char* key : refused) {
        SCOPED_TRACE(key);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(des.Encrypt(AsBytes("hello"), key), engine::ArgumentError);
            EXPECT_EQ(des.LastKey(), kEnvelopeKey);  // still keyed as before
        }
        EXPECT_THROW(PerCallDes::Encrypt(AsBytes("hello"), key), engine::ArgumentError);
    }
    EXPECT_EQ(des.Encrypt(std::string_view("hello"), kEnvelopeKey), "01a02ef588805b53");
}

TEST(DesTools, DecryptRefusesTextThatIsNotWholeBlocksOrBadlyPadded) {
    CachedDes des;
    Bytes cipher = PerCallDes::Encrypt(AsBytes("hello"), kEnvelopeKey);
    Bytes cut(cipher.begin(), cipher.end() - 1);
    EXPECT_THROW(des.Decrypt(cut, kEnvelopeKey), engine::FormatError);
    EXPECT_THROW(PerCallDes::Decrypt(cut, kEnvelopeKey), engine::FormatError);
    // One block whose last byte decrypts to 0: no valid padding.
    Bytes zeroPadded = PerCallDes::Encrypt(Bytes(8, 0), kEnvelopeKey);
    zeroPadded.resize(8);
    EXPECT_THROW(des.Decrypt(zeroPadded, kEnvelopeKey), engine::FormatError);
}

TEST(PlatformUtil, Md5IsLowerCaseHexOfTheUtf8Bytes) {
    const char* texts[] = {"", "abc", "s3cr3tactionloginnet1s3cr3t", "\xE7\x99\xBB\xE5\xBD\x95 login"};
    EXPECT_EQ(PlatformUtil::GetMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(PlatformUtil::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    for (const char* text : texts)
        EXPECT_EQ(PlatformUtil::GetMD5(text), NettleMd5(text)) << text;
}

TEST(RC4Tool, PublishedVectorsAgreeWithAnIndependentRc4) {
    struct Case {
        const char* key;
        const char* plain;
        const char* hex;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
    };
    RC4Tool rc4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        rc4.InitKey(c.key);
        Bytes out = rc4.Encrypt(AsBytes(c.plain));
        EXPECT_EQ(HexUpper(out), c.hex);
        EXPECT_EQ(out, NettleRc4(c.key, c.plain));
        rc4.InitKey(c.key);
        EXPECT_EQ(engine::ToText(rc4.Decrypt(out)), c.plain);
    }
}

TEST(RC4Tool, TheKeystreamRunsOnAcrossCallsUntilReset) {
    RC4Tool rc4;
    // Before any key the permutation is all zero: output equals input, with or without an empty key.
    EXPECT_EQ(engine::ToText(rc4.Encrypt(AsBytes("clear"))), "clear");
    rc4.InitKey("");
    EXPECT_EQ(engine::ToText(rc4.Encrypt(AsBytes("clear"))), "clear");

    const Bytes whole = NettleRc4("Secret", "Attack a");
    rc4.InitKey("Secret");
    Bytes first = rc4.Encrypt(AsBytes("Attac"));
    Bytes second = rc4.Encrypt(AsBytes("k a"));
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, whole);

    rc4.Reset();
    EXPECT_EQ(rc4.Encrypt(AsBytes("Attack a")), whole);
    // An empty key after a real one restarts that key's keystream.
    rc4.InitKey("");
    EXPECT_EQ(rc4.Encrypt(AsBytes("Attack a")), whole);
}

TEST(RC4Tool, KeystreamPositionsWrapAt256PastTheInt32Range) {
    RC4Tool near, far;
    near.InitKey("Key");
    far.InitKey("Key");
    for (uint64_t idx = 0; idx < 600; ++idx)
        ASSERT_EQ(near.GetKey(idx), far.GetKey(idx + (uint64_t{1} << 31) * 4)) << idx;
}

}  // namespace
