#pragma once
// The cryptography of xlog files, over OpenSSL 3: X25519 key agreement, HKDF-SHA256 and AES-256-GCM.
//
// The device holds only the log service's public key; each segment makes an ephemeral key pair, agrees a
// secret with the service key, derives the segment's block key from it and forgets the ephemeral private key.
// The service (and the decoder) derive the same block key from their private key and the ephemeral public key
// stored in the segment header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct evp_cipher_ctx_st;

namespace xlog {

using Key = std::array<uint8_t, 32>;

// 64 hexadecimal digits of either case, blanks and line ends around them allowed.
std::optional<Key> ParseHexKey(std::string_view text);
std::string HexKey(const Key& key);

struct KeyPair {
    Key privateKey{};
    Key publicKey{};
    // A fresh X25519 key pair from OpenSSL's secure generator; nullopt when the generator fails.
    static std::optional<KeyPair> Generate();
};

// The X25519 public key of a private key.
std::optional<Key> PublicKeyOf(const Key& privateKey);

// The block key of a segment: HKDF-SHA256 (salt = the segment header, info "xlog block key") over
// X25519(privateKey, peerPublicKey). nullopt when the agreement fails (a low-order peer key).
std::optional<Key> BlockKey(const Key& privateKey, const Key& peerPublicKey, std::span<const uint8_t> salt);

// A private key from a file: the PEM form "openssl genpkey -algorithm X25519" writes, or 64 hexadecimal
// digits. nullopt with the reason in *error.
std::optional<Key> LoadPrivateKeyFile(const std::string& path, std::string* error);

// AES-256-GCM with one key and 96-bit nonces of 4 zero bytes and a 64-bit counter. Not for use by two threads
// at once.
class Gcm {
public:
    explicit Gcm(const Key& key);
    ~Gcm();
    Gcm(const Gcm&) = delete;
    Gcm& operator=(const Gcm&) = delete;

    bool Ok() const { return m_encrypt && m_decrypt; }
    // out receives plain.size() bytes, tag 16 bytes.
    bool Seal(uint64_t counter, std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
              uint8_t* tag);
    // out receives cipher.size() bytes; false when the tag does not match.
    bool Open(uint64_t counter, std::span<const uint8_t> aad, std::span<const uint8_t> cipher,
              const uint8_t* tag, uint8_t* out);

private:
    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
};

// Wipes key material.
void Wipe(void* data, size_t size);

}  // namespace xlog
