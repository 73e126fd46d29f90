#pragma once
// The keys, salts and passwords the system ships, as settings rather than constants in the source. They come
// from the settings file of the application package, an INI file with one section [Secrets] (by default
// <data folder>/config/secrets.ini, format in docs/formats.md, "Secrets file"), read once at the first
// look-up; a value set in the process (tests, tools) wins over the file. No value is ever written to a log
// line or put into an error text: a missing setting is reported by its name alone.
#include <optional>
#include <string>
#include <string_view>

namespace VAvivozozo {

class Secrets {
public:
    // The names the framework and the systems above it read.
    static constexpr const char* kLuaBundleKey = "LuaBundleKey";  // key text of the encrypted Lua bundles
    static constexpr const char* kKeychainSaveKey = "KeychainSaveKey";  // DES key of the keychain backup file
    static constexpr const char* kKeychainPCKey = "KeychainPCKey";  // DES key of the desktop keychain backup
    static constexpr const char* kAesDefaultSalt = "AesDefaultSalt";  // Base64 salt of the save-file keys
    static constexpr const char* kXLogPublicKey =
        "XLogPublicKey";  // the log service's X25519 public key, hex
    static constexpr const char* kAesBuildTestKey =
        "AesBuildTestKey";  // the package tool's 32-digit test key

    // The value; engine::NotFound naming the setting and the file when it has none.
    static std::string Get(std::string_view name);
    static std::optional<std::string> Find(std::string_view name);
    static void Set(std::string_view name, std::string value);

    // The text with every value held (set in the process or read from the file) of at least kMaskLength
    // characters replaced by "***", for texts that leave the device. Shorter values are left alone: they
    // would match ordinary text.
    static constexpr size_t kMaskLength = 8;
    static std::string Mask(std::string text);

    // The settings file; setting it forgets what was read from the previous one.
    static std::string FilePath();
    static void FilePath(std::string path);
    // Forgets every value set in the process and everything read (tests).
    static void Reset();
};

}  // namespace VAvivozozo
