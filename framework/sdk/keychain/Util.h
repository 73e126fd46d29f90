#pragma once
// Helpers of the keychain: the file-name digest, and the keychain's own UTF-8 form of the DES text cipher.
#include <string>
#include <string_view>

namespace KVPublic::Keychain::Utils {

class Util {
public:
    // MD5 of the UTF-8 bytes of content, each byte in lower-case hexadecimal without a leading zero (10 is
    // "a", 0 is "0"), joined: 16 to 32 characters. The md5 argument is not used.
    static std::string ToString(std::string_view md5, std::string_view content);

    // DES-ECB-PKCS#7 as Cryptography::Des, but over the UTF-8 bytes of the text, so that values outside ASCII
    // come back whole. For ASCII text the cipher text is the same as Des's, so older backups stay readable.
    // An empty text stays empty.
    static std::string EncryptText(std::string_view text, std::string_view key);
    static std::string DecryptText(std::string_view hex, std::string_view key);
};

}  // namespace KVPublic::Keychain::Utils
