// The encrypted package format: the library and pkgcrypt against an implementation of the format written here
// with plain OpenSSL calls, the published vectors, the stream, and the packaging walk.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <thread>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "engine/text/Text.h"
#include "framework/package/AesBuild.h"
#include "framework/package/AesFast.h"
#include "framework/package/AesTool.h"
#include "framework/package/BinaryIO.h"
#include "framework/package/BundleAesStream.h"
#include "testkit/PeakMemory.h"
#include "testkit/framework/FrameworkFixture.h"

using engine::Bytes;
using VAvivozozo::Secrets;

namespace {

// Because 251 is prime and no multiple of the 16-byte block, the run starts at another value in
// each of the next 251 blocks, so a swapped or shifted block shows. Byte 1984 is 1984 - 7 * 251 =
// 227.
Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i % 251);
    return b;
}

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and
// a failing size can be repeated. Only the low 8 bits of each draw are kept.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// The key of an ASCII key text, shaped here without the library.
Bytes KeyOf(const std::string& text) {
    // The cut and the fill count bytes, which equal characters only for ASCII text. "abc" becomes
    // "abc" and 29 times 'D'; a text of 40 characters loses its last 8.
    std::string k = text.substr(0, 32);
    k.resize(32, 'D');
    return engine::ToBytes(k);
}

// One-shot AES-256-ECB with OpenSSL's default PKCS#7 padding left on. Update writes the whole
// blocks and Final the padded last one, so the result is cut to the sum of both counts. The checks
// are EXPECT and not ASSERT, so the context is freed even after a failed step.
Bytes EvpEcb(const Bytes& key, const uint8_t* data, size_t n, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EXPECT_EQ(EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0), 1);
    // Padding adds 1 to 16 bytes, so n + 16 is enough for every n; 16 bytes of content give 32
    // bytes of output.
    Bytes out(n + 16);
    int a = 0, b = 0;
    uint8_t none = 0;
    // An empty vector may return a null data pointer, so zero-length input is given the address of
    // a real byte instead.
    EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &a, n ? data : &none, static_cast<int>(n)), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx, out.data() + a, &b), 1);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(a + b));
    return out;
}

// The format, written out from its description.
Bytes ReferenceEncrypt(const Bytes& plain, const std::string& keyText) {
    Bytes key = KeyOf(keyText);
    // Up to 1024 bytes the content is one padded ECB text. Beyond that only the first 1024 bytes
    // are encrypted, and the rest follows the head almost as it is.
    if (plain.size() <= 1024) return EvpEcb(key, plain.data(), plain.size(), true);
    Bytes file = EvpEcb(key, plain.data(), 1024, true);
    // 1024 is already a whole number of blocks, so the padding adds a full block of 16. The tail
    // therefore starts at 1040 in the file, and each tail byte lies 16 further on than in the
    // plain text.
    EXPECT_EQ(file.size(), 1040u);
    file.insert(file.end(), plain.begin() + 1024, plain.end());
    // Every 16th tail byte is XORed with an even-numbered byte of the plain head. Step k = 0
    // changes file byte 1040 with plain[0], k = 1 byte 1056 with plain[2], k = 511 uses
    // plain[1022]. At k = 512, plain offset 9216, the index starts again at plain[0].
    for (size_t k = 0; 1024 + 16 * k < plain.size(); ++k)
        file[1040 + 16 * k] ^= plain[2 * (k % 512)];
    return file;
}

std::string Sha256Hex(const Bytes& b) {
    return engine::text::HexLower(engine::crypto::Sha256(b));
}

// Each size sits at an edge of the format: 15 and 16 for the padding, 1024 and 1025 for the first
// tail byte, 1040 and 1041 for the second masked byte, 9216 and 9217 for the restart of the mask.
// 1040, 9232 and 9233 are also file lengths of smaller contents. The last size is several MiB long
// and ends inside a block.
const std::vector<size_t> kSizes = {0,    1,    15,   16,   1023, 1024, 1025, 1039,
                                    1040, 1041, 1056, 9216, 9217, 9232, 9233, 3 * 1024 * 1024 + 7};

}  // namespace

class PackageTest : public fwtest::FrameworkTest {
protected:
    std::string LuaKey() { return Secrets::Get(Secrets::kLuaBundleKey); }
};

TEST_F(PackageTest, TheLibraryAgreesWithTheFormatAtEveryBoundary) {
    const std::string key = LuaKey();
    for (size_t n : kSizes) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const Bytes plain = RandomBytes(n, static_cast<unsigned>(n));
        const Bytes reference = ReferenceEncrypt(plain, key);
        // Up to 1024 bytes the length rounds up to the next block, even from a full one: 15 gives
        // 16, 16 gives 32, 1024 gives 1040. From 1025 on it is exactly 16 more, so 1025 gives
        // 1041.
        EXPECT_EQ(reference.size(), n <= 1024 ? 16 * (n / 16 + 1) : n + 16);
        EXPECT_EQ(AesFast::Encrypt(plain, key), reference);
        EXPECT_EQ(AesFast::Decrypt(reference, key), plain);
        Bytes inPlace = reference;
        std::span<uint8_t> view = AesFast::DecryptInPlace(inPlace, key);
        // The form of std::equal with four iterators compares the lengths too, so a view that
        // still includes padding bytes fails.
        EXPECT_TRUE(std::equal(view.begin(), view.end(), plain.begin(), plain.end()));
        // Only above 1040 bytes does the file length alone give the content length, so only there
        // can the output buffer be sized beforehand. A 16-byte file may hold anything from 0 to 15
        // bytes.
        if (reference.size() > 1040) {
            Bytes out(reference.size() - 16);
            AesFast::DecryptInto(reference, key, out);
            EXPECT_EQ(out, plain);
        }
        // The whole-file form is plain AES-ECB-PKCS#7 at every size.
        const Bytes whole = EvpEcb(KeyOf(key), plain.data(), plain.size(), true);
        EXPECT_EQ(AesFast::Encrypt(plain, key, false), whole);
        EXPECT_EQ(AesFast::Decrypt(whole, key, false), plain);
    }
}

TEST_F(PackageTest, PublishedVectors) {
    // Empty content under the empty key text (key 32 x 'D').
    EXPECT_EQ(engine::text::HexUpper(AesFast::Encrypt({}, "")), "AAC642991E8B03BA12AB6B2811F91A6E");
    // The letter 'D' is 0x44, so 32 of them read as 64 times the digit 4 in hex.
    EXPECT_EQ(engine::text::HexLower(KeyOf("")), std::string(64, '4'));
    // The shipped key text is shaped like any other (its value is the settings file's, never copied here).
    const std::string key = LuaKey();
    const Bytes shaped = KeyOf(key);
    EXPECT_EQ(AesTool::FmtPassword(key), std::string(shaped.begin(), shaped.end()));
    // The digests of docs/formats.md, "Encrypted packages": plain[i] = i mod 251 under the empty key text.
    const std::vector<std::pair<size_t, const char*>> table = {
        {0, "3b77c9edd7c3d25a65d140b1aaa062cb8b66f315cf8055b53f1d31bc1f94143a"},
        {15, "08ad4f5f7615b1ca1c9cba78550345fa1aa8794ad5181d135e751f9a0bf90cd9"},
        {16, "06ee9f07fc698ab78ed4527fdad149cbfafd840739e71eb792f1827695736d8a"},
        {1023, "047ceedee7e057c0f609814192fe111ef5db2b495ca27bf2b386a038ee42c0cb"},
        {1024, "e0a11697c06a17ff10cceefbcd0fd306e1323c388c7804476172a9111c3db005"},
        {1025, "4c380b11d5678c432f997214fb2420a71d0b3c837175bc83007869728989b7c2"},
        {1040, "7b167c1d1c0f6a460e7ba7d841484ef4e2bbc4d747f0ee88578001b1ac99d4f9"},
        {1041, "90274001c9561575ece403c70ab099bff746833be323f36580010847cc80411f"},
        {9216, "2d18d49e9e2eb6cce96dae5de68c11b6b7f070b58d3053eb041545418019138a"},
        {9217, "beda25c5473b6025c3587dc183a108450595d5d2a0c24c2d08ce80a7a7e15e8c"},
        {9232, "dfed8e915f34d45da2b9b2e8cb5dd08bf261b7f39d3875d466cb72383a37e2a5"},
        {9233, "71b13c978a897004376432739b332bee7f7adc7a53978aaeae7c8e4ebdbb37a8"},
    };
    for (const auto& [n, digest] : table) {
        Bytes file = AesFast::Encrypt(Pattern(n), "");
        EXPECT_EQ(Sha256Hex(file), digest) << "n = " << n;
        // The reference is held to the same digests as the library. Comparing the two with each
        // other would not notice a change made to both alike.
        EXPECT_EQ(Sha256Hex(ReferenceEncrypt(Pattern(n), "")), digest) << "n = " << n;
    }
}

TEST_F(PackageTest, TheHeadAgreesWithTheOpensslCommand) {
    const std::string key = LuaKey();
    const Bytes plain = RandomBytes(2000, 5);
    const std::string in = Path("head.bin");
    engine::files::WriteAllBytes(in, engine::ByteView(plain).first(1024));
    // The command line takes the shaped key as raw hex with -K, so no password derivation takes
    // part. It pads by default, so 1024 bytes in give 1040 out. In od, -v keeps repeated lines
    // from being folded into a star, and tr joins the dump into one hex string.
    auto r = fwtest::Run("openssl enc -aes-256-ecb -nosalt -K " + engine::text::HexLower(KeyOf(key)) +
                         " -in '" + in + "' | od -An -v -tx1 | tr -d ' \\n'");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, engine::text::HexLower(engine::ByteView(AesFast::Encrypt(plain, key)).first(1040)));
}

TEST_F(PackageTest, KeyShapingAndItsCache) {
    const Bytes plain = Pattern(3000);
    // "abc" and 29 fill letters make exactly 32, so both texts shape to the same key. In the next
    // pair the texts differ only after byte 32, which is cut off.
    EXPECT_EQ(AesFast::Encrypt(plain, "abc"), AesFast::Encrypt(plain, "abc" + std::string(29, 'D')));
    const std::string a(32, 'x');
    EXPECT_EQ(AesFast::Encrypt(plain, a + "first"), AesFast::Encrypt(plain, a + "second"));
    EXPECT_NE(AesFast::Encrypt(plain, "abc"), AesFast::Encrypt(plain, "abd"));
    // 32 characters with one outside ASCII: more than 32 bytes of key, refused by the cipher.
    EXPECT_THROW(AesFast::Encrypt(plain, "\xE4\xB8\xAD" + std::string(31, 'k')), engine::ArgumentError);

    const std::string key = LuaKey();
    Bytes file = AesFast::Encrypt(plain, key);
    // The count is read after the encryption above has already used this key, so the 20
    // decryptions below must add nothing to it.
    uint64_t before = AesTool::KeySchedules();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(AesFast::Decrypt(file, key), plain);
    EXPECT_EQ(AesTool::KeySchedules(), before);
    AesFast::Decrypt(AesFast::Encrypt(plain, "other"), "other");
    // The new key text is used once to encrypt and once to decrypt, yet the count rises by one
    // only: both directions share a single key set-up.
    EXPECT_EQ(AesTool::KeySchedules(), before + 1);
}

TEST_F(PackageTest, BadFilesAreClearErrors) {
    const std::string key = LuaKey();
    // Even empty content encrypts to one 16-byte padding block, so a file of 0 bytes is no valid
    // package. The 17 bytes on the next line are no whole number of blocks.
    EXPECT_THROW(AesFast::Decrypt({}, key), engine::FormatError);
    EXPECT_THROW(AesFast::Decrypt(Bytes(17, 1), key), engine::FormatError);
    Bytes empty0;
    EXPECT_THROW(AesFast::DecryptInPlace(empty0, key), engine::FormatError);
    for (size_t n : {100u, 5000u}) {
        Bytes file = AesFast::Encrypt(Pattern(n), key);
        EXPECT_THROW(AesFast::Decrypt(file, "a wrong key"), engine::FormatError) << n;
        // Damage to the padding block fails the padding check (ECB: damage elsewhere garbles one block only).
        Bytes damaged = file;
        // This hits the block that holds the padding in both forms. Content of 100 bytes gives a
        // file of 112, and byte 107 lies in its last block; content of 5000 gives 5016, and byte
        // 1035 lies in the block from 1024 to 1039 that closes the head.
        damaged[std::min<size_t>(file.size(), 1040) - 5] ^= 1;
        EXPECT_THROW(AesFast::Decrypt(damaged, key), engine::FormatError) << n;
    }
    // A whole-form file longer than 1040 bytes read in fast mode: its 1040-byte head has no padding block.
    Bytes whole = AesFast::Encrypt(Pattern(3000), key, false);
    EXPECT_THROW(AesFast::Decrypt(whole, key), engine::FormatError);
    // Damage to the tail is not detected: it reaches the plain text one for one.
    Bytes file = AesFast::Encrypt(Pattern(3000), key);
    // File byte 2000 is plain byte 1984, one of the masked ones (k = 60). XOR carries a flip
    // through unchanged, so plain 227 comes out as 28.
    file[2000] ^= 0xFF;
    Bytes plain = AesFast::Decrypt(file, key);
    EXPECT_EQ(plain[1984], static_cast<uint8_t>(Pattern(3000)[1984] ^ 0xFF));
}

TEST_F(PackageTest, ThreadsDecryptWithTheirOwnKeys) {
    std::vector<std::thread> threads;
    // The workers only count their mismatches, and the check runs on the test's thread after the
    // joins. Each thread has its own key and content, so a key set-up leaking from one thread to
    // another would show as a wrong round trip.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            const std::string key = "key of thread " + std::to_string(t);
            const Bytes plain = RandomBytes(4000 + static_cast<size_t>(t), static_cast<unsigned>(t));
            for (int i = 0; i < 50; ++i)
                if (AesFast::Decrypt(AesFast::Encrypt(plain, key), key) != plain) ++wrong;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// A source that records how it is moved and hands out at most `chunk` bytes per read.
class RecordingStream : public engine::MemoryReadStream {
public:
    RecordingStream(Bytes data, size_t chunk) : engine::MemoryReadStream(std::move(data)), m_chunk(chunk) {}
    size_t Read(std::span<uint8_t> buffer) override {
        // A stream may return fewer bytes than asked for. With a chunk of 7, less than one cipher
        // block, the reader under test has to go on reading until it has what it needs.
        return engine::MemoryReadStream::Read(buffer.first(std::min(buffer.size(), m_chunk)));
    }
    int64_t Seek(int64_t offset, Origin origin) override {
        // The move is noted as the caller asked for it, before the base class resolves it, so a
        // test can check both the origin and the offset chosen.
        seeks.push_back({offset, origin});
        return engine::MemoryReadStream::Seek(offset, origin);
    }
    std::vector<std::pair<int64_t, Origin>> seeks;

private:
    size_t m_chunk;
};

// Claims more bytes than it has.
class ShortStream : public engine::MemoryReadStream {
public:
    // Only the reported length is changed; reads still end where the data ends. That imitates a
    // file cut short after its length was taken.
    ShortStream(Bytes data, int64_t claimed)
        : engine::MemoryReadStream(std::move(data)), m_claimed(claimed) {}
    int64_t Length() const override { return m_claimed; }

private:
    int64_t m_claimed;
};

}  // namespace

TEST_F(PackageTest, StreamReadsEqualTheWholeFileFromEveryOffsetAndOrigin) {
    const std::string key = LuaKey();
    for (size_t n : {0u, 700u, 1024u, 1025u, 9300u, 20000u}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const Bytes plain = RandomBytes(n, static_cast<unsigned>(n) + 1);
        const Bytes file = AesFast::Encrypt(plain, key);
        for (size_t chunk : {size_t{1} << 20, size_t{7}}) {
            BundleAesStream s(std::make_unique<RecordingStream>(file, chunk), key);
            EXPECT_TRUE(s.CanRead());
            EXPECT_TRUE(s.CanSeek());
            EXPECT_FALSE(s.CanWrite());
            ASSERT_EQ(s.Length(), static_cast<int64_t>(n));
            std::vector<size_t> starts;
            // Every offset up to 1100 is tried, which covers the head, its end at 1024 and the
            // first masked tail bytes. After that every 97th offset is enough, apart from the
            // stretch around 9216 where the mask index restarts.
            for (size_t i = 0; i <= std::min<size_t>(n, 1100); ++i)
                starts.push_back(i);
            for (size_t i = 1100; i < n; i += 97)
                starts.push_back(i);
            for (size_t i = 9200; i < std::min<size_t>(n, 9240); ++i)
                starts.push_back(i);
            // The end itself is a valid start: the seek succeeds and the read returns 0.
            starts.push_back(n);
            uint8_t buf[2100];
            int origin = 0;
            for (size_t start : starts) {
                for (size_t len : {1u, 15u, 16u, 17u, 300u, 2100u}) {
                    // Reach the start from each origin in turn.
                    int64_t got;
                    // Six lengths and three origins keep in step, so each start is reached twice
                    // from each origin: lengths 1 and 17 from the beginning, 15 and 300 from the
                    // current position, 16 and 2100 from the end.
                    switch (origin++ % 3) {
                        case 0:
                            got = s.Seek(static_cast<int64_t>(start), engine::Stream::Origin::Begin);
                            break;
                        case 1:
                            // The read before has moved the position past the start, so this
                            // offset is usually negative. After reading 1 byte at start 50 it is
                            // 50 - 51 = -1.
                            got = s.Seek(static_cast<int64_t>(start) - s.Position(),
                                         engine::Stream::Origin::Current);
                            break;
                        default:
                            got = s.Seek(static_cast<int64_t>(start) - static_cast<int64_t>(n),
                                         engine::Stream::Origin::End);
                    }
                    ASSERT_EQ(got, static_cast<int64_t>(start));
                    size_t r = s.Read(std::span<uint8_t>(buf, len));
                    // A read comes up short only at the end of the content, never because the
                    // source hands out small pieces: 5 bytes before the end, a length of 16 gives
                    // 5.
                    size_t expect = std::min(len, n - start);
                    ASSERT_EQ(r, expect) << "start " << start << " len " << len;
                    ASSERT_TRUE(std::equal(buf, buf + r, plain.begin() + static_cast<std::ptrdiff_t>(start)))
                        << "start " << start << " len " << len;
                    ASSERT_EQ(s.Position(), static_cast<int64_t>(start + r));
                }
            }
            // Sequential reads of odd sizes cover the whole content.
            s.Seek(0, engine::Stream::Origin::Begin);
            Bytes all;
            // 333 is no multiple of 16, so most reads begin inside a block. For 20000 bytes there
            // are 60 full reads and one of 20, and the 0 after that ends the loop.
            for (size_t r; (r = s.Read(std::span<uint8_t>(buf, 333))) > 0;)
                all.insert(all.end(), buf, buf + r);
            EXPECT_EQ(all, plain);
            EXPECT_EQ(s.Seek(0, engine::Stream::Origin::End), static_cast<int64_t>(n));
            EXPECT_EQ(s.Read(std::span<uint8_t>(buf, 10)), 0u);
        }
    }
}

TEST_F(PackageTest, StreamSeeksAndRefusals) {
    const std::string key = LuaKey();
    const Bytes plain = RandomBytes(50000, 9);
    auto source = std::make_unique<RecordingStream>(AesFast::Encrypt(plain, key), 1u << 20);
    // The stream takes over the source, so this plain pointer is good only while the stream still
    // holds it. The last use of it comes before Close.
    RecordingStream* src = source.get();
    BundleAesStream s(std::move(source), key);
    EXPECT_EQ(s.Seek(60000, engine::Stream::Origin::Begin), 50000);  // clamped to the length
    EXPECT_EQ(s.Seek(10, engine::Stream::Origin::End), 50000);
    s.Seek(2000, engine::Stream::Origin::Begin);
    // A seek before the start is refused, while one past the end is clamped. The refused ones must
    // not move the stream, hence the check that it still stands at 2000.
    EXPECT_THROW(s.Seek(-1, engine::Stream::Origin::Begin), engine::ArgumentError);
    EXPECT_THROW(s.Seek(-2001, engine::Stream::Origin::Current), engine::ArgumentError);
    EXPECT_EQ(s.Position(), 2000);

    // The source moves from the nearest of its start, its position and its end.
    src->seeks.clear();
    // The record was cleared because the earlier seeks also moved the source. From 2016 the target
    // is 47000 away, from the start 49016, from the end only 1000.
    s.Seek(49000, engine::Stream::Origin::Begin);  // source from 2016 to 49016: nearest is the end (50016)
    ASSERT_EQ(src->seeks.size(), 1u);
    EXPECT_EQ(src->seeks[0].second, engine::Stream::Origin::End);
    EXPECT_EQ(src->seeks[0].first, 49016 - 50016);
    s.Seek(100, engine::Stream::Origin::Begin);  // plain 100: source to 1040, nearest is the start
    EXPECT_EQ(src->seeks.back().second, engine::Stream::Origin::Begin);
    EXPECT_EQ(src->seeks.back().first, 1040);
    size_t count = src->seeks.size();
    s.Seek(500, engine::Stream::Origin::Begin);  // source stays at 1040: no move at all
    EXPECT_EQ(src->seeks.size(), count);
    s.Seek(1100, engine::Stream::Origin::Begin);  // 1040 -> 1116: the current position
    EXPECT_EQ(src->seeks.back().second, engine::Stream::Origin::Current);
    EXPECT_EQ(src->seeks.back().first, 76);

    EXPECT_THROW(s.Position(5), engine::NotImplemented);
    EXPECT_THROW(s.Write(engine::AsBytes("x")), engine::NotImplemented);
    EXPECT_THROW(s.Flush(), engine::NotImplemented);
    EXPECT_THROW(s.SetLength(3), engine::NotImplemented);
    s.Close();
    // Closing twice is allowed; only use after closing raises.
    s.Close();
    EXPECT_THROW(s.Length(), engine::InvalidOperation);
}

TEST_F(PackageTest, StreamOverBadSources) {
    const std::string key = LuaKey();
    const Bytes file = AesFast::Encrypt(RandomBytes(5000, 2), key);
    // The error comes from the constructor, before any read, so a wrong key shows as soon as the
    // stream is opened.
    EXPECT_THROW(BundleAesStream(std::make_unique<engine::MemoryReadStream>(file), "wrong"),
                 engine::FormatError);
    EXPECT_THROW(BundleAesStream(std::make_unique<engine::MemoryReadStream>(Bytes{}), key),
                 engine::FormatError);
    // A source shorter than its length: the read past its end is refused with the format's text.
    BundleAesStream s(std::make_unique<ShortStream>(file, static_cast<int64_t>(file.size()) + 100), key);
    uint8_t buf[6000];
    try {
        s.Read(buf);
        FAIL() << "no error";
    } catch (const engine::FormatError& e) {
        // The file has 5016 bytes and claims 5116, so the stream expects 5100 of content: 1024
        // from the head and 4076 from the tail. The source has just 5016 - 1040 = 3976 tail bytes.
        // The text is compared whole, its spelling included.
        EXPECT_EQ(std::string(e.what()), "file read err atpos 1024 with leght4076 3976 head");
    }
}

TEST_F(PackageTest, BinaryIoNeverRaises) {
    engine::log::Capture log;
    EXPECT_FALSE(BinaryIO::Read(Path("missing.bytes")).has_value());
    // A missing file gives an empty result and one plain log line that names it, not an exception.
    // The capture has to exist before the read to catch that line.
    ASSERT_EQ(log.Count(engine::log::Type::Plain), 1u);
    EXPECT_NE(log.Messages()[0].find("missing.bytes"), std::string::npos);
    EXPECT_TRUE(BinaryIO::Write(Path("a.bytes"), engine::AsBytes("abc")));
    EXPECT_EQ(BinaryIO::Read(Path("a.bytes")), engine::ToBytes("abc"));
    EXPECT_FALSE(BinaryIO::Write(Path("no/such/folder/a.bytes"), engine::AsBytes("abc")));
}

TEST_F(PackageTest, TheBuildWalkSkipsMetaFilesAndFollowsTheFilter) {
    const std::string key = LuaKey();
    const std::string dir = Path("pkg");
    std::map<std::string, Bytes> files = {{"a.lua.bytes", Pattern(3000)},  {"sub/b.txt", Pattern(10)},
                                          {"sub/b.txt.meta", Pattern(40)}, {".DS_Store", Pattern(5)},
                                          {"sub/test.txt", Pattern(2000)}, {"deep/x/test.txt", Pattern(0)}};
    for (const auto& [name, data] : files) {
        engine::files::CreateFolder(engine::files::FolderName(dir + "/" + name));
        engine::files::WriteAllBytes(dir + "/" + name, data);
    }
    AesBuild::Result r = AesBuild::Encrypt(dir, nullptr, key);
    // Six files go in and four are converted, as the .meta file and .DS_Store are passed over. The
    // empty one counts too and grows to 16 bytes.
    EXPECT_EQ(r.files, 4u);
    EXPECT_TRUE(r.failures.empty());
    for (const auto& [name, data] : files) {
        Bytes now = engine::files::ReadAllBytes(dir + "/" + name);
        if (name.ends_with(".meta") || name == ".DS_Store")
            EXPECT_EQ(now, data) << name;
        else
            EXPECT_EQ(now, ReferenceEncrypt(data, key)) << name;
    }
    // Only the files the filter takes, and a failure names the file and leaves it.
    engine::files::WriteAllBytes(dir + "/sub/b.txt", Pattern(7));  // not encrypted: decrypting it fails
    r = AesBuild::Decrypt(
        dir, [](const std::string& p) { return p.find("/sub/") != std::string::npos; }, key);
    // The filter sees the path with its folders. It would accept sub/b.txt.meta as well, but that
    // file adds neither to the count nor to the failures, so the skip rule still holds with a
    // filter. The count covers successes only.
    EXPECT_EQ(r.files, 1u);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].path, dir + "/sub/b.txt");
    EXPECT_EQ(engine::files::ReadAllBytes(dir + "/sub/b.txt"), Pattern(7));
    EXPECT_EQ(engine::files::ReadAllBytes(dir + "/sub/test.txt"), Pattern(2000));

    // The name has to end after test.txt; having it somewhere in the path is not enough.
    EXPECT_TRUE(AesBuild::NeedEncrypt("x/y/test.txt"));
    EXPECT_FALSE(AesBuild::NeedEncrypt("x/y/test.txt.bak"));
    // The test key is a setting the shipped file does not give.
    EXPECT_THROW(AesBuild::TestEncrypt(), engine::NotFound);
    // The text is exactly 32 characters long, so shaping neither cuts nor fills it.
    Secrets::Set(Secrets::kAesBuildTestKey, "01234567890123456789012345678901");
    engine::files::CreateFolder(engine::Device().streamingAssetsPath);
    engine::files::WriteAllBytes(engine::Device().streamingAssetsPath + "/test.txt", Pattern(1500));
    EXPECT_EQ(AesBuild::TestEncrypt().files, 1u);
    EXPECT_EQ(engine::files::ReadAllBytes(engine::Device().streamingAssetsPath + "/test.txt"),
              ReferenceEncrypt(Pattern(1500), "01234567890123456789012345678901"));
}

TEST_F(PackageTest, PkgcryptAgreesWithTheFormat) {
    const std::string key = LuaKey();
    const std::string dir = Path("tool");
    std::map<std::string, Bytes> files;
    for (size_t n : kSizes)
        files["f" + std::to_string(n) + ".bytes"] = RandomBytes(n, static_cast<unsigned>(n) + 3);
    files["x.bytes.meta"] = Pattern(100);
    engine::files::CreateFolder(dir);
    for (const auto& [name, data] : files)
        engine::files::WriteAllBytes(dir + "/" + name, data);
    const std::string quotedKey = "'" + key + "'";

    auto r = fwtest::Run(fwtest::Tool("pkgcrypt") + " encrypt --key " + quotedKey + " '" + dir + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // The .meta file is not counted, so the number is that of the sizes alone. Error output is
    // merged into r.out, so any extra warning would break this comparison too.
    EXPECT_EQ(r.out, std::to_string(kSizes.size()) + " files encrypted\n");
    for (const auto& [name, data] : files) {
        Bytes now = engine::files::ReadAllBytes(dir + "/" + name);
        if (name.ends_with(".meta"))
            EXPECT_EQ(now, data);
        else
            EXPECT_EQ(now, ReferenceEncrypt(data, key)) << name;
    }
    r = fwtest::Run(fwtest::Tool("pkgcrypt") + " decrypt --key " + quotedKey + " '" + dir + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& [name, data] : files)
        EXPECT_EQ(engine::files::ReadAllBytes(dir + "/" + name), data) << name;

    // --whole, --name and single files.
    const std::string one = dir + "/f9217.bytes";
    r = fwtest::Run(fwtest::Tool("pkgcrypt") +
                    " encrypt --whole --key k --name f9217.bytes --name nothing '" + dir + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1 file encrypted\n");
    const Bytes plain = files["f9217.bytes"];
    // A key of one letter is filled up with 31 times 'D'. In the whole form the 9217 bytes become
    // 9232. The second --name matches no file, which is no error.
    EXPECT_EQ(engine::files::ReadAllBytes(one), EvpEcb(KeyOf("k"), plain.data(), plain.size(), true));
    r = fwtest::Run(fwtest::Tool("pkgcrypt") + " decrypt --whole --key k '" + one + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(engine::files::ReadAllBytes(one), plain);

    // A wrong key fails per file, names it, and leaves it as it was.
    r = fwtest::Run(fwtest::Tool("pkgcrypt") + " decrypt --key k '" + dir + "/f1025.bytes' 2>&1");
    // Status 1 reports a file that could not be converted; a faulty command line, such as a
    // missing key or an unknown command, gives 2 below.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(dir + "/f1025.bytes: "), std::string::npos) << r.out;
    EXPECT_EQ(engine::files::ReadAllBytes(dir + "/f1025.bytes"), files["f1025.bytes"]);
    EXPECT_EQ(engine::files::ListFiles(dir).size(), files.size());  // no temporary file left behind

    EXPECT_EQ(fwtest::Run(fwtest::Tool("pkgcrypt") + " --help").status, 0);
    EXPECT_EQ(fwtest::Run(fwtest::Tool("pkgcrypt") + " encrypt '" + dir + "' 2>/dev/null").status, 2);
    EXPECT_EQ(fwtest::Run(fwtest::Tool("pkgcrypt") + " scramble --key k x 2>/dev/null").status, 2);
}

// A file is converted a chunk at a time: the peak memory of a conversion is the same at any size (16 MiB is
// the bound; the benchmark shows the tool on 1 GB), in both forms and both directions.
TEST_F(PackageTest, ALargeFileIsConvertedInBoundedMemory) {
    constexpr int64_t kBound = 16 << 20;
    constexpr size_t kSize = (48u << 20) + 4099;  // three times the bound, not a whole number of blocks
    const std::string path = Path("large.bytes");
    // The content is written and later hashed piece by piece, so that the test never holds the
    // whole file and cannot raise the memory peak it is about to measure.
    for (size_t done = 0; done < kSize; done += 1u << 20)
        engine::files::AppendAllBytes(
            path, RandomBytes(std::min<size_t>(1u << 20, kSize - done), static_cast<unsigned>(done)));
    const auto plain = engine::crypto::Sha256File(path);
    struct Case {
        bool encrypt, fast;
        int64_t length;  // afterwards
    };
    // Each case works on the file the one before left, so the order matters: every decryption
    // undoes the encryption just ahead of it. The size is 3 over a multiple of 16, so the fast
    // form adds 16 bytes and the whole form 13.
    for (const Case& c : {Case{true, true, kSize + 16}, Case{false, true, kSize},
                          Case{true, false, kSize / 16 * 16 + 16}, Case{false, false, kSize}}) {
        const std::string what =
            std::string(c.encrypt ? "encrypt" : "decrypt") + (c.fast ? " fast" : " whole");
        std::string error;
        testkit::PeakMemory peak;
        const bool ok = c.encrypt ? AesBuild::EncryptFile(path, "k", c.fast, &error)
                                  : AesBuild::DecryptFile(path, "k", c.fast, &error);
        // The growth is read straight after the conversion, before the messages and the hashing
        // below can add to it.
        const int64_t growth = peak.Growth();
        ASSERT_TRUE(ok) << what << ": " << error;
        EXPECT_LT(growth, kBound) << what << ": the peak grew by " << growth / 1024 << " KiB";
        RecordProperty("peak_growth_kib " + what, std::to_string(growth / 1024));
        EXPECT_EQ(engine::files::Length(path), c.length) << what;
        if (!c.encrypt) {
            EXPECT_EQ(engine::crypto::Sha256File(path), plain) << what;
        }
    }
}

// Files are converted in chunks of 1 MiB: sizes about the chunk boundaries of the tail and of the blocks give
// the format's bytes in both forms, and a file that does not decrypt stays as it was.
TEST_F(PackageTest, TheBuildConvertsAcrossChunkBoundaries) {
    constexpr size_t kChunk = 1u << 20;
    const std::string key = LuaKey();
    const std::string path = Path("chunks.bytes");
    for (size_t n : {kChunk - 1, kChunk, kChunk + 1, kChunk + 1023, kChunk + 1024, kChunk + 1025,
                     2 * kChunk + 1024 + 16 * 513 + 3}) {
        // With the 1024-byte head taken off, kChunk + 1024 leaves a tail of exactly one chunk. The
        // largest size leaves two chunks and 8211 bytes: a full round of 512 masked positions, one
        // block more and 3 odd bytes.
        const Bytes plain = RandomBytes(n, static_cast<unsigned>(n));
        for (bool fast : {true, false}) {
            engine::files::WriteAllBytes(path, plain);
            std::string error;
            ASSERT_TRUE(AesBuild::EncryptFile(path, key, fast, &error)) << n << ": " << error;
            const Bytes file = engine::files::ReadAllBytes(path);
            EXPECT_TRUE(file == (fast ? ReferenceEncrypt(plain, key)
                                      : EvpEcb(KeyOf(key), plain.data(), plain.size(), true)))
                << n << (fast ? " fast" : " whole");
            // In the whole form the padding is the last block, so a wrong key is noticed only
            // after the earlier chunks have been decrypted. The file must still keep its old
            // bytes, which the successful decryption below then relies on.
            EXPECT_FALSE(AesBuild::DecryptFile(path, "a wrong key", fast, &error)) << n;
            EXPECT_NE(error.find("padding"), std::string::npos) << error;
            EXPECT_TRUE(engine::files::ReadAllBytes(path) == file) << n << ": a failure leaves the file";
            ASSERT_TRUE(AesBuild::DecryptFile(path, key, fast, &error)) << n << ": " << error;
            EXPECT_TRUE(engine::files::ReadAllBytes(path) == plain) << n << (fast ? " fast" : " whole");
        }
    }
    // Lengths the whole form cannot have fail before anything is written.
    for (size_t n : {size_t{0}, size_t{2000}}) {
        // The whole form turns even empty content into a 16-byte block, so an empty file is
        // refused and not taken as empty content.
        engine::files::WriteAllBytes(path, Bytes(n, 7));
        std::string error;
        EXPECT_FALSE(AesBuild::DecryptFile(path, key, false, &error)) << n;
        EXPECT_FALSE(error.empty()) << n;
        EXPECT_EQ(engine::files::ReadAllBytes(path), Bytes(n, 7)) << n;
    }
}
