/*
 * Turns text into the hexadecimal forms the keychain writes to disk: a digest for file names and a
 * reversible cipher for entries.
 */
#include "framework/sdk/keychain/Util.h"

#include "engine/Errors.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"

namespace KVPublic::Keychain::Utils {

std::string Util::ToString(std::string_view, std::string_view content) {
    return engine::text::HexLowerNoLeadingZero(engine::crypto::Md5(engine::AsBytes(content)));
}

std::string Util::EncryptText(std::string_view text, std::string_view key) {
    if (text.empty()) return {};
    const std::string k = engine::text::AsciiEncode(key);
    // Padding fills whole 8-byte blocks: 5 bytes of text give 16 hexadecimal digits, and 8 bytes
    // give 32, because a full block gets another one of padding.
    return engine::text::HexUpper(engine::crypto::DesEcbEncrypt(engine::AsBytes(k), engine::AsBytes(text)));
}

std::string Util::DecryptText(std::string_view hex, std::string_view key) {
    if (hex.empty()) return {};
    const std::string k = engine::text::AsciiEncode(key);
    auto cipher = engine::text::HexDecode(hex);
    if (!cipher) throw engine::FormatError("the keychain cipher text is not hexadecimal text of whole bytes");
    return engine::text::ToValidUtf8(engine::crypto::DesEcbDecrypt(engine::AsBytes(k), *cipher));
}

}  // namespace KVPublic::Keychain::Utils
