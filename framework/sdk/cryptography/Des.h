#pragma once
// KVPublic::Cryptography::Des: single DES in ECB mode with PKCS#7 padding over ASCII text, with upper-case
// hexadecimal cipher text. The keychain backup, the stored account lists and the payment records use it, each
// with its own 8-character key (a setting of its user, never a constant). Weak DES keys are accepted.
//
// Text is ASCII both ways: a character outside ASCII becomes "?" before encryption, a byte above 127 becomes
// "?" after decryption. Every failure is raised: empty input (engine::MissingArgumentError whose what() holds
// "The string which needs to be encrypted can not be null" or "... decrypted ..."), a key that is not 8 bytes
// (engine::ArgumentError), hexadecimal of odd length or with another character, and a padding error on a
// wrong key or damaged text (engine::FormatError). No error text holds a key, a plain text or a cipher text.
#include <string>
#include <string_view>

namespace KVPublic::Cryptography {

class Des {
public:
    static std::string Encrypt(std::string_view plainString, std::string_view encryptKey);
    static std::string Decrypt(std::string_view cryptedString, std::string_view decryptKey);
};

}  // namespace KVPublic::Cryptography
