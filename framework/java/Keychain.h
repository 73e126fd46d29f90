#pragma once
// The desktop keychain behind com.kovalt.accountkit.KVKeychain: text values by text key, kept in one file of
// mode 0600 ("keychain.dat" in the persistent data folder; format in docs/formats.md, "Keychain file").
// Keys and values are any bytes (any text, the empty one included). Every change rewrites the file atomically
// with mode 0600; every read reads the file, so a new store sees what an earlier one saved. A file that does
// not parse is set aside as "<file>.damaged-<UTC time>" with an engine warning, and the keychain starts
// empty. Thread-safe within the process.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

class Keychain {
public:
    explicit Keychain(std::string path);
    // engine::Device().persistentDataPath + "/keychain.dat".
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

    std::optional<std::string> Load(std::string_view key) const;
    // Sets the value, or removes the key when value is none.
    void Save(std::string_view key, std::optional<std::string_view> value);
    std::map<std::string, std::string, std::less<>> Entries() const;

    // The file's contents for a set of entries, and back (a FormatError naming what is wrong).
    static std::string Encode(const std::map<std::string, std::string, std::less<>>& entries);
    static std::map<std::string, std::string, std::less<>> Decode(std::string_view data);

private:
    std::map<std::string, std::string, std::less<>> ReadLocked() const;

    std::string m_path;
};

}  // namespace desktop
