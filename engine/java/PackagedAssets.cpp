#include "engine/java/PackagedAssets.h"

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace engine::java {

std::optional<std::string> PackagedAssets::PathOf(std::string_view name) {
    const std::string& folder = Device().streamingAssetsPath;
    // On this desktop the streaming assets folder is a plain folder, so the host hands over the full path of
    // a packaged file where the phone's path would be cut down to the asset name: take the part below the
    // folder as the name.
    std::string_view prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.remove_suffix(1);
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == '/')
        name.remove_prefix(prefix.size() + 1);
    std::string path;
    try {
        path = files::JoinInside(folder, name);
    } catch (const ArgumentError&) {
        return std::nullopt;
    }
    // A link inside the folder may point out of it: compare the canonical forms.
    std::string base = files::CanonicalPath(folder), real = files::CanonicalPath(path);
    if (base.back() != '/') base += '/';
    if (real.size() <= base.size() || real.compare(0, base.size(), base) != 0) return std::nullopt;
    return path;
}

std::optional<std::string> PackagedAssets::FromPackagePath(std::string_view path) {
    std::string_view data = Device().dataPath;
    if (path.size() <= data.size() || path.substr(0, data.size()) != data) return std::nullopt;
    std::string_view rest = path.substr(data.size());
    for (std::string_view marker : {std::string_view("!assets/"), std::string_view("!/assets/")})
        if (rest.substr(0, marker.size()) == marker) return PathOf(rest.substr(marker.size()));
    return std::nullopt;
}

bool PackagedAssets::Exists(std::string_view name) {
    auto path = PathOf(name);
    return path && files::FileExists(*path);
}

std::optional<Bytes> PackagedAssets::Read(std::string_view name) {
    auto path = PathOf(name);
    if (!path || !files::FileExists(*path)) return std::nullopt;
    return files::ReadAllBytes(*path);
}

std::string PackagedAssets::CopyOut(std::string_view name, const std::string& destination) {
    auto path = PathOf(name);
    if (!path) return "The asset name '" + std::string(name) + "' leaves the application package's assets";
    if (!files::FileExists(*path)) return "No asset '" + std::string(name) + "' in the application package";
    try {
        files::Copy(*path, destination, true);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

}  // namespace engine::java
