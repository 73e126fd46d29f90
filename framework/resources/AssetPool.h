#pragma once
// VAvivozozo::AssetPool: the recycled handles of the polled resource pool, one queue per kind of handle. A
// handle made here hands itself back when it is recycled.
#include <array>
#include <deque>
#include <memory>
#include <string>

#include "engine/AsyncOperation.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/ResourceAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "framework/resources/Asset.h"

namespace VAvivozozo {

class AssetPool {
public:
    // Makes the fourteen queues anew, empty.
    AssetPool();

    static std::shared_ptr<Asset<engine::Object>> CreateObject(std::string name);
    static std::shared_ptr<Asset<engine::Template>> CreatePrefab(std::string name);
    static std::shared_ptr<Asset<engine::Sprite>> CreateSprite(std::string name);
    static std::shared_ptr<Asset<engine::ui::Image>> CreateImage(std::string name);
    static std::shared_ptr<Asset<engine::AudioClip>> CreateAudio(std::string name);
    static std::shared_ptr<Asset<engine::VideoClip>> CreateVideo(std::string name);
    static std::shared_ptr<Asset<engine::AnimationClip>> CreateAni(std::string name);
    static std::shared_ptr<Asset<engine::Shader>> CreateShader(std::string name);
    static std::shared_ptr<Asset<engine::TextAsset>> CreateText(std::string name);
    static std::shared_ptr<Asset<engine::Texture>> CreateTexture(std::string name);
    static std::shared_ptr<Asset<engine::Texture2D>> CreateTex2D(std::string name);
    static std::shared_ptr<Asset<engine::SpriteAtlas>> CreateSpriteAtlas(std::string name);
    static std::shared_ptr<Asset<engine::ResourceAsset>> CreateScriptable(std::string name);
    static std::shared_ptr<Asset<engine::Material>> CreateMaterial(std::string name);

    // A recycled handle joins the queue of its kind (nothing for null, for a kind outside 0..13, or for a
    // handle whose class is not that kind's class).
    static void OnAssetRecycle(IAsset* handle);

    // Handles waiting in the queue of a kind (tests).
    static size_t QueuedCount(AssetType type);

private:
    template <class T>
    static std::shared_ptr<Asset<T>> Make(AssetType type, std::string name);
};

}  // namespace VAvivozozo
