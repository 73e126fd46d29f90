#pragma once
// Where the tests of the program find what the build made: the application package folder, the bundles of
// the sample as installed, the update for the server, and the programs.
#include <string>
#include <vector>

#include "engine/Bytes.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"

namespace sampletest {

inline std::string Source(const std::string& path) {
    return std::string(GH_SOURCE_DIR) + "/" + path;
}
inline std::string Built(const std::string& path) {
    return std::string(GH_BINARY_DIR) + "/" + path;
}
inline std::string Program(const std::string& name) {
    return Built("bin/" + name);
}
inline std::string Package(const std::string& path = {}) {
    return Built(path.empty() ? "app" : "app/" + path);
}
inline std::string Installed(const std::string& name) {
    return Built("sample/abs/" + name);
}
inline std::string ShippedSecrets() {
    return Source("app/config/secrets.ini");
}

// The Lua bundle key of the shipped settings file, read the way the host reads it.
inline std::string LuaKey() {
    VAvivozozo::Secrets::Reset();
    VAvivozozo::Secrets::FilePath(ShippedSecrets());
    std::string key = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey);
    VAvivozozo::Secrets::Reset();
    return key;
}

inline engine::Bytes Decrypted(const std::string& path) {
    return AesFast::Decrypt(engine::files::ReadAllBytes(path), LuaKey());
}

// The bundle folders of the sample's sources, by name: the launch screen's two come from elsewhere and may
// not be there yet.
inline bool HasBundleSource(const std::string& name) {
    return engine::files::FolderExists(Source("app/sample/bundles/" + name));
}

}  // namespace sampletest
