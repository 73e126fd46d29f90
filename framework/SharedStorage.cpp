/*
 * Translates "/sdcard" paths into a folder of the host system. Root decides where that folder is,
 * and Map and Contains build on it; paths are normalized as text first, so the prefix tests
 * compare like with like.
 */
#include "framework/SharedStorage.h"

#include <filesystem>
#include <mutex>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace VAvivozozo {
namespace {

std::mutex g_mutex;
std::string g_root;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string SharedStorage::Normalize(const std::string& path) {
    std::string out = std::filesystem::path(path).lexically_normal().string();
    // Stops at one character so that "/" survives.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string SharedStorage::Root() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_root.empty()) return g_root;
    }
    // For "/u/Android/data/app/files" the two parent steps give "/u/Android/data", and cutting the
    // tail leaves "/u".
    const std::string external = Normalize(engine::Device().externalFilesPath);
    // <root>/Android/data/<id>/files
    if (EndsWith(external, "/files")) {
        std::string idFolder = engine::files::FolderName(external);
        std::string data = engine::files::FolderName(idFolder);
        if (EndsWith(data, "/Android/data"))
            return data.substr(0, data.size() - std::string_view("/Android/data").size());
    }
    return Normalize(engine::files::FolderName(Normalize(engine::Device().persistentDataPath)) + "/sdcard");
}

void SharedStorage::Root(std::string path) {
    std::lock_guard lock(g_mutex);
    // An empty path clears the override, so Root() derives the folder again.
    g_root = path.empty() ? std::string() : Normalize(path);
}

void SharedStorage::Reset() {
    Root(std::string());
}

std::string SharedStorage::Map(std::string_view devicePath) {
    // Resolving ".." before the prefix test turns "/sdcard/../etc" into "/etc", which is then
    // refused.
    std::string p = Normalize(std::string(devicePath));
    if (p == "/sdcard") return Root();
    if (p.rfind("/sdcard/", 0) != 0) throw engine::ArgumentError("not a path of the shared storage: " + p);
    return Root() + p.substr(std::string_view("/sdcard").size());
}

bool SharedStorage::Contains(const std::string& path) {
    const std::string root = Root();
    const std::string p = Normalize(path);
    // The added "/" keeps a sibling such as "/u/sdcard2" from matching the root "/u/sdcard".
    return !root.empty() && (p == root || p.rfind(root + "/", 0) == 0);
}

}  // namespace VAvivozozo
