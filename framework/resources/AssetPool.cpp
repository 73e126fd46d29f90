/*
 * Hands out asset handles and takes them back for reuse through one static set of queues, indexed
 * by AssetType. A Create function pairs a kind with its class and goes through Make, which prefers
 * a waiting handle to a new one. Make also points onRecycle at OnAssetRecycle, and so a later
 * Recycle brings the handle back to its queue.
 */
#include "framework/resources/AssetPool.h"

namespace VAvivozozo {
namespace {

using Queues = std::array<std::deque<std::shared_ptr<IAsset>>, kAssetTypeCount>;
// The array is never destroyed, so a handle recycled during static destruction still finds its
// queue.
Queues& TheQueues() {
    static auto* q = new Queues();
    return *q;
}

// The handle class of each kind, in AssetType order.
template <class T>
bool Is(IAsset* h) {
    return dynamic_cast<Asset<T>*>(h) != nullptr;
}
// The index is the AssetType value: SPRITE is 2 and the third entry tests for
// Asset<engine::Sprite>. A new kind needs its entry at the matching place.
bool (*const kIsKind[kAssetTypeCount])(IAsset*) = {
    &Is<engine::Object>,        &Is<engine::Template>,  &Is<engine::Sprite>,        &Is<engine::ui::Image>,
    &Is<engine::AudioClip>,     &Is<engine::VideoClip>, &Is<engine::AnimationClip>, &Is<engine::Shader>,
    &Is<engine::TextAsset>,     &Is<engine::Texture>,   &Is<engine::Texture2D>,     &Is<engine::SpriteAtlas>,
    &Is<engine::ResourceAsset>, &Is<engine::Material>,
};

}  // namespace

// The queues are shared by the whole program, so constructing another pool drops the handles
// waiting from earlier use. Handles in use are untouched and return to the same queues.
AssetPool::AssetPool() {
    for (auto& q : TheQueues())
        q.clear();
}

template <class T>
std::shared_ptr<Asset<T>> AssetPool::Make(AssetType type, std::string name) {
    auto& queue = TheQueues()[static_cast<size_t>(type)];
    std::shared_ptr<Asset<T>> handle;
    if (!queue.empty()) {
        // The unchecked cast relies on OnAssetRecycle, which admits a handle only after kIsKind
        // has confirmed its class. Reset sets just the name, because Recycle has already emptied
        // the other fields.
        handle = std::static_pointer_cast<Asset<T>>(queue.front());
        queue.pop_front();
        handle->Reset(name);
    } else {
        handle = std::make_shared<Asset<T>>(type, std::move(name));
    }
    handle->onRecycle = &AssetPool::OnAssetRecycle;
    return handle;
}

// The queue becomes a further shared owner, so the handle outlives its last user. Whoever recycled
// it must stop using it, as Make may hand it out under a new name.
void AssetPool::OnAssetRecycle(IAsset* handle) {
    if (!handle) return;
    int kind = static_cast<int>(handle->GetType());
    if (kind < 0 || kind >= kAssetTypeCount || !kIsKind[kind](handle)) return;
    std::shared_ptr<IAsset> owned;
    try {
        owned = handle->shared_from_this();
    } catch (const std::bad_weak_ptr&) {
        return;  // not held by a shared owner: it cannot be queued
    }
    auto& queue = TheQueues()[static_cast<size_t>(kind)];
    // Two entries for one handle would let Make give it to two users at once.
    for (const auto& q : queue)
        if (q == owned) return;  // recycled twice: queued once
    queue.push_back(std::move(owned));
}

size_t AssetPool::QueuedCount(AssetType type) {
    int kind = static_cast<int>(type);
    if (kind < 0 || kind >= kAssetTypeCount) return 0;
    return TheQueues()[static_cast<size_t>(kind)].size();
}

// clang-format off
std::shared_ptr<Asset<engine::Object>> AssetPool::CreateObject(std::string n) { return Make<engine::Object>(AssetType::OBJECT, std::move(n)); }
// The class and the kind in each Create function must agree with kIsKind; otherwise recycled
// handles would be turned away and never reused.
std::shared_ptr<Asset<engine::Template>> AssetPool::CreatePrefab(std::string n) { return Make<engine::Template>(AssetType::PREFAB, std::move(n)); }
std::shared_ptr<Asset<engine::Sprite>> AssetPool::CreateSprite(std::string n) { return Make<engine::Sprite>(AssetType::SPRITE, std::move(n)); }
std::shared_ptr<Asset<engine::ui::Image>> AssetPool::CreateImage(std::string n) { return Make<engine::ui::Image>(AssetType::IMAGE, std::move(n)); }
std::shared_ptr<Asset<engine::AudioClip>> AssetPool::CreateAudio(std::string n) { return Make<engine::AudioClip>(AssetType::AUDIO, std::move(n)); }
std::shared_ptr<Asset<engine::VideoClip>> AssetPool::CreateVideo(std::string n) { return Make<engine::VideoClip>(AssetType::VIDEO, std::move(n)); }
std::shared_ptr<Asset<engine::AnimationClip>> AssetPool::CreateAni(std::string n) { return Make<engine::AnimationClip>(AssetType::ANIMATION, std::move(n)); }
std::shared_ptr<Asset<engine::Shader>> AssetPool::CreateShader(std::string n) { return Make<engine::Shader>(AssetType::SHADER, std::move(n)); }
std::shared_ptr<Asset<engine::TextAsset>> AssetPool::CreateText(std::string n) { return Make<engine::TextAsset>(AssetType::TEXT, std::move(n)); }
std::shared_ptr<Asset<engine::Texture>> AssetPool::CreateTexture(std::string n) { return Make<engine::Texture>(AssetType::TEXTURE, std::move(n)); }
std::shared_ptr<Asset<engine::Texture2D>> AssetPool::CreateTex2D(std::string n) { return Make<engine::Texture2D>(AssetType::TEXTURE2D, std::move(n)); }
std::shared_ptr<Asset<engine::SpriteAtlas>> AssetPool::CreateSpriteAtlas(std::string n) { return Make<engine::SpriteAtlas>(AssetType::SPRITEATLAS, std::move(n)); }
std::shared_ptr<Asset<engine::ResourceAsset>> AssetPool::CreateScriptable(std::string n) { return Make<engine::ResourceAsset>(AssetType::SCRIPTABLE, std::move(n)); }
std::shared_ptr<Asset<engine::Material>> AssetPool::CreateMaterial(std::string n) { return Make<engine::Material>(AssetType::MATERIAL, std::move(n)); }
// clang-format on

}  // namespace VAvivozozo
