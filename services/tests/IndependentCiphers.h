#pragma once
// DES-ECB with PKCS#7 padding and MD5 through nettle, a cipher library the services do not use: the tests
// check the services' ciphers, envelopes and signatures against these.
#include <nettle/des.h>
#include <nettle/md5.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "engine/text/Text.h"

namespace servicestest {

// Encrypts under an 8-byte key.
inline engine::Bytes NettleDesEcb(std::string_view key, std::string_view plain) {
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
    engine::Bytes data = engine::ToBytes(plain);
    const size_t pad = 8 - data.size() % 8;
    data.insert(data.end(), pad, static_cast<uint8_t>(pad));
    engine::Bytes out(data.size());
    des_encrypt(&ctx, data.size(), out.data(), data.data());
    return out;
}

// Decrypts under an 8-byte key; none when the text is not whole blocks or badly padded.
inline std::optional<std::string> NettleDesEcbDecrypt(std::string_view key, engine::ByteView cipher) {
    if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
    engine::Bytes plain(cipher.size());
    des_decrypt(&ctx, cipher.size(), plain.data(), cipher.data());
    const uint8_t pad = plain.back();
    if (pad == 0 || pad > 8) return std::nullopt;
    plain.resize(plain.size() - pad);
    return engine::ToText(plain);
}

// Lower-case hexadecimal.
inline std::string NettleMd5(std::string_view text) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return engine::text::HexLower(digest);
}

}  // namespace servicestest
