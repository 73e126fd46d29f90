#pragma once
// Assets: engine objects that are data rather than scene objects (textures, sprites, texts, clips,
// materials, templates, ...). An asset is owned by the container it came from (a bundle, the built-in
// resources) or, when made at run time with NewAsset, by the engine until it is destroyed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Asset;

// A container that owns assets and lets go of one when it is destroyed.
class AssetOwner {
public:
    virtual ~AssetOwner() = default;
    // Deletes the asset (the owner holds it); called by Destroy.
    virtual void ReleaseAsset(Asset* asset) = 0;
    virtual std::string OwnerName() const = 0;
};

class Asset : public Object {
public:
    using Object::Object;
    ~Asset() override;

    AssetOwner* Owner() const { return m_owner; }
    void SetOwner(AssetOwner* owner) { m_owner = owner; }
    // The kind name shown by tools and profiling views ("Texture2D", "Sprite", "TextAsset", ...).
    virtual const char* KindName() const = 0;

protected:
    // Loose assets are deleted; assets of a container are released by it (with a warning, since every other
    // user of the container loses the asset too); an asset held elsewhere refuses with an error line.
    void DestroyNow() override;

private:
    AssetOwner* m_owner = nullptr;
};

namespace detail {
Asset* AdoptLooseAsset(std::unique_ptr<Asset> asset);
}

// An asset made at run time, kept by the engine until Destroy. Main thread only.
template <class T, class... A>
T* NewAsset(A&&... args) {
    return static_cast<T*>(detail::AdoptLooseAsset(std::make_unique<T>(std::forward<A>(args)...)));
}

// Number of live loose assets (run-time textures, sprites, render targets), for leak tests.
size_t LooseAssetCount();
// The live loose assets, in creation order.
std::vector<Asset*> LooseAssets();

}  // namespace engine
