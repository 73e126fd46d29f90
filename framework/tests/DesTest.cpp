// The DES text cipher, checked against the openssl command and the published vectors.
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::Cryptography::Des;

class DesTest : public fwtest::FrameworkTest {
protected:
    std::string BackupKey() { return VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kKeychainSaveKey); }
    std::string PcKey() { return VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kKeychainPCKey); }
};

TEST_F(DesTest, Vectors) {
    EXPECT_EQ(Des::Encrypt("game", BackupKey()), "A0730AD94383F46B");
    EXPECT_EQ(Des::Encrypt("game", PcKey()), "A277FF115758FCEA");
    EXPECT_EQ(Des::Encrypt("uid", BackupKey()), "7BC09573229AB476");
    EXPECT_EQ(Des::Encrypt("12345", BackupKey()), "A69B8000846E1B36");
    EXPECT_EQ(Des::Encrypt("12345678", BackupKey()), "0F0A54F72FF12550EEAFB8A6F997ACEB");
}

TEST_F(DesTest, AgreesWithTheOpensslCommand) {
    const std::string key = BackupKey();
    const std::string hexKey = engine::text::HexLower(engine::AsBytes(key));
    for (std::string plain : {"g", "game", "exactly8", "fifteen chars!!", "a longer text of some length"}) {
        auto r = fwtest::Run("printf '%s' '" + plain + "' | openssl enc -des-ecb -K " + hexKey +
                             " -provider legacy -provider default | od -An -v -tx1 | tr -d ' \\n'");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(engine::text::AsciiLower(Des::Encrypt(plain, key)), r.out) << plain;
    }
}

TEST_F(DesTest, RoundTripsLengthsAndAscii) {
    const std::string key = BackupKey();
    for (int n = 1; n <= 16; ++n) {
        std::string plain(static_cast<size_t>(n), 'a' + static_cast<char>(n));
        std::string hex = Des::Encrypt(plain, key);
        EXPECT_EQ(hex.size(), n < 8 ? 16u : 32u + (n >= 16 ? 16u : 0u)) << n;
        EXPECT_EQ(Des::Decrypt(hex, key), plain);
        EXPECT_EQ(Des::Decrypt(engine::text::AsciiLower(hex), key), plain);
    }
    EXPECT_EQ(Des::Decrypt(Des::Encrypt("caf\xC3\xA9 \xE4\xB8\xAD", key), key), "caf? ?");
}

TEST_F(DesTest, Errors) {
    const std::string key = BackupKey();
    try {
        Des::Encrypt("", key);
        FAIL();
    } catch (const engine::MissingArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "The string which needs to be encrypted can not be null");
        EXPECT_NE(std::string(e.what()).find("The string which needs to be encrypted can not be null"),
                  std::string::npos);
    }
    try {
        Des::Decrypt("", key);
        FAIL();
    } catch (const engine::MissingArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("The string which needs to be decrypted can not be null"),
                  std::string::npos);
    }
    EXPECT_THROW(Des::Encrypt("x", "short"), engine::ArgumentError);
    EXPECT_THROW(Des::Encrypt("x", "nine char"), engine::ArgumentError);
    EXPECT_THROW(Des::Decrypt("A0730AD94383F46", key), engine::FormatError);
    EXPECT_THROW(Des::Decrypt("A0730AD94383F46G", key), engine::FormatError);
    EXPECT_THROW(Des::Decrypt("A0730AD94383F46B", "wrongkey"), engine::FormatError);
    try {
        Des::Decrypt("A0730AD94383F46B", "wrongkey");
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()).find("wrongkey"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("A0730AD9"), std::string::npos);
    }
}
