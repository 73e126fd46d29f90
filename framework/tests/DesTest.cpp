// The DES text cipher, checked against the openssl command and fixed vectors. The shipped keys are read from
// the settings file, never copied here; the fixed vectors are under a key of the test's own.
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

// The ciphertext is upper-case hex, two digits a byte. Texts shorter than a block, such as "game",
// give one 8-byte block and so 16 digits.
TEST_F(DesTest, Vectors) {
    EXPECT_EQ(Des::Encrypt("game", "testkey1"), "6AE98CD01B5216C2");
    EXPECT_EQ(Des::Encrypt("uid", "testkey1"), "1270F270811D37A5");
    EXPECT_EQ(Des::Encrypt("12345", "testkey1"), "11F90DAD8EABF198");
    // Eight characters fill a block exactly, so a whole block of padding follows: 16 bytes, 32
    // digits.
    EXPECT_EQ(Des::Encrypt("12345678", "testkey1"), "A0077FD72AEE9A9316C3B7294CCE37A3");
}

TEST_F(DesTest, AgreesWithTheOpensslCommand) {
    for (const std::string& key : {BackupKey(), PcKey(), std::string("testkey1")}) {
        const std::string hexKey = engine::text::HexLower(engine::AsBytes(key));
        // The lengths 1, 4, 8, 15 and 28 fall below, on and between the 8-byte block limits. The
        // texts go inside single quotes in a shell command, so a new one must not contain that
        // quote.
        for (std::string plain :
             {"g", "game", "exactly8", "fifteen chars!!", "a longer text of some length"}) {
            // The legacy provider holds single DES in OpenSSL 3, and naming one provider stops the
            // default from loading by itself, hence both. The od and tr steps turn the raw bytes
            // into one unbroken run of lower-case hex.
            auto r = fwtest::Run("printf '%s' '" + plain + "' | openssl enc -des-ecb -K " + hexKey +
                                 " -provider legacy -provider default | od -An -v -tx1 | tr -d ' \\n'");
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(engine::text::AsciiLower(Des::Encrypt(plain, key)), r.out) << plain;
        }
    }
}

TEST_F(DesTest, RoundTripsLengthsAndAscii) {
    const std::string key = BackupKey();
    for (int n = 1; n <= 16; ++n) {
        std::string plain(static_cast<size_t>(n), 'a' + static_cast<char>(n));
        std::string hex = Des::Encrypt(plain, key);
        // Padding adds 1 to 8 bytes: n = 7 gives 8 bytes (16 digits), n = 8 gives 16 bytes (32),
        // and n = 16 gives 24 bytes (48).
        EXPECT_EQ(hex.size(), n < 8 ? 16u : 32u + (n >= 16 ? 16u : 0u)) << n;
        EXPECT_EQ(Des::Decrypt(hex, key), plain);
        EXPECT_EQ(Des::Decrypt(engine::text::AsciiLower(hex), key), plain);
    }
    // Text beyond ASCII does not survive: each such character becomes one "?", whether it took two
    // bytes or three.
    EXPECT_EQ(Des::Decrypt(Des::Encrypt("caf\xC3\xA9 \xE4\xB8\xAD", key), key), "caf? ?");
}

TEST_F(DesTest, Errors) {
    const std::string key = BackupKey();
    try {
        Des::Encrypt("", key);
        FAIL();
    } catch (const engine::MissingArgumentError& e) {
        // The whole sentence is carried as the parameter name, so it must appear both there and in
        // the message.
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
    // A key must have exactly eight characters; five and nine are both refused.
    EXPECT_THROW(Des::Encrypt("x", "short"), engine::ArgumentError);
    EXPECT_THROW(Des::Encrypt("x", "nine char"), engine::ArgumentError);
    // Fifteen digits cannot form whole bytes, and the "G" in the next text is not a hex digit.
    EXPECT_THROW(Des::Decrypt("6AE98CD01B5216C", key), engine::FormatError);
    EXPECT_THROW(Des::Decrypt("6AE98CD01B5216CG", key), engine::FormatError);
    // "game" under "testkey1" does not decrypt under another key (its padding fails).
    const std::string sealed = "6AE98CD01B5216C2";
    EXPECT_THROW(Des::Decrypt(sealed, "wrongkey"), engine::FormatError);
    try {
        Des::Decrypt(sealed, "wrongkey");
    } catch (const engine::Error& e) {
        // The throw is already asserted above; this looks at the wording, which must reveal
        // neither the key nor the start of the ciphertext.
        EXPECT_EQ(std::string(e.what()).find("wrongkey"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find(sealed.substr(0, 8)), std::string::npos);
    }
}
