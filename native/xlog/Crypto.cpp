/*
 * Handles X25519 keys and AES-256-GCM encryption on top of OpenSSL. Keys are generated, parsed
 * from hexadecimal or loaded from a file, and BlockKey turns one side's private key and the other
 * side's public key into a 32-byte symmetric key, the size a Gcm takes. A Gcm holds that key in
 * two cipher contexts, and each Seal or Open supplies only the counter that becomes the nonce.
 * Failures come back as an empty optional or as false, without exceptions for OpenSSL errors.
 */
#include "native/xlog/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/pem.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "native/xlog/Format.h"

namespace xlog {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The length goes in as the buffer's capacity and comes back as the bytes written, so a key of
// another size is refused rather than returned partly filled.
std::optional<Key> RawPublic(EVP_PKEY* pkey) {
    Key out{};
    size_t len = out.size();
    if (EVP_PKEY_get_raw_public_key(pkey, out.data(), &len) != 1 || len != out.size()) return std::nullopt;
    return out;
}

Pkey PrivateFromRaw(const Key& raw) {
    return Pkey(EVP_PKEY_new_raw_private_key_ex(nullptr, "X25519", nullptr, raw.data(), raw.size()));
}

// Sets the cipher, key and direction but no nonce, which must follow before each message. The
// caller owns the context; null means that OpenSSL refused.
EVP_CIPHER_CTX* NewGcm(const Key& key, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    if (EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        ERR_clear_error();
        return nullptr;
    }
    return ctx;
}

// GCM's 12-byte nonce is four zero bytes followed by the 8-byte counter, so two messages have
// different nonces exactly when their counters differ.
void Nonce(uint64_t counter, uint8_t out[12]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    PutU64(out + 4, counter);
}

}  // namespace

// OPENSSL_cleanse is used because a plain memset of memory that is not read again may be optimised
// away.
void Wipe(void* data, size_t size) {
    OPENSSL_cleanse(data, size);
}

// Blanks are dropped at both ends only, so a trailing newline is accepted but a space between
// digits is not. Each pair gives one byte, high digit first: "1f" becomes 1 * 16 + 15 = 31.
std::optional<Key> ParseHexKey(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.size() != 64) return std::nullopt;
    Key out{};
    for (size_t i = 0; i < 32; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::string HexKey(const Key& key) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t b : key) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<KeyPair> KeyPair::Generate() {
    Pkey pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
    if (!pkey) {
        ERR_clear_error();
        return std::nullopt;
    }
    KeyPair kp;
    size_t len = kp.privateKey.size();
    if (EVP_PKEY_get_raw_private_key(pkey.get(), kp.privateKey.data(), &len) != 1 || len != 32)
        return std::nullopt;
    auto pub = RawPublic(pkey.get());
    if (!pub) return std::nullopt;
    kp.publicKey = *pub;
    return kp;
}

std::optional<Key> PublicKeyOf(const Key& privateKey) {
    Pkey pkey = PrivateFromRaw(privateKey);
    if (!pkey) {
        ERR_clear_error();
        return std::nullopt;
    }
    return RawPublic(pkey.get());
}

// X25519 gives both sides the same secret, each from its own private key and the other's public
// key. HKDF-SHA256 then mixes in the salt, so both must use the same salt to reach the same key.
std::optional<Key> BlockKey(const Key& privateKey, const Key& peerPublicKey, std::span<const uint8_t> salt) {
    Pkey mine = PrivateFromRaw(privateKey);
    Pkey peer(EVP_PKEY_new_raw_public_key_ex(nullptr, "X25519", nullptr, peerPublicKey.data(),
                                             peerPublicKey.size()));
    if (!mine || !peer) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, mine.get(), nullptr));
    uint8_t secret[32];
    size_t secretLen = sizeof secret;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), secret, &secretLen) != 1 || secretLen != sizeof secret) {
        ERR_clear_error();
        Wipe(secret, sizeof secret);
        return std::nullopt;
    }

    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* kctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    // The derivation context keeps its own reference to the KDF, so this one can be released at
    // once; freeing null does nothing.
    EVP_KDF_free(kdf);
    Key out{};
    bool ok = false;
    if (kctx) {
        char digest[] = "SHA256";
        char info[] = "xlog block key";
        // Length 0 makes OpenSSL measure the digest name itself. The info label is passed without
        // its terminating zero, as 14 bytes; changing the label changes every derived key.
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret, sizeof secret),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()),
                                              salt.size()),
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, sizeof info - 1),
            OSSL_PARAM_construct_end(),
        };
        ok = EVP_KDF_derive(kctx, out.data(), out.size(), params) == 1;
        EVP_KDF_CTX_free(kctx);
    }
    Wipe(secret, sizeof secret);
    if (!ok) {
        ERR_clear_error();
        return std::nullopt;
    }
    return out;
}

// Tries the text as hexadecimal first and as PEM second. The reason for a failure goes to error,
// which may be null.
std::optional<Key> LoadPrivateKeyFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Key> {
        if (error) *error = why;
        return std::nullopt;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail("cannot open " + path);
    std::string text;
    char buf[4096];
    size_t n;
    // The size is tested before each append, so reading stops once 64 KiB are held and the rest of
    // a longer file is ignored. This also keeps the size within the int that the BIO takes.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 16))
        text.append(buf, n);
    std::fclose(f);
    if (auto hex = ParseHexKey(text)) {
        Wipe(text.data(), text.size());
        return hex;
    }
    // The BIO reads from text without copying it, so text must stay unchanged until the PEM has
    // been parsed and is wiped only then.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
                                                  &BIO_free);
    Pkey pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    Wipe(text.data(), text.size());
    ERR_clear_error();
    if (!pkey) return fail(path + " holds neither a PEM private key nor 64 hexadecimal digits");
    if (EVP_PKEY_is_a(pkey.get(), "X25519") != 1)
        return fail(path + " holds a key that is not an X25519 key");
    Key out{};
    size_t len = out.size();
    if (EVP_PKEY_get_raw_private_key(pkey.get(), out.data(), &len) != 1 || len != out.size())
        return fail("cannot read the private key of " + path);
    return out;
}

// A constructor cannot return a failure, so a context that could not be made stays null and Seal
// or Open then returns false.
Gcm::Gcm(const Key& key) : m_encrypt(NewGcm(key, true)), m_decrypt(NewGcm(key, false)) {}

Gcm::~Gcm() {
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

// Writes plain.size() bytes to out and kTagSize bytes to tag. A counter must not be used twice
// with one key, since GCM loses both secrecy and authenticity when a nonce repeats. The context is
// changed by the call, so concurrent calls on one object need a lock.
bool Gcm::Seal(uint64_t counter, std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
               uint8_t* tag) {
    if (!m_encrypt || plain.size() > INT_MAX) return false;
    uint8_t iv[12];
    Nonce(counter, iv);
    int n = 0;
    // Null cipher and key keep those set by NewGcm and replace only the nonce. The update with a
    // null output feeds the additional data, which must precede the text; the tag exists only
    // after the final step.
    bool ok = EVP_EncryptInit_ex(m_encrypt, nullptr, nullptr, nullptr, iv) == 1 &&
              EVP_EncryptUpdate(m_encrypt, nullptr, &n, aad.data(), static_cast<int>(aad.size())) == 1 &&
              (plain.empty() ||
               EVP_EncryptUpdate(m_encrypt, out, &n, plain.data(), static_cast<int>(plain.size())) == 1) &&
              EVP_EncryptFinal_ex(m_encrypt, out + plain.size(), &n) == 1 &&
              EVP_CIPHER_CTX_ctrl(m_encrypt, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
    if (!ok) ERR_clear_error();
    return ok;
}

// The counter and additional data must equal those given to Seal. Plaintext reaches out before the
// tag is checked, so the caller must discard it when the result is false.
bool Gcm::Open(uint64_t counter, std::span<const uint8_t> aad, std::span<const uint8_t> cipher,
               const uint8_t* tag, uint8_t* out) {
    if (!m_decrypt || cipher.size() > INT_MAX) return false;
    uint8_t iv[12];
    Nonce(counter, iv);
    // The control call takes a non-const pointer, hence the copy. The expected tag must be set
    // before the final step, which does the comparison.
    uint8_t t[kTagSize];
    std::memcpy(t, tag, kTagSize);
    int n = 0;
    bool ok = EVP_DecryptInit_ex(m_decrypt, nullptr, nullptr, nullptr, iv) == 1 &&
              EVP_DecryptUpdate(m_decrypt, nullptr, &n, aad.data(), static_cast<int>(aad.size())) == 1 &&
              (cipher.empty() ||
               EVP_DecryptUpdate(m_decrypt, out, &n, cipher.data(), static_cast<int>(cipher.size())) == 1) &&
              EVP_CIPHER_CTX_ctrl(m_decrypt, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), t) == 1 &&
              EVP_DecryptFinal_ex(m_decrypt, out + cipher.size(), &n) == 1;
    if (!ok) ERR_clear_error();
    return ok;
}

}  // namespace xlog
