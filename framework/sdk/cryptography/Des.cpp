/*
 * Encrypts text to hexadecimal DES cipher text and decrypts it again, with the key passed in on
 * every call.
 */
#include "framework/sdk/cryptography/Des.h"

#include "engine/Errors.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"

namespace KVPublic::Cryptography {

std::string Des::Encrypt(std::string_view plainString, std::string_view encryptKey) {
    if (plainString.empty())
        throw engine::MissingArgumentError("The string which needs to be encrypted can not be null");
    const std::string key = engine::text::AsciiEncode(encryptKey);
    const std::string plain = engine::text::AsciiEncode(plainString);
    // Padding adds 1 to 8 bytes, so 5 characters give 8 cipher bytes and 16 hex digits, while 8
    // characters give 16 bytes and 32 digits.
    return engine::text::HexUpper(
        engine::crypto::DesEcbEncrypt(engine::AsBytes(key), engine::AsBytes(plain)));
}

std::string Des::Decrypt(std::string_view cryptedString, std::string_view decryptKey) {
    if (cryptedString.empty())
        throw engine::MissingArgumentError("The string which needs to be decrypted can not be null");
    const std::string key = engine::text::AsciiEncode(decryptKey);
    auto cipher = engine::text::HexDecode(cryptedString);
    // The hexadecimal form is checked before the key is used, so malformed text is reported first
    // even when the key is wrong too.
    if (!cipher) throw engine::FormatError("the DES cipher text is not hexadecimal text of whole bytes");
    return engine::text::AsciiDecode(engine::crypto::DesEcbDecrypt(engine::AsBytes(key), *cipher));
}

}  // namespace KVPublic::Cryptography
