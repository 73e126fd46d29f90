#pragma once
// KVPublic::UniqueIdentifier::Core::Utilities: the device identifier's keychain key, its validity rule and
// the decoding of the service's reply.
//
// The service answers an optional "0," followed by the identifier encrypted with single DES (ECB, PKCS#7
// padding, the 8-character identifier key, a setting shared with the service) as hexadecimal text of either
// case. A valid identifier has 8 to 16 characters, each printable ASCII from "!" to "~": the service issues
// only such texts, and the keychain and the game-server login carry them as ASCII.
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::UniqueIdentifier::Core {

class Utilities {
public:
    // The setting holding the identifier key (docs/formats.md, "Secrets file").
    static constexpr const char* kDesKeySetting = "AccountIdentifierKey";

    // The keychain key of the running platform (engine::Device().platform): "wqgira.8AdZp5hg" on iOS and
    // macOS, "mpt.ybaork.oekkklxclfsy" on every other platform.
    static std::string DeviceUidKey();

    // 8 to 16 characters ("Validate" reads the length only; ValidIdentifier also the characters).
    static bool Validate(std::string_view uid);
    static bool ValidIdentifier(std::string_view uid);

    // The plain bytes of `cryptedString` (hexadecimal, either case) decrypted with the identifier key, as
    // they are: bytes above 127 are kept, so that ValidIdentifier sees them. Empty text is
    // engine::MissingArgumentError "The string which needs to be decrypted can not be null"; odd length,
    // another character, a length that is not whole blocks and bad padding are engine::FormatError.
    static std::string DESDecrypt(std::string_view cryptedString);

    // A reply of the service as an identifier: a leading "0," dropped, decrypted, and valid; nullopt for
    // anything else. Errors of the set-up (no identifier key setting, a key that is not 8 bytes, no DES in
    // the crypto library) are raised.
    static std::optional<std::string> DecodeReply(std::string_view reply);
};

}  // namespace KVPublic::UniqueIdentifier::Core
