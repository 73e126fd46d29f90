/*
 * Stores text pairs in one file by reading, changing and rewriting it whole. Load, Save and
 * Entries each take the process-wide mutex and then call ReadLocked, which decodes the file or,
 * when it is malformed, moves it away through SetAside and answers with an empty map. Save writes
 * the changed map back while still holding the lock, so no other keychain call in the process can
 * slip between its read and its write.
 */
#include "framework/java/Keychain.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace desktop {

namespace {

namespace files = engine::files;
namespace log = engine::log;
using engine::Device;
using engine::FormatError;
using engine::IoError;

constexpr std::string_view kHeader = "gamehost-keychain 1\n";
constexpr int kMode = 0600;

// One lock for every keychain file of the process: a change is a read, a change in memory and a rewrite.
std::mutex& KeychainMutex() {
    static std::mutex m;
    return m;
}

// Reads a decimal length ending at `end`; none for anything but 1 to 10 digits.
std::optional<size_t> Length(std::string_view data, size_t& pos, char end) {
    size_t start = pos;
    uint64_t n = 0;
    // The cap of ten digits keeps n far inside 64 bits, and an eleventh digit then fails the
    // terminator test below. "12 " with end ' ' gives 12 and leaves pos after the space.
    while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && pos - start < 10)
        n = n * 10 + static_cast<uint64_t>(data[pos++] - '0');
    if (pos == start || pos >= data.size() || data[pos] != end) return std::nullopt;
    if (data[start] == '0' && pos - start > 1) return std::nullopt;  // one form per number
    ++pos;
    return static_cast<size_t>(n);
}

std::string SetAside(const std::string& path) {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".damaged-" + stamp, aside = base;
    // rename would replace an existing target, so a name already taken gets -2, -3 and so on,
    // which keeps earlier damaged files.
    for (int n = 2; files::FileExists(aside); ++n)
        aside = base + "-" + std::to_string(n);
    // On failure the exception leaves ReadLocked too, so Save stops before it could overwrite the
    // damaged file.
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        throw IoError("Cannot set the damaged keychain '" + path + "' aside: " + std::strerror(errno));
    return aside;
}

}  // namespace

Keychain::Keychain(std::string path) : m_path(std::move(path)) {}

std::string Keychain::DefaultPath() {
    return files::Combine(Device().persistentDataPath, "keychain.dat");
}

std::string Keychain::Encode(const std::map<std::string, std::string, std::less<>>& entries) {
    std::string out(kHeader);
    for (const auto& [k, v] : entries) {
        // Key "id" with value "abc" becomes "2 3", a line feed, "idabc" and a line feed. Stored
        // lengths let keys and values hold any byte, line feeds included.
        out += std::to_string(k.size()) + " " + std::to_string(v.size()) + "\n";
        out += k;
        out += v;
        out += '\n';
    }
    return out;
}

std::map<std::string, std::string, std::less<>> Keychain::Decode(std::string_view data) {
    if (data.substr(0, kHeader.size()) != kHeader) throw FormatError("the keychain header is missing");
    std::map<std::string, std::string, std::less<>> out;
    size_t pos = kHeader.size();
    while (pos < data.size()) {
        size_t at = pos;
        auto keyLength = Length(data, pos, ' ');
        auto valueLength = keyLength ? Length(data, pos, '\n') : std::nullopt;
        if (!valueLength) throw FormatError("bad entry lengths at byte " + std::to_string(at));
        // The size test comes first so that the index after it stays in range. For an entry "2 3"
        // right after the 20-byte header, pos is 24, six bytes are needed, the line feed is at 29
        // and the next entry starts at 30.
        if (data.size() - pos < *keyLength + *valueLength + 1 ||
            data[pos + *keyLength + *valueLength] != '\n')
            throw FormatError("the entry at byte " + std::to_string(at) + " is cut short");
        std::string key(data.substr(pos, *keyLength));
        // Encode writes in map order, so keys must strictly rise; <= refuses duplicates as well as
        // disorder.
        if (!out.empty() && key <= out.rbegin()->first)
            throw FormatError("the entry at byte " + std::to_string(at) + " is out of order");
        out.emplace(std::move(key), std::string(data.substr(pos + *keyLength, *valueLength)));
        pos += *keyLength + *valueLength + 1;
    }
    return out;
}

// Call with KeychainMutex held; the mutex is not recursive, so this must not lock it again.
std::map<std::string, std::string, std::less<>> Keychain::ReadLocked() const {
    if (!files::FileExists(m_path)) return {};
    // Stands outside the try: only a format error sets the file aside, while an exception from the
    // read itself passes to the caller.
    std::string data = files::ReadAllText(m_path);
    try {
        return Decode(data);
    } catch (const FormatError& e) {
        std::string aside = SetAside(m_path);
        log::Warning("Keychain: the file '" + m_path + "' is damaged (" + e.what() +
                     "); starting empty, the damaged file is kept as '" + aside + "'");
        return {};
    }
}

std::optional<std::string> Keychain::Load(std::string_view key) const {
    std::lock_guard lock(KeychainMutex());
    auto entries = ReadLocked();
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void Keychain::Save(std::string_view key, std::optional<std::string_view> value) {
    std::lock_guard lock(KeychainMutex());
    auto entries = ReadLocked();
    // Setting a value rewrites the file even when nothing differs; removing an absent key returns
    // without writing.
    if (value)
        entries.insert_or_assign(std::string(key), std::string(*value));
    else if (auto it = entries.find(key); it != entries.end())
        entries.erase(it);
    else
        return;
    files::CreateFolder(files::FolderName(m_path));
    files::WriteAllText(m_path, Encode(entries), kMode);
}

std::map<std::string, std::string, std::less<>> Keychain::Entries() const {
    std::lock_guard lock(KeychainMutex());
    return ReadLocked();
}

}  // namespace desktop
