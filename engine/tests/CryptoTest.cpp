/*
 * Checks the ciphers, digests, key derivation and random bytes in three ways: against fixed known
 * answers, against the openssl and md5sum commands, and against each other in round trips. Both
 * the one-call functions, such as AesEcbEncrypt, and a Cipher object that keeps its key are used,
 * and they must agree. Keys and messages that aren't fixed come from a seeded generator, so a
 * failure repeats on the next run. The comparisons with outside tools need those commands to be
 * installed. Error tests also fix which exception type belongs to which kind of bad input.
 */
#include "engine/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/Errors.h"
#include "engine/tests/TestHelpers.h"
#include "engine/text/Text.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"

using namespace engine;
using namespace engine::crypto;
using engine::text::HexLower;
using testing_helpers::Hex;
using testing_helpers::RunCommand;
using testkit::TempFolder;

namespace {

// The same length and seed give the same bytes on every platform, as the standard fixes the output
// of mt19937. Only the low eight bits of each number are kept.
Bytes Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// ---- Block ciphers: standard known answers

TEST(CryptoAes, Fips197BlocksEncryptAndDecrypt) {
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    Bytes plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Cipher aes(Algorithm::Aes, Mode::Ecb, Hex(c.key));
        // ECB takes no IV, so an empty one is passed. Padding::None fits because the plain text is
        // exactly one block.
        EXPECT_EQ(HexLower(aes.Encrypt(plain, {}, Padding::None)), c.cipher);
        EXPECT_EQ(aes.Decrypt(Hex(c.cipher), {}, Padding::None), plain);
        // With padding, a whole block of plain text is followed by one block of padding.
        Bytes padded = AesEcbEncrypt(Hex(c.key), plain);
        ASSERT_EQ(padded.size(), 32u);
        // ECB encrypts each block on its own, so the added padding block leaves the first 16 bytes
        // as they were.
        EXPECT_EQ(HexLower(ByteView(padded).first(16)), c.cipher);
        EXPECT_EQ(AesEcbDecrypt(Hex(c.key), padded), plain);
    }
}

TEST(CryptoAes, Sp800_38aCbcVectors) {
    Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    // Four blocks of 16 bytes. In CBC each block depends on the one before, so an error in the
    // chaining shows from the second block on.
    Bytes plain =
        Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Cipher aes(Algorithm::Aes, Mode::Cbc, Hex(c.key));
        EXPECT_EQ(HexLower(aes.Encrypt(plain, iv, Padding::None)), c.cipher);
        EXPECT_EQ(aes.Decrypt(Hex(c.cipher), iv, Padding::None), plain);
        Bytes padded = AesCbcEncrypt(Hex(c.key), iv, plain);
        // 64 bytes of text and a full block of padding. The padding is last in the chain, so the
        // first 64 bytes still equal the unpadded result.
        ASSERT_EQ(padded.size(), 80u);
        EXPECT_EQ(HexLower(ByteView(padded).first(64)), c.cipher);
        EXPECT_EQ(AesCbcDecrypt(Hex(c.key), iv, padded), plain);
    }
}

TEST(CryptoDes, StandardVectorWithoutPadding) {
    Cipher des(Algorithm::Des, Mode::Ecb, Hex("133457799BBCDFF1"));
    EXPECT_EQ(HexLower(des.Encrypt(Hex("0123456789ABCDEF"), {}, Padding::None)), "85e813540f0ab405");
    EXPECT_EQ(des.Decrypt(Hex("85E813540F0AB405"), {}, Padding::None), Hex("0123456789abcdef"));
}

TEST(CryptoDes, ParityBitsAreIgnored) {
    // Flipping the low (parity) bit of every key byte leaves the key unchanged.
    Bytes key = Hex("133457799BBCDFF1"), flipped = key;
    for (auto& b : flipped)
        b ^= 1;
    // DES uses seven bits of each key byte, 56 in all, so both keys must give the same cipher
    // text.
    EXPECT_EQ(DesEcbEncrypt(key, AsBytes("game")), DesEcbEncrypt(flipped, AsBytes("game")));
}

// ---- Fixtures of the system's constants, each checked against the openssl command line as well; the shipped
// keys and salt are read from the settings file (testkit/ShippedSettings.h), never copied here

std::string OpensslHex(const std::string& args, ByteView input) {
    // The output is raw bytes, so it is turned into hexadecimal to be compared and printed as
    // text. The arguments join the command line as they stand, which is why callers pass keys in
    // hexadecimal.
    return HexLower(RunCommand("openssl " + args, input));
}

TEST(CryptoFixtures, AesEcbOfTheSystemKeysMatchesOpenssl) {
    // The Lua bundle key text, shaped as the package format does: padded with 'D' to 32 characters.
    std::string luaKey = testkit::ShippedSetting("LuaBundleKey").substr(0, 32);
    // The cut above and this fill together make exactly 32 characters, the key size of AES-256: a
    // text of 20 gets twelve 'D's, one of 40 loses its last eight.
    luaKey.resize(32, 'D');
    // The empty key text (32 'D') gives the format's published vector.
    EXPECT_EQ(HexLower(AesEcbEncrypt(AsBytes(std::string(32, 'D')), {})), "aac642991e8b03ba12ab6b2811f91a6e");
    for (const std::string& key : {std::string(32, 'D'), luaKey})
        for (const std::string plain : {"", "return 1"}) {
            SCOPED_TRACE((key == luaKey ? "the Lua bundle key / " : "the empty key / ") + plain);
            Bytes ours = AesEcbEncrypt(AsBytes(key), AsBytes(plain));
            // openssl enc pads by default in the same way as AesEcbEncrypt, so even the empty text
            // gives a block of 16 bytes on both sides.
            EXPECT_EQ(HexLower(ours),
                      OpensslHex("enc -aes-256-ecb -K " + HexLower(AsBytes(key)), AsBytes(plain)));
            EXPECT_EQ(ToText(AesEcbDecrypt(AsBytes(key), ours)), plain);
        }
}

TEST(CryptoFixtures, DesEcbOfTheSystemKeysMatchesOpenssl) {
    for (const char* name : {"KeychainSaveKey", "KeychainPCKey"}) {
        SCOPED_TRACE(name);
        const std::string key = testkit::ShippedSetting(name);
        // Stops the test here, since DesEcbEncrypt throws on a key of any other length.
        ASSERT_EQ(key.size(), 8u);
        Bytes ours = DesEcbEncrypt(AsBytes(key), AsBytes("game"));
        // OpenSSL 3 keeps DES in its legacy provider. Naming one provider turns off the automatic
        // loading of the default one, so both are named.
        EXPECT_EQ(HexLower(ours),
                  OpensslHex("enc -des-ecb -provider legacy -provider default -K " + HexLower(AsBytes(key)),
                             AsBytes("game")));
        EXPECT_EQ(ToText(DesEcbDecrypt(AsBytes(key), ours)), "game");
    }
}

TEST(CryptoFixtures, DefaultSaltAndItsKeyMatchOpenssl) {
    const std::string salt64 = testkit::ShippedSetting("AesDefaultSalt");
    auto salt = text::Base64Decode(salt64);
    // The decoded value is only read once it is known to exist.
    ASSERT_TRUE(salt);
    EXPECT_EQ(salt->size(), 16u);
    // The line end is added because openssl's base64 decoder reads whole lines and may give
    // nothing for an unfinished one.
    EXPECT_EQ(HexLower(*salt), OpensslHex("base64 -d", AsBytes(salt64 + "\n")));

    // SHA-1 yields 20 bytes at a time, so a 32-byte key takes one full block and part of a second.
    Bytes key = Pbkdf2HmacSha1(AsBytes("password"), *salt, 1000, 32);
    // openssl prints the key as upper-case hexadecimal pairs separated by colons.
    Bytes printed =
        RunCommand("openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt pass:password -kdfopt hexsalt:" +
                   HexLower(*salt) + " -kdfopt iter:1000 PBKDF2");
    // Keeping only the hexadecimal digits drops the colons and the line end and leaves 64 digits
    // for the 32 bytes.
    std::string digits;
    for (uint8_t c : printed)
        if (std::isxdigit(c)) digits += static_cast<char>(c);
    EXPECT_EQ(text::HexUpper(key), digits);
}

TEST(CryptoFixtures, Md5OfPubuserdataInItsThreeTextForms) {
    Md5Digest d = Md5(AsBytes("pubuserdata"));
    EXPECT_EQ(HexLower(d), "9fd89c0ffad1edae07db71e5823f7286");
    EXPECT_EQ(text::HexUpper(d), "9FD89C0FFAD1EDAE07DB71E5823F7286");
    // This form writes a byte below 16 with a single digit: 0f becomes f and 07 becomes 7, giving
    // 30 digits here instead of 32. It can't be turned back into bytes, since 01 12 and 11 02 both
    // read 112.
    EXPECT_EQ(text::HexLowerNoLeadingZero(d), "9fd89cffad1edae7db71e5823f7286");
    EXPECT_EQ(HexLower(d), OpensslHex("md5 -binary", AsBytes("pubuserdata")));
}

// ---- Round trips, the keyed context and errors

TEST(CryptoCipher, RoundTripsEveryLengthKeySizeAndMode) {
    struct Setup {
        Algorithm algorithm;
        Mode mode;
        size_t keySize;
    } setups[] = {{Algorithm::Aes, Mode::Ecb, 16}, {Algorithm::Aes, Mode::Ecb, 24},
                  {Algorithm::Aes, Mode::Ecb, 32}, {Algorithm::Aes, Mode::Cbc, 16},
                  {Algorithm::Aes, Mode::Cbc, 24}, {Algorithm::Aes, Mode::Cbc, 32},
                  {Algorithm::Des, Mode::Ecb, 8},  {Algorithm::Des, Mode::Cbc, 8}};
    uint32_t seed = 1;
    for (const auto& s : setups) {
        // Each use of the seed moves it on, so every key, IV and message differs while the whole
        // run stays repeatable.
        Cipher cipher(s.algorithm, s.mode, Random(s.keySize, seed++));
        size_t bs = cipher.BlockSize();
        Bytes iv = s.mode == Mode::Cbc ? Random(bs, seed++) : Bytes{};
        // Runs from empty to one byte past three blocks, which is 0 to 49 for AES and 0 to 25 for
        // DES.
        for (size_t n = 0; n <= 3 * bs + 1; ++n) {
            SCOPED_TRACE(testing::Message()
                         << "key " << s.keySize << " mode " << int(s.mode) << " length " << n);
            Bytes plain = Random(n, seed++);
            Bytes sealed = cipher.Encrypt(plain, iv);
            // Padding always adds at least one byte: with blocks of 16, 15 bytes become 16, but 16
            // become 32.
            EXPECT_EQ(sealed.size(), (n / bs + 1) * bs);
            EXPECT_EQ(cipher.Decrypt(sealed, iv), plain);
            // Without padding only whole blocks can be encrypted, and the empty message counts as
            // one such case. The in-place calls can't grow the buffer, so they follow the same
            // rule.
            if (n % bs == 0) {
                Bytes raw = cipher.Encrypt(plain, iv, Padding::None);
                EXPECT_EQ(raw, Bytes(sealed.begin(), sealed.begin() + static_cast<long>(n)));
                Bytes inPlace = plain;
                cipher.EncryptInPlace(inPlace, iv);
                EXPECT_EQ(inPlace, raw);
                cipher.DecryptInPlace(inPlace, iv);
                EXPECT_EQ(inPlace, plain);
            }
        }
    }
}

TEST(CryptoCipher, KeptContextGivesTheSameAnswersAsFreshOnes) {
    Bytes key = Random(32, 7);
    Cipher kept(Algorithm::Aes, Mode::Cbc, key);
    EXPECT_TRUE(kept.HasKey(key));
    EXPECT_FALSE(kept.HasKey(Random(32, 8)));
    // Messages interleaved in both directions and with changing IVs must not leak state into each other.
    for (uint32_t i = 0; i < 20; ++i) {
        Bytes iv = Random(16, 100 + i), plain = Random(i * 7, 200 + i);
        Bytes sealed = kept.Encrypt(plain, iv);
        EXPECT_EQ(sealed, AesCbcEncrypt(key, iv, plain));
        EXPECT_EQ(kept.Decrypt(sealed, iv), plain);
    }
    // The key moves with the object. The source is left without one and must refuse work with an
    // error, not fail in an undefined way.
    Cipher moved = std::move(kept);
    EXPECT_EQ(moved.Decrypt(AesCbcEncrypt(key, Bytes(16, 1), AsBytes("abc")), Bytes(16, 1)), ToBytes("abc"));
    EXPECT_THROW(kept.Encrypt(AsBytes("abc"), Bytes(16, 1)),
                 InvalidOperation);  // NOLINT: use after move is the test
}

TEST(CryptoCipher, BadInputIsAClearError) {
    Bytes key16(16, 1), key32(32, 2), iv16(16, 3);
    Bytes good = AesEcbEncrypt(key32, AsBytes("some plain text"));
    Bytes tampered = good;
    // Changing one byte of a cipher block garbles the whole block when decrypted, including the
    // padding at its end. Key and text are fixed, so the outcome is the same on every run.
    tampered.back() ^= 0x55;

    // Wrong keys, IVs and unpadded lengths are the caller's mistakes and give ArgumentError;
    // cipher text that can't be decrypted gives FormatError further down. AES accepts 16, 24 or 32
    // bytes of key and nothing between.
    EXPECT_THROW(AesEcbEncrypt(Bytes(15, 0), AsBytes("x")), ArgumentError);
    EXPECT_THROW(AesEcbEncrypt(Bytes(33, 0), AsBytes("x")), ArgumentError);
    EXPECT_THROW(AesEcbEncrypt(Bytes{}, AsBytes("x")), ArgumentError);
    EXPECT_THROW(DesEcbEncrypt(Bytes(7, 0), AsBytes("x")), ArgumentError);
    // Sixteen bytes are not taken as a double-length key; DES here means eight bytes only.
    EXPECT_THROW(DesEcbEncrypt(Bytes(16, 0), AsBytes("x")), ArgumentError);
    EXPECT_THROW(AesCbcEncrypt(key16, Bytes(8, 0), AsBytes("x")), ArgumentError);
    EXPECT_THROW(AesCbcEncrypt(key16, Bytes{}, AsBytes("x")), ArgumentError);
    // An IV given to ECB is refused and not silently ignored.
    EXPECT_THROW(Cipher(Algorithm::Aes, Mode::Ecb, key16).Encrypt(AsBytes("x"), iv16), ArgumentError);
    EXPECT_THROW(Cipher(Algorithm::Aes, Mode::Ecb, key16).Encrypt(AsBytes("x"), {}, Padding::None),
                 ArgumentError);

    EXPECT_THROW(AesEcbDecrypt(key32, ByteView(good).first(good.size() - 1)), FormatError);
    // Even an empty message encrypts to one block of padding, so empty cipher text can't be a
    // padded message.
    EXPECT_THROW(AesEcbDecrypt(key32, Bytes{}), FormatError);
    EXPECT_THROW(AesEcbDecrypt(key32, tampered), FormatError);
    EXPECT_THROW(DesEcbDecrypt(Hex("133457799BBCDFF1"), Bytes(12, 0)), FormatError);
    Bytes odd(17, 0);
    EXPECT_THROW(Cipher(Algorithm::Aes, Mode::Ecb, key16).DecryptInPlace(odd), FormatError);

    // The same call was shown to throw above, so only the wording is checked here: the message has
    // to mention the padding.
    try {
        AesEcbDecrypt(key32, tampered);
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("padding"), std::string::npos) << e.what();
    }
}

TEST(CryptoCipher, AWrongKeyIsAlmostAlwaysRefusedAndNeverCrashes) {
    // A wrong key gives bad padding except when the garbage happens to end in valid padding (about 1 in 256).
    Bytes sealed = AesEcbEncrypt(AsBytes("0123456789abcdef"), AsBytes("secret message"));
    int refused = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        try {
            Bytes out = AesEcbDecrypt(Random(16, 1000 + i), sealed);
            // A key that happens to produce valid padding returns garbage, but never more bytes
            // than went in.
            EXPECT_LE(out.size(), sealed.size());
        } catch (const FormatError&) {
            ++refused;
        }
    }
    // Of 64 keys about a quarter of one is expected to slip through, so allowing eight leaves
    // ample room. The seeds are fixed, so the count doesn't vary between runs.
    EXPECT_GE(refused, 56);
}

TEST(CryptoLegacyProvider, LoadsFromOpensslsFolderAndNamesItselfWhenMissing) {
    EXPECT_NO_THROW(CheckLegacyProvider());
    // A folder that exists but holds no provider, so the failure comes from the missing module and
    // not from a bad path.
    TempFolder empty;
    try {
        CheckLegacyProvider(empty.path());
        FAIL() << "loading the legacy provider from an empty folder succeeded";
    } catch (const NotFound& e) {
        EXPECT_NE(std::string(e.what()).find("\"legacy\" provider"), std::string::npos) << e.what();
    }
    // The failed attempt leaves the working DES context alone.
    Cipher des(Algorithm::Des, Mode::Ecb, Hex("133457799BBCDFF1"));
    EXPECT_EQ(HexLower(des.Encrypt(Hex("0123456789ABCDEF"), {}, Padding::None)), "85e813540f0ab405");
}

// ---- Digests

TEST(CryptoDigest, Rfc1321Suite) {
    struct Case {
        const char* in;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The message of 62 characters fits one 64-byte block, but its end mark and length don't, so
    // it needs a second block; the one of 80 spans two by itself.
    for (const auto& c : cases)
        EXPECT_EQ(HexLower(Md5(AsBytes(c.in))), c.md5) << '"' << c.in << '"';
}

TEST(CryptoDigest, ShaKnownAnswers) {
    EXPECT_EQ(HexLower(Sha1(AsBytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HexLower(Sha256(AsBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HexLower(Sha256(AsBytes(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(CryptoDigest, FilesAreDigestedAcrossBlockBoundaries) {
    TempFolder dir;
    // Sizes around the 1 MiB read block.
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{3} << 20) + 7}) {
        SCOPED_TRACE(size);
        // The size also serves as the seed. The largest file takes three full reads and a last one
        // of seven bytes, while exactly 1 MiB ends on a full read.
        Bytes data = Random(size, static_cast<uint32_t>(size));
        auto path = dir / "file.bin";
        testing_helpers::WriteFile(path, data);
        EXPECT_EQ(Md5File(path), Md5(data));
        EXPECT_EQ(Sha1File(path), Sha1(data));
        EXPECT_EQ(Sha256File(path), Sha256(data));
        std::string md5sum = ToText(RunCommand("md5sum '" + path + "'"));
        // md5sum prints the 32 digits first and the file name after them.
        EXPECT_EQ(md5sum.substr(0, 32), HexLower(Md5File(path)));
    }
}

TEST(CryptoDigest, UnreadableFilesAreIoErrors) {
    TempFolder dir;
    EXPECT_THROW(Md5File(dir / "missing"), IoError);
    // On Linux a folder can often be opened and fails only when read, so errors from reading have
    // to be reported as well as those from opening.
    EXPECT_THROW(Md5File(dir.path()), IoError);  // a folder
    try {
        Sha1File(dir / "missing");
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}

// ---- PBKDF2 and random bytes

TEST(CryptoPbkdf2, Rfc6070Vectors) {
    struct Case {
        // These are strings and not char pointers because the last row has zero bytes inside. Its
        // lengths, 9 and 5, are given outright, or the text would end at the zero.
        std::string password, salt;
        int iterations;
        size_t length;
        const char* key;
    } cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexLower(Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, c.length)),
                  c.key);
}

TEST(CryptoPbkdf2, AShorterKeyIsAPrefixAndBadArgumentsAreRefused) {
    Bytes longKey = Pbkdf2HmacSha1(AsBytes("pw"), AsBytes("salt"), 1000, 48);
    // The lengths sit around the 20 bytes of one SHA-1 block: 20 needs one block, 21 needs two.
    // Each block is derived separately, so the requested length doesn't change the bytes before
    // it.
    for (size_t n : {0, 1, 16, 20, 21, 32}) {
        Bytes shortKey = Pbkdf2HmacSha1(AsBytes("pw"), AsBytes("salt"), 1000, n);
        EXPECT_EQ(shortKey, Bytes(longKey.begin(), longKey.begin() + static_cast<long>(n)));
    }
    EXPECT_EQ(Pbkdf2HmacSha1({}, {}, 1, 20).size(), 20u);  // empty password and salt are allowed
    EXPECT_THROW(Pbkdf2HmacSha1(AsBytes("pw"), AsBytes("salt"), 0, 16), ArgumentError);
}

TEST(CryptoRandom, FillsAndDiffers) {
    EXPECT_TRUE(RandomBytes(0).empty());
    Bytes a = RandomBytes(32), b = RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal draws of 32 bytes have a chance of 1 in 2^256, so equality means the generator
    // repeats itself.
    EXPECT_NE(a, b);
    Bytes zeros(4096, 0);
    RandomFill(zeros);
    // Passes as soon as one byte has changed; it shows that the caller's buffer is written, not
    // that it is filled to the end.
    EXPECT_NE(zeros, Bytes(4096, 0));
}

}  // namespace
