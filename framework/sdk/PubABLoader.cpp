#include "framework/sdk/PubABLoader.h"

#include <exception>

#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"

namespace KVPublic {
namespace {

constexpr const char* kAssetReaderClass = "com.kovalt.assetreader.AssetReader";

bool OnAndroid() {
    return engine::Device().platform == engine::PlatformKind::Android;
}

// The asset's name in a packaged file's path, as the Java asset reader takes it: the part after the first
// "!assets/", else after the first "!/assets/", else the whole path.
std::string AssetName(std::string_view path) {
    for (std::string_view marker : {std::string_view("!assets/"), std::string_view("!/assets/")})
        if (size_t at = path.find(marker); at != std::string_view::npos)
            return std::string(path.substr(at + marker.size()));
    return std::string(path);
}

const std::string& Or(const std::string& overrideFolder, const std::string& folder) {
    return overrideFolder.empty() ? folder : overrideFolder;
}

}  // namespace

std::string PubABLoader::RelateUpate() {
    return Or(DataRelatePathUpdate, DataRelatePath);
}

std::string PubABLoader::RelateStream() {
    return Or(DataRelatePathStream, DataRelatePath);
}

std::string PubABLoader::RelateAssets() {
    return Or(DataRelatePathAssets, DataRelatePath);
}

std::string PubABLoader::StreamingBundlePath() {
    if (OnAndroid()) return engine::Device().dataPath + "!assets";
    return engine::Device().streamingAssetsPath;
}

bool PubABLoader::StreamingFileExist(std::string_view strFilePath) {
    if (OnAndroid()) {
        // The class handle is made once; a Java failure reaches the caller.
        static const engine::java::ClassRef reader(kAssetReaderClass);
        engine::java::Value answer =
            reader.InvokeStatic("IsAssetExist", {engine::java::Value(AssetName(strFilePath))});
        return !answer.IsNull() && answer.Bool();
    }
    return engine::files::FileExists(std::string(strFilePath));
}

engine::AssetBundle* PubABLoader::LoadAb(std::string_view strFile) {
    try {
        // The package name is a relative path inside each folder, never a way out of it.
        std::string relative = RelateUpate() + "/" + std::string(strFile);
        std::string inUpdate = engine::files::JoinInside(engine::Device().persistentDataPath, relative);
        if (engine::files::FileExists(inUpdate)) return engine::AssetBundle::OpenFile(inUpdate);
        std::string inPackage =
            engine::files::JoinInside(StreamingBundlePath(), RelateStream() + "/" + std::string(strFile));
        if (StreamingFileExist(inPackage)) return engine::AssetBundle::OpenFile(inPackage);
    } catch (const std::exception& e) {
        engine::log::Exception(e.what());
    }
    return nullptr;
}

}  // namespace KVPublic
