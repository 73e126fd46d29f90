#pragma once
// Cryptographic primitives of the platform layer, over OpenSSL 3's libcrypto.
//
// Block ciphers: AES (keys of 16, 24 or 32 bytes) and single DES (8-byte keys, parity bits ignored, weak keys
// accepted), each in ECB or CBC mode, with PKCS#7 padding or none. Digests: MD5, SHA-1 and SHA-256 of bytes
// and, streamed, of files. PBKDF2 with HMAC-SHA1. A cryptographically secure random source.
//
// Errors: a key, IV or plain-text length the operation cannot take is an ArgumentError; a cipher text that is
// not a whole number of blocks, or whose padding is wrong (which is what a wrong key usually gives), is a
// FormatError; an unreadable file is an IoError; DES without OpenSSL's legacy provider is a NotFound that
// names the provider. Keys never appear in error texts.
//
// Single DES lives in OpenSSL 3's "legacy" provider. It is loaded, with "default", into a library context of
// our own made on first use, so the process's default context and its configuration stay untouched.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/Bytes.h"

struct evp_cipher_st;      // OpenSSL's EVP_CIPHER
struct evp_cipher_ctx_st;  // OpenSSL's EVP_CIPHER_CTX

namespace engine::crypto {

using Md5Digest = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

Md5Digest Md5(ByteView data);
Sha1Digest Sha1(ByteView data);
Sha256Digest Sha256(ByteView data);

// Digests of a file's content, read in large blocks. IoError when the file cannot be opened or read.
Md5Digest Md5File(const std::filesystem::path& path);
Sha1Digest Sha1File(const std::filesystem::path& path);
Sha256Digest Sha256File(const std::filesystem::path& path);

// PBKDF2 (RFC 2898) with HMAC-SHA1: `length` bytes of key from a password and a salt. A shorter length gives
// a prefix of a longer one. ArgumentError when iterations < 1.
Bytes Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t length);

// Bytes from the operating system's secure random source (through OpenSSL's generator). Error on failure.
Bytes RandomBytes(size_t count);
void RandomFill(std::span<uint8_t> out);

enum class Algorithm { Aes, Des };
enum class Mode { Ecb, Cbc };
enum class Padding { Pkcs7, None };

// A block cipher with its key schedule made once: keep one while the key is unchanged and each message costs
// only the cipher's work. Encrypt and Decrypt each keep their own schedule, made at first use.
//
// CBC takes an IV of one block (16 bytes for AES, 8 for DES) for every message; ECB takes none. With
// Padding::None the input must be a whole number of blocks.
//
// Not safe for use from several threads at once; give each thread its own.
class Cipher {
public:
    Cipher(Algorithm algorithm, Mode mode, ByteView key);
    ~Cipher();
    Cipher(Cipher&& other) noexcept;
    Cipher& operator=(Cipher&& other) noexcept;
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    Algorithm GetAlgorithm() const { return m_algorithm; }
    Mode GetMode() const { return m_mode; }
    size_t BlockSize() const { return m_algorithm == Algorithm::Aes ? 16 : 8; }
    // Whether this cipher was made with exactly these key bytes (for callers that cache by key).
    bool HasKey(ByteView key) const;

    Bytes Encrypt(ByteView plain, ByteView iv = {}, Padding padding = Padding::Pkcs7);
    Bytes Decrypt(ByteView cipherText, ByteView iv = {}, Padding padding = Padding::Pkcs7);

    // In place over whole blocks, without padding: the hot path for ciphers over large buffers.
    void EncryptInPlace(std::span<uint8_t> data, ByteView iv = {});
    void DecryptInPlace(std::span<uint8_t> data, ByteView iv = {});

private:
    evp_cipher_ctx_st* Prepare(bool encrypt, ByteView iv, Padding padding);
    void Release();

    Algorithm m_algorithm;
    Mode m_mode;
    Bytes m_key;
    const evp_cipher_st* m_cipher = nullptr;  // owned by the process-wide table of fetched ciphers
    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
};

// One-shot forms with PKCS#7 padding.
Bytes AesEcbEncrypt(ByteView key, ByteView plain);
Bytes AesEcbDecrypt(ByteView key, ByteView cipherText);
Bytes AesCbcEncrypt(ByteView key, ByteView iv, ByteView plain);
Bytes AesCbcDecrypt(ByteView key, ByteView iv, ByteView cipherText);
Bytes DesEcbEncrypt(ByteView key, ByteView plain);
Bytes DesEcbDecrypt(ByteView key, ByteView cipherText);

// Loads OpenSSL's "legacy" and "default" providers into a fresh library context, looking for provider modules
// in `moduleFolder` (empty: OpenSSL's own module folder), and fetches single DES from it; then frees it all.
// Throws NotFound naming the legacy provider when it cannot be loaded. DES calls do the same once, on first
// use, with OpenSSL's own folder; this form lets a caller check an installation up front.
void CheckLegacyProvider(const std::filesystem::path& moduleFolder = {});

}  // namespace engine::crypto
