#pragma once
// AesBuild: the packaging side of the encrypted package format. Encrypts or decrypts, in place, every file
// under a folder that the filter selects, skipping paths that end with ".meta" or contain ".DS_Store" (paths
// are given to the filter with "/" separators). Each file is replaced atomically, so an interrupted run
// leaves every file either as it was or fully converted. A file is converted a fixed-size chunk at a time
// into the temporary that replaces it (the fast form decrypted through BundleAesStream), so memory stays the
// same at any file size.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class AesBuild {
public:
    using Filter = std::function<bool(const std::string& path)>;

    struct Failure {
        std::string path;
        std::string message;  // never holds the key
    };
    struct Result {
        size_t files = 0;  // converted
        std::vector<Failure> failures;
    };

    static Result Encrypt(const std::string& folder, const Filter& filter, std::string_view key,
                          bool fast = true);
    static Result Decrypt(const std::string& folder, const Filter& filter, std::string_view key,
                          bool fast = true);
    // Encrypt over the streaming assets folder with NeedEncrypt and the tool's test key (the setting
    // "AesBuildTestKey").
    static Result TestEncrypt();
    // Whether the file name is "test.txt".
    static bool NeedEncrypt(const std::string& path);
    // Whether a path is one the folder walk takes at all (not ".meta", not ".DS_Store").
    static bool Eligible(const std::string& path);

    // One file, in place; false with the reason when it fails (the file then stays as it was).
    static bool EncryptFile(const std::string& path, std::string_view key, bool fast, std::string* error);
    static bool DecryptFile(const std::string& path, std::string_view key, bool fast, std::string* error);
    // Raises what decrypting the file in that form would raise (a wrong key, a damaged head or padding, a
    // length the form cannot have, an unreadable file), reading no more than 1040 bytes of it.
    static void CheckDecrypts(const std::string& path, std::string_view key, bool fast);
};
