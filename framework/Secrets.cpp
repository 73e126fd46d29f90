/*
 * Answers setting look-ups from two maps, values set in the process first and file values second,
 * under one mutex. The file is read lazily, by the first Find that the set map cannot answer or by
 * the first Mask. Functions ending in Locked expect the caller to hold the mutex.
 */
#include "framework/Secrets.h"

#include <map>
#include <mutex>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/sdk/IniFile.h"

namespace VAvivozozo {
namespace {

struct State {
    std::mutex mutex;
    std::string path;  // empty: the default
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> fromFile;
    std::map<std::string, std::string, std::less<>> set;
};

State& S() {
    static State s;
    return s;
}

std::string PathLocked(const State& s) {
    return s.path.empty() ? engine::Device().dataPath + "/config/secrets.ini" : s.path;
}

void LoadLocked(State& s) {
    if (s.loaded) return;
    // Marked before the file is looked for, so a missing file counts as read and is not sought
    // again until FilePath(path) or Reset clears the flag.
    s.loaded = true;
    const std::string path = PathLocked(s);
    if (!engine::files::FileExists(path)) return;
    KVPublic::IniFile ini;
    ini.Load(path);
    if (const KVPublic::IniSection* section = ini.TryGetSection("Secrets"))
        for (const auto& [key, value] : *section)
            s.fromFile[key] = value.ToString();
}

}  // namespace

std::optional<std::string> Secrets::Find(std::string_view name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (auto it = s.set.find(name); it != s.set.end()) return it->second;
    LoadLocked(s);
    if (auto it = s.fromFile.find(name); it != s.fromFile.end()) return it->second;
    return std::nullopt;
}

std::string Secrets::Get(std::string_view name) {
    if (auto v = Find(name)) return *v;
    // Find has released the mutex by now; FilePath() takes it again, and it is not recursive.
    throw engine::NotFound("the setting " + std::string(name) + " is missing (" + FilePath() + ")");
}

void Secrets::Set(std::string_view name, std::string value) {
    std::lock_guard lock(S().mutex);
    S().set[std::string(name)] = std::move(value);
}

std::string Secrets::Mask(std::string text) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    LoadLocked(s);
    for (const auto* values : {&s.set, &s.fromFile})
        for (const auto& [name, value] : *values) {
            if (value.size() < kMaskLength) continue;
            // The search resumes behind the three stars: in "key=abcdefgh;" the value at 4 is
            // replaced and the search goes on at 7.
            for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
                text.replace(at, value.size(), "***");
        }
    return text;
}

std::string Secrets::FilePath() {
    std::lock_guard lock(S().mutex);
    return PathLocked(S());
}

// Values set in the process survive the change of file; only Reset drops those.
void Secrets::FilePath(std::string path) {
    std::lock_guard lock(S().mutex);
    S().path = std::move(path);
    S().loaded = false;
    S().fromFile.clear();
}

void Secrets::Reset() {
    std::lock_guard lock(S().mutex);
    S().path.clear();
    S().loaded = false;
    S().fromFile.clear();
    S().set.clear();
}

}  // namespace VAvivozozo
