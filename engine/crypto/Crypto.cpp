/*
 * Wraps OpenSSL's digests, PBKDF2, random source and block ciphers, and turns their failures into
 * the engine's exceptions. Algorithm objects are fetched once and kept in function-local statics,
 * those for DES in a library context of their own, so a Cipher borrows its algorithm and owns just
 * its key and contexts. A message goes through a length check, then Prepare, which makes or resets
 * the context for that direction, then RunCipher, which pushes the bytes through. The one-shot
 * functions do the same with a temporary Cipher.
 */
#include "engine/crypto/Crypto.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/Errors.h"

namespace engine::crypto {
namespace {

// OpenSSL's calls take int lengths; longer buffers go through in pieces of this size.
constexpr size_t kMaxPiece = size_t{1} << 30;

// The text of OpenSSL's most recent error, and an empty error queue afterwards.
std::string TakeOpensslError() {
    // ERR_get_error takes the oldest entry of the calling thread's queue; the rest are dropped so
    // that a later failure does not report them as its own.
    unsigned long code = ERR_get_error();
    char text[256] = "no details";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

// A fetched algorithm object is reference-counted, and each fetch has to be paired with a free;
// these deleters let unique_ptr do it.
struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER, CipherFree>;

struct MdFree {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};
using MdPtr = std::unique_ptr<EVP_MD, MdFree>;

CipherPtr FetchCipher(OSSL_LIB_CTX* ctx, const char* name) {
    // A null ctx stands for the process's default library context.
    CipherPtr c(EVP_CIPHER_fetch(ctx, name, nullptr));
    if (!c)
        throw NotFound(std::string("cipher ") + name +
                       " is not available from OpenSSL: " + TakeOpensslError());
    return c;
}

// AES comes from the default library context; fetched once so that no message pays for a look-up.
const EVP_CIPHER* AesCipher(size_t keySize, Mode mode) {
    // Rows are the key sizes 16, 24 and 32 bytes, columns are ECB and CBC. All six are fetched
    // together, so one missing cipher makes the first AES use throw; the static then stays unmade
    // and the next call tries again.
    struct Table {
        CipherPtr ciphers[3][2];
        Table() {
            const char* names[3][2] = {{"AES-128-ECB", "AES-128-CBC"},
                                       {"AES-192-ECB", "AES-192-CBC"},
                                       {"AES-256-ECB", "AES-256-CBC"}};
            for (int k = 0; k < 3; ++k)
                for (int m = 0; m < 2; ++m)
                    ciphers[k][m] = FetchCipher(nullptr, names[k][m]);
        }
    };
    static const Table table;
    // Sizes other than 16 and 24 land in the 32-byte row, so the caller must have checked the
    // size, as Cipher's constructor does.
    int k = keySize == 16 ? 0 : keySize == 24 ? 1 : 2;
    return table.ciphers[k][mode == Mode::Ecb ? 0 : 1].get();
}

// A library context of our own holding the legacy provider (single DES) and the default provider.
class LegacyContext {
public:
    // A constructor that throws does not get its destructor run, so each failure after the context
    // exists calls Free by hand.
    explicit LegacyContext(const std::filesystem::path& moduleFolder) {
        m_ctx = OSSL_LIB_CTX_new();
        if (!m_ctx) throw Error("cannot create an OpenSSL library context: " + TakeOpensslError());
        if (!moduleFolder.empty() && !OSSL_PROVIDER_set_default_search_path(m_ctx, moduleFolder.c_str())) {
            Free();
            throw Error("cannot set OpenSSL's provider folder: " + TakeOpensslError());
        }
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        if (!m_legacy) {
            std::string detail = TakeOpensslError();
            Free();
            std::string where = moduleFolder.empty() ? "OpenSSL's module folder" : moduleFolder.string();
            throw NotFound("single DES needs OpenSSL's \"legacy\" provider, which could not be loaded from " +
                           where + ": " + detail);
        }
        // Loading a provider by name switches off OpenSSL's automatic fallback to the default one
        // in that context, so the default is loaded by name as well.
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        if (!m_default) {
            std::string detail = TakeOpensslError();
            Free();
            throw NotFound("OpenSSL's \"default\" provider could not be loaded: " + detail);
        }
        try {
            m_ecb = FetchCipher(m_ctx, "DES-ECB");
            m_cbc = FetchCipher(m_ctx, "DES-CBC");
        } catch (...) {
            Free();
            throw;
        }
    }
    ~LegacyContext() { Free(); }
    LegacyContext(const LegacyContext&) = delete;
    LegacyContext& operator=(const LegacyContext&) = delete;

    const EVP_CIPHER* Des(Mode mode) const { return mode == Mode::Ecb ? m_ecb.get() : m_cbc.get(); }

private:
    // Goes from the dependent to the owner: ciphers come from the providers, and the providers
    // live in the context. The pointers may be null when construction stopped half-way, and are
    // null afterwards so that a second call does nothing.
    void Free() {
        m_ecb.reset();
        m_cbc.reset();
        if (m_default) OSSL_PROVIDER_unload(m_default);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        if (m_ctx) OSSL_LIB_CTX_free(m_ctx);
        m_default = m_legacy = nullptr;
        m_ctx = nullptr;
    }

    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    CipherPtr m_ecb, m_cbc;
};

// Made on first use; a failed attempt throws and the next call tries again.
const LegacyContext& Legacy() {
    // The language guards a local static, so threads arriving together wait for one load instead
    // of starting several.
    static const LegacyContext context{std::filesystem::path{}};
    return context;
}

MdPtr FetchMd(const char* name) {
    MdPtr md(EVP_MD_fetch(nullptr, name, nullptr));
    if (!md)
        throw NotFound(std::string("digest ") + name +
                       " is not available from OpenSSL: " + TakeOpensslError());
    return md;
}

// Fetched once for the whole run.
struct Digests {
    // The three are fetched together: if one is missing, construction throws and the other digests
    // are unavailable too until a later call succeeds.
    MdPtr md5 = FetchMd("MD5");
    MdPtr sha1 = FetchMd("SHA1");
    MdPtr sha256 = FetchMd("SHA256");
};

const Digests& TheDigests() {
    static const Digests d;
    return d;
}

template <size_t N>
std::array<uint8_t, N> DigestOf(const EVP_MD* md, ByteView data) {
    // N has to be the digest's own length (16, 20 or 32 here), because OpenSSL writes the full
    // digest whatever the size of the array.
    std::array<uint8_t, N> out{};
    unsigned int len = 0;
    // An empty view may hold a null pointer, so OpenSSL gets a real address with size 0 and
    // returns the digest of no bytes.
    static const uint8_t none = 0;
    if (!EVP_Digest(data.empty() ? &none : data.data(), data.size(), out.data(), &len, md, nullptr) ||
        len != N)
        throw Error("digest failed: " + TakeOpensslError());
    return out;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

class File {
public:
    // A failed open is not reported here; it leaves a negative descriptor, which the caller tests
    // straight away while errno still tells the reason.
    explicit File(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

template <size_t N>
std::array<uint8_t, N> DigestOfFile(const EVP_MD* md, const std::filesystem::path& path) {
    // Streams the file through one buffer of 1 MiB, so memory use does not grow with the file. The
    // read-ahead hint below is optional and its result is ignored.
    File file(path);
    if (file.Fd() < 0) throw IoError("cannot open " + path.string() + ": " + std::strerror(errno));
    ::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || !EVP_DigestInit_ex2(ctx.get(), md, nullptr))
        throw Error("digest failed: " + TakeOpensslError());

    constexpr size_t kBlock = size_t{1} << 20;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlock]);
    for (;;) {
        // A read may return fewer bytes than asked for, so just the n bytes received are hashed,
        // and 0 alone means the end of the file.
        ssize_t n = ::read(file.Fd(), buffer.get(), kBlock);
        if (n < 0) {
            // A signal interrupted the call before any data came; the read is simply repeated.
            if (errno == EINTR) continue;
            throw IoError("cannot read " + path.string() + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        if (!EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n)))
            throw Error("digest failed: " + TakeOpensslError());
    }
    std::array<uint8_t, N> out{};
    unsigned int len = 0;
    if (!EVP_DigestFinal_ex(ctx.get(), out.data(), &len) || len != N)
        throw Error("digest failed: " + TakeOpensslError());
    return out;
}

const char* Name(Algorithm a) {
    return a == Algorithm::Aes ? "AES" : "DES";
}

}  // namespace

Md5Digest Md5(ByteView data) {
    return DigestOf<16>(TheDigests().md5.get(), data);
}
Sha1Digest Sha1(ByteView data) {
    return DigestOf<20>(TheDigests().sha1.get(), data);
}
Sha256Digest Sha256(ByteView data) {
    return DigestOf<32>(TheDigests().sha256.get(), data);
}

Md5Digest Md5File(const std::filesystem::path& path) {
    return DigestOfFile<16>(TheDigests().md5.get(), path);
}
Sha1Digest Sha1File(const std::filesystem::path& path) {
    return DigestOfFile<20>(TheDigests().sha1.get(), path);
}
Sha256Digest Sha256File(const std::filesystem::path& path) {
    return DigestOfFile<32>(TheDigests().sha256.get(), path);
}

Bytes Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t length) {
    if (iterations < 1) throw ArgumentError("PBKDF2 needs at least one iteration");
    // OpenSSL takes these lengths as int, and the casts below rely on this check.
    if (length > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX)
        throw ArgumentError("PBKDF2 input or output is too long");
    Bytes out(length);
    // No key bytes are asked for, so OpenSSL is not called.
    if (length == 0) return out;
    static const uint8_t none = 0;
    const uint8_t* pass = password.empty() ? &none : password.data();
    const uint8_t* s = salt.empty() ? &none : salt.data();
    // The key is made in SHA-1 blocks of 20 bytes, each costing the full iteration count: 32 bytes
    // need two blocks and so twice the work of 20.
    if (!PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pass), static_cast<int>(password.size()), s,
                           static_cast<int>(salt.size()), iterations, TheDigests().sha1.get(),
                           static_cast<int>(length), out.data()))
        throw Error("PBKDF2 failed: " + TakeOpensslError());
    return out;
}

void RandomFill(std::span<uint8_t> out) {
    while (!out.empty()) {
        size_t piece = std::min(out.size(), kMaxPiece);
        // If a later piece fails, earlier ones are already written, so the buffer must not be used
        // after the Error.
        if (RAND_bytes(out.data(), static_cast<int>(piece)) != 1)
            throw Error("the secure random source failed: " + TakeOpensslError());
        out = out.subspan(piece);
    }
}

Bytes RandomBytes(size_t count) {
    Bytes out(count);
    RandomFill(out);
    return out;
}

// ---- Cipher

Cipher::Cipher(Algorithm algorithm, Mode mode, ByteView key) : m_algorithm(algorithm), m_mode(mode) {
    if (algorithm == Algorithm::Aes) {
        if (key.size() != 16 && key.size() != 24 && key.size() != 32)
            throw ArgumentError("an AES key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
        m_cipher = AesCipher(key.size(), mode);
    } else {
        // The length is tested before Legacy(), so a wrong key size is reported as such even where
        // the legacy provider is missing.
        if (key.size() != 8)
            throw ArgumentError("a DES key must be 8 bytes, not " + std::to_string(key.size()));
        m_cipher = Legacy().Des(mode);
    }
    // Copied because the contexts are made later, in Prepare, when the caller's key bytes may be
    // gone.
    m_key.assign(key.begin(), key.end());
}

Cipher::~Cipher() {
    Release();
}

void Cipher::Release() {
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
    m_encrypt = m_decrypt = nullptr;
    // clear() alone would leave the key bytes in freed memory, and a plain memset there could be
    // optimised away; OPENSSL_cleanse is not. The context frees accept null, so a cipher that has
    // not been used yet passes through here as well.
    if (!m_key.empty()) OPENSSL_cleanse(m_key.data(), m_key.size());
    m_key.clear();
}

Cipher::Cipher(Cipher&& other) noexcept
    : m_algorithm(other.m_algorithm),
      m_mode(other.m_mode),
      m_key(std::move(other.m_key)),
      m_cipher(other.m_cipher),
      m_encrypt(std::exchange(other.m_encrypt, nullptr)),
      m_decrypt(std::exchange(other.m_decrypt, nullptr)) {
    // An empty key marks a moved-from cipher: Prepare refuses it and HasKey answers false.
    // Clearing makes sure of that mark.
    other.m_key.clear();
}

Cipher& Cipher::operator=(Cipher&& other) noexcept {
    // Without this test a self-assignment would wipe its own key and contexts in Release before
    // copying from them.
    if (this != &other) {
        Release();
        m_algorithm = other.m_algorithm;
        m_mode = other.m_mode;
        m_key = std::move(other.m_key);
        other.m_key.clear();
        m_cipher = other.m_cipher;
        m_encrypt = std::exchange(other.m_encrypt, nullptr);
        m_decrypt = std::exchange(other.m_decrypt, nullptr);
    }
    return *this;
}

bool Cipher::HasKey(ByteView key) const {
    // Sizes are compared first so that the comparison stays within both buffers. CRYPTO_memcmp
    // takes the same time wherever the bytes differ, so timing does not tell how much of a key
    // matched.
    return !m_key.empty() && key.size() == m_key.size() &&
           CRYPTO_memcmp(key.data(), m_key.data(), key.size()) == 0;
}

EVP_CIPHER_CTX* Cipher::Prepare(bool encrypt, ByteView iv, Padding padding) {
    // The context returned stays owned by the cipher, and the next call in the same direction
    // resets it, so one message must be finished before another begins.
    if (m_key.empty()) throw InvalidOperation("the cipher was moved from");
    if (m_mode == Mode::Ecb && !iv.empty()) throw ArgumentError("ECB mode takes no IV");
    if (m_mode == Mode::Cbc && iv.size() != BlockSize())
        throw ArgumentError(std::string(Name(m_algorithm)) + "-CBC needs an IV of " +
                            std::to_string(BlockSize()) + " bytes, not " + std::to_string(iv.size()));
    const unsigned char* ivp = iv.empty() ? nullptr : iv.data();
    // A reference to the member, so that a new context, or the null after a failure, is stored in
    // the cipher itself.
    EVP_CIPHER_CTX*& ctx = encrypt ? m_encrypt : m_decrypt;
    bool ok;
    if (!ctx) {
        // First use in this direction: the key schedule is made here and kept.
        ctx = EVP_CIPHER_CTX_new();
        ok = ctx && EVP_CipherInit_ex2(ctx, m_cipher, m_key.data(), ivp, encrypt ? 1 : 0, nullptr);
    } else {
        // Later messages only reset the state (and the IV); the key schedule stays.
        ok = EVP_CipherInit_ex2(ctx, nullptr, nullptr, ivp, encrypt ? 1 : 0, nullptr);
    }
    // Padding is set for each message because the same context may have served the other padding
    // the time before.
    if (!ok || !EVP_CIPHER_CTX_set_padding(ctx, padding == Padding::Pkcs7 ? 1 : 0)) {
        // A context that failed set-up is thrown away, so the next call builds a new one with the
        // key instead of resetting a half-made one.
        EVP_CIPHER_CTX_free(ctx);
        ctx = nullptr;
        throw Error(std::string(Name(m_algorithm)) + " set-up failed: " + TakeOpensslError());
    }
    return ctx;
}

namespace {

// Runs the whole input through an initialised context into out (which has room for the input plus one block)
// and finishes it. Returns false when the final step fails (bad padding when decrypting).
bool RunCipher(EVP_CIPHER_CTX* ctx, const uint8_t* in, size_t size, uint8_t* out, size_t& written) {
    written = 0;
    while (size > 0) {
        size_t piece = std::min(size, kMaxPiece);
        int n = 0;
        // The piece size is a multiple of 16 and of 8. With whole blocks and no padding, each
        // update therefore writes as much as it reads, and in and out stay level when both are the
        // same buffer.
        if (!EVP_CipherUpdate(ctx, out + written, &n, in, static_cast<int>(piece))) return false;
        written += static_cast<size_t>(n);
        in += piece;
        size -= piece;
    }
    // The final block goes through a local buffer, since in-place callers have no spare room
    // behind their data. The 32 bytes hold a block of either algorithm.
    uint8_t tail[32];
    int n = 0;
    if (!EVP_CipherFinal_ex(ctx, tail, &n)) return false;
    if (n > 0) {
        std::memcpy(out + written, tail, static_cast<size_t>(n));
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Bytes Cipher::Encrypt(ByteView plain, ByteView iv, Padding padding) {
    size_t bs = BlockSize();
    if (padding == Padding::None && plain.size() % bs != 0)
        throw ArgumentError("without padding the plain text must be a whole number of " + std::to_string(bs) +
                            "-byte blocks, not " + std::to_string(plain.size()) + " bytes");
    EVP_CIPHER_CTX* ctx = Prepare(true, iv, padding);
    // PKCS#7 adds between one byte and a whole block: with AES, 5 plain bytes become 16 and 16
    // become 32. One extra block is therefore enough, and the resize below cuts off what was not
    // used.
    Bytes out(plain.size() + bs);
    size_t written = 0;
    if (!RunCipher(ctx, plain.data(), plain.size(), out.data(), written))
        throw Error(std::string(Name(m_algorithm)) + " encryption failed: " + TakeOpensslError());
    out.resize(written);
    return out;
}

Bytes Cipher::Decrypt(ByteView cipherText, ByteView iv, Padding padding) {
    size_t bs = BlockSize();
    // With the length checked here, a failing final step can be put down to the padding. Without
    // padding an empty cipher text is allowed and gives an empty result.
    if (cipherText.size() % bs != 0)
        throw FormatError("cipher text of " + std::to_string(cipherText.size()) +
                          " bytes is not a whole number of " + std::to_string(bs) + "-byte blocks");
    if (padding == Padding::Pkcs7 && cipherText.empty())
        throw FormatError("cipher text is empty; a padded cipher text holds at least one block");
    EVP_CIPHER_CTX* ctx = Prepare(false, iv, padding);
    Bytes out(cipherText.size() + bs);
    size_t written = 0;
    if (!RunCipher(ctx, cipherText.data(), cipherText.size(), out.data(), written)) {
        // The FormatError carries its own text, so OpenSSL's entry is dropped. Success does not
        // prove the key right: random bytes end in valid padding about once in 256 times.
        ERR_clear_error();
        throw FormatError(std::string(Name(m_algorithm)) +
                          " cipher text has bad padding (a wrong key or damaged data)");
    }
    out.resize(written);
    return out;
}

void Cipher::EncryptInPlace(std::span<uint8_t> data, ByteView iv) {
    if (data.size() % BlockSize() != 0)
        throw ArgumentError("in-place encryption needs whole " + std::to_string(BlockSize()) +
                            "-byte blocks, not " + std::to_string(data.size()) + " bytes");
    // Without padding the output is as long as the input, which the test of written confirms.
    // After an exception the buffer may be partly encrypted.
    EVP_CIPHER_CTX* ctx = Prepare(true, iv, Padding::None);
    size_t written = 0;
    if (!RunCipher(ctx, data.data(), data.size(), data.data(), written) || written != data.size())
        throw Error(std::string(Name(m_algorithm)) + " encryption failed: " + TakeOpensslError());
}

void Cipher::DecryptInPlace(std::span<uint8_t> data, ByteView iv) {
    if (data.size() % BlockSize() != 0)
        throw FormatError("cipher text of " + std::to_string(data.size()) +
                          " bytes is not a whole number of " + std::to_string(BlockSize()) + "-byte blocks");
    // There is no padding to check, so a wrong key goes unnoticed here and leaves meaningless
    // bytes in the buffer.
    EVP_CIPHER_CTX* ctx = Prepare(false, iv, Padding::None);
    size_t written = 0;
    if (!RunCipher(ctx, data.data(), data.size(), data.data(), written) || written != data.size())
        throw Error(std::string(Name(m_algorithm)) + " decryption failed: " + TakeOpensslError());
}

Bytes AesEcbEncrypt(ByteView key, ByteView plain) {
    // The temporary Cipher wipes its copy of the key at the end of the statement, so each call
    // pays for a new key schedule.
    return Cipher(Algorithm::Aes, Mode::Ecb, key).Encrypt(plain);
}
Bytes AesEcbDecrypt(ByteView key, ByteView cipherText) {
    return Cipher(Algorithm::Aes, Mode::Ecb, key).Decrypt(cipherText);
}
Bytes AesCbcEncrypt(ByteView key, ByteView iv, ByteView plain) {
    return Cipher(Algorithm::Aes, Mode::Cbc, key).Encrypt(plain, iv);
}
Bytes AesCbcDecrypt(ByteView key, ByteView iv, ByteView cipherText) {
    return Cipher(Algorithm::Aes, Mode::Cbc, key).Decrypt(cipherText, iv);
}
Bytes DesEcbEncrypt(ByteView key, ByteView plain) {
    return Cipher(Algorithm::Des, Mode::Ecb, key).Encrypt(plain);
}
Bytes DesEcbDecrypt(ByteView key, ByteView cipherText) {
    return Cipher(Algorithm::Des, Mode::Ecb, key).Decrypt(cipherText);
}

void CheckLegacyProvider(const std::filesystem::path& moduleFolder) {
    // The constructor does the checking by throwing. Legacy() is left alone, so a check of another
    // folder does not change where DES calls load their provider from.
    LegacyContext check(moduleFolder);
}

}  // namespace engine::crypto
