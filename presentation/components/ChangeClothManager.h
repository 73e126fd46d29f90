#pragma once
// ChangeClothManager: puts pieces of clothing on an animated character. A piece is a separate model with its
// own skinned mesh and its own copy of the bones it is skinned to; binding it moves those bones onto the
// character's skeleton, bone by bone by name (the first active transform of that name, the character first,
// then depth first), so the piece follows the character's animation. One piece is kept per body slot: a new
// piece of a slot removes the previous one with the bones it moved. Worn pieces are children of the holder
// object "ChangeClothManager", kept across scene loads.
//
// Only the slots Head to BackPart are ever removed; pieces of other slot values (None, Count, others) are
// recorded and stay. Destroy takes the holder and its pieces away but keeps the slot entries (a later removal
// finds dead objects and does nothing). A piece without an active skinned mesh is parented and recorded
// without one (an engine warning); removing it destroys the piece alone. Main thread only; the one manager
// lives for the run.
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Object.h"
#include "framework/sdk/Singleton.h"

namespace engine {
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

// The body slot a piece is worn in; Lua passes it as an integer.
enum class ClothType : int32_t {
    None = 0,
    Head = 1,
    Face = 2,
    Neek = 3,
    UpperPart = 4,
    BackPart = 5,
    Count = 6
};

// One worn piece.
struct Clothes {
    engine::Ref<engine::GameObject> oCloth;
    engine::Ref<engine::SkinnedMeshRenderer> oSkinnedMeshRenderer;
};

class ChangeClothManager : public KVPublic::Singleton<ChangeClothManager> {
public:
    static constexpr const char* kHolderName = "ChangeClothManager";
    static constexpr const char* kBoneSuffix = "_Bone";

    // Finds or makes the holder object.
    void Init() override;
    engine::GameObject* CreateChangeClothManager();
    void Destroy();

    void AddCloth(int iClothType, engine::GameObject& oCloth, engine::GameObject& oCat);
    void PopCloth(int iClothType);
    // Moves the piece under the holder and its bones onto the character; the piece's skinned mesh, or null.
    engine::SkinnedMeshRenderer* LinkBones(engine::GameObject& oCloth, engine::GameObject& oCat);
    // Name → the first active transform of that name in the character, itself first, then depth first.
    static std::unordered_map<std::string, engine::Transform*> GetTransformDic(engine::GameObject& oCat);
    static void Unfix(engine::GameObject* oCloth, engine::SkinnedMeshRenderer* oSkinnedMeshRenderer);

    engine::GameObject* Holder() const { return oChangeClothObj.get(); }
    const std::map<int, Clothes>& Worn() const { return lstClothes; }

private:
    engine::Ref<engine::GameObject> oChangeClothObj;
    std::map<int, Clothes> lstClothes;
};
