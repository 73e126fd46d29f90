#pragma once
// The application package's assets as the desktop Java classes read them: the streaming assets folder of the
// device facts (engine::Device().streamingAssetsPath) stands for the package's "assets". Asset names are
// relative paths with "/" ("k27.zip", "PubData/kgw/kgw.ini"), or the full path of a file below the folder
// (the form the host passes here, where the folder is a plain one); a name that is empty, absolute elsewhere,
// has a ".." segment or a backslash, or leads through a link out of the folder names no asset.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

namespace engine::java {

struct PackagedAssets {
    // The file of an asset name inside the folder; none when the name leaves it.
    static std::optional<std::string> PathOf(std::string_view name);
    // Whether the name is a file of the folder.
    static bool Exists(std::string_view name);
    // The asset's bytes; none when it does not exist.
    static std::optional<Bytes> Read(std::string_view name);
    // The file of a path into the application package in the form the phone's engine opens packaged files
    // by: the application data folder (Device().dataPath) followed by "!assets/" or "!/assets/" and the asset
    // name ("<dataPath>!assets/PubUI/com.kovalt.baseui"). None for any other path and for a name that leaves
    // the folder.
    static std::optional<std::string> FromPackagePath(std::string_view path);
    // Copies the asset to `destination` (atomically, replacing a file there; the destination's folder must
    // exist). Returns "" on success, else the failure's text.
    static std::string CopyOut(std::string_view name, const std::string& destination);
};

}  // namespace engine::java
