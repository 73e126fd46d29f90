#pragma once
// KVPublic::OlSdk::Plinth::AssetLoader: where the account UI reads its package's assets (the root template,
// the area-code table). ILoadAsset is the reader; ABLoadAsset, the one the type starts with, reads the
// account SDK's package "com.kovalt.olsdk" through PubABManager: the asset named by the last "/"-separated
// segment of the path, none when the bundle or the asset is missing or is not of the asked type. Tests swap
// the reader with SetLoadAsset. Main thread only.
#include <memory>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"

namespace KVPublic::OlSdk::Plinth {

class ILoadAsset {
public:
    virtual ~ILoadAsset() = default;
    virtual engine::Asset* Load(std::string_view assetPath, const engine::AssetType& type) = 0;
    template <class T>
    T* Load(std::string_view assetPath) {
        return static_cast<T*>(Load(assetPath, engine::AssetType::Of<T>()));
    }
};

class ABLoadAsset : public ILoadAsset {
public:
    static constexpr std::string_view kPackage = "com.kovalt.olsdk";
    using ILoadAsset::Load;
    engine::Asset* Load(std::string_view assetPath, const engine::AssetType& type) override;
};

class AssetLoader {
public:
    // The reader's asset; without a reader an engine::InvalidOperation "loadAsset was null".
    template <class T>
    static T* LoadAsset(std::string_view path) {
        return static_cast<T*>(LoadAsset(path, engine::AssetType::Of<T>()));
    }
    static engine::Asset* LoadAsset(std::string_view path, const engine::AssetType& type);
    // Replaces the reader (null leaves none).
    static void SetLoadAsset(std::shared_ptr<ILoadAsset> loadAsset);

private:
    static inline std::shared_ptr<ILoadAsset> loadAsset = std::make_shared<ABLoadAsset>();
};

}  // namespace KVPublic::OlSdk::Plinth
