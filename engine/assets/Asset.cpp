/*
 * Keeps run-time assets alive in one map keyed by their own address, and decides how an asset goes
 * away. DestroyNow tries three routes in order: an asset in the map is deleted, one with an owner
 * is handed to that owner, and one with neither stays alive after an error line.
 */
#include "engine/assets/Asset.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Log.h"

namespace engine {
namespace {

// Allocated once and not freed, so the map is still usable while other static objects are torn
// down at exit.
std::unordered_map<Asset*, std::unique_ptr<Asset>>& Loose() {
    static auto* m = new std::unordered_map<Asset*, std::unique_ptr<Asset>>();
    return *m;
}

}  // namespace

Asset::~Asset() = default;

Asset* detail::AdoptLooseAsset(std::unique_ptr<Asset> asset) {
    Asset* raw = asset.get();
    Loose().emplace(raw, std::move(asset));
    return raw;
}

size_t LooseAssetCount() {
    return Loose().size();
}

std::vector<Asset*> LooseAssets() {
    std::vector<Asset*> out;
    out.reserve(Loose().size());
    for (const auto& [raw, owned] : Loose())
        out.push_back(raw);
    std::sort(out.begin(), out.end(), [](const Asset* a, const Asset* b) { return a->Id() < b->Id(); });
    return out;
}

void Asset::DestroyNow() {
    auto it = Loose().find(this);
    if (it != Loose().end()) {
        // Ownership leaves the map before the erase, so the asset's destructor runs when its entry
        // is already gone.
        std::unique_ptr<Asset> self = std::move(it->second);
        Loose().erase(it);
        return;  // self deletes this
    }
    if (m_owner) {
        log::Warning("Destroying the asset '" + Name() + "' of " + m_owner->OwnerName() +
                     "; every other user of it loses it too");
        m_owner->ReleaseAsset(this);
        return;
    }
    log::Error("The asset '" + Name() + "' is owned by the code that holds it and cannot be destroyed here");
    ClearDestroyRequest();
}

}  // namespace engine
