#pragma once
// The kinds of asset handle of the polled resource pool (VAvivozozo::ResourcePool), and the (unread) kind of
// a pool entry.
#include <cstdint>

namespace VAvivozozo {

enum class AssetType : int32_t {
    OBJECT = 0,
    PREFAB = 1,
    SPRITE = 2,
    IMAGE = 3,
    AUDIO = 4,
    VIDEO = 5,
    ANIMATION = 6,
    SHADER = 7,
    TEXT = 8,
    TEXTURE = 9,
    TEXTURE2D = 10,
    SPRITEATLAS = 11,
    SCRIPTABLE = 12,
    MATERIAL = 13,
};
inline constexpr int kAssetTypeCount = 14;

enum class ResourceType : int32_t { GLOBAL = 0, NONE = 1 };

}  // namespace VAvivozozo
