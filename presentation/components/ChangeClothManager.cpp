/*
 * Dresses a character by moving a piece's bones onto its skeleton, and undresses it by destroying
 * them with the piece. AddCloth empties the slot, then LinkBones matches the bones against the
 * table from GetTransformDic. The result is stored in lstClothes, from which PopCloth later hands
 * it to Unfix. Init has to run first, and again after Destroy, for pieces to get the holder as
 * their parent.
 */
#include "presentation/components/ChangeClothManager.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/gfx/Renderer.h"

void ChangeClothManager::Init() {
    oChangeClothObj = CreateChangeClothManager();
}

engine::GameObject* ChangeClothManager::CreateChangeClothManager() {
    engine::GameObject* holder = engine::scene::Find(kHolderName, true);
    // A holder on its way out (destroyed earlier this frame) is not taken again.
    if (!holder || holder->DestroyRequested()) {
        holder = engine::GameObject::Create(kHolderName);
        engine::KeepAcrossSceneLoads(holder);
    }
    return holder;
}

void ChangeClothManager::Destroy() {
    if (oChangeClothObj) engine::Destroy(oChangeClothObj.get());
    oChangeClothObj = nullptr;
}

void ChangeClothManager::AddCloth(int iClothType, engine::GameObject& oCloth, engine::GameObject& oCat) {
    PopCloth(iClothType);
    engine::SkinnedMeshRenderer* renderer = LinkBones(oCloth, oCat);
    lstClothes[iClothType] = Clothes{&oCloth, renderer};
}

void ChangeClothManager::PopCloth(int iClothType) {
    if (iClothType < static_cast<int>(ClothType::Head) || iClothType > static_cast<int>(ClothType::BackPart))
        return;
    auto it = lstClothes.find(iClothType);
    if (it == lstClothes.end() || (!it->second.oCloth && !it->second.oSkinnedMeshRenderer)) return;
    Unfix(it->second.oCloth.get(), it->second.oSkinnedMeshRenderer.get());
    // The entry is blanked and not erased, so Worn() still lists the slot afterwards.
    it->second = Clothes{};
}

std::unordered_map<std::string, engine::Transform*> ChangeClothManager::GetTransformDic(
    engine::GameObject& oCat) {
    std::unordered_map<std::string, engine::Transform*> names;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        // An inactive object ends the walk for its whole subtree. If the character itself is
        // inactive, the table is empty and no bone is moved.
        if (!o.ActiveInHierarchy()) return;
        // emplace leaves an existing entry alone, which is what lets the first object of a name
        // win; assignment would keep the last.
        names.emplace(o.Name(), &o.GetTransform());
        for (size_t i = 0; i < o.ChildCount(); ++i)
            walk(*o.Child(i));
    };
    walk(oCat);
    return names;
}

engine::SkinnedMeshRenderer* ChangeClothManager::LinkBones(engine::GameObject& oCloth,
                                                           engine::GameObject& oCat) {
    oCloth.SetParent(oChangeClothObj.get(), true);
    auto* renderer = oCloth.GetComponentInChildren<engine::SkinnedMeshRenderer>(false);
    if (!renderer) {
        engine::log::Warning("ChangeClothManager: the piece '" + oCloth.Name() +
                             "' has no active skinned mesh");
        return nullptr;
    }
    // The table is taken before the loop, so bones moved during it cannot become targets for those
    // that follow.
    std::unordered_map<std::string, engine::Transform*> names = GetTransformDic(oCat);
    for (const engine::Ref<engine::Transform>& bone : renderer->bones) {
        if (!bone) continue;
        engine::GameObject& b = bone->Owner();
        auto found = names.find(b.Name());
        // A bone without a namesake keeps its parent, pose and name.
        if (found == names.end()) continue;
        b.SetParent(&found->second->Owner(), true);
        // With no offset, no rotation and unit scale the bone coincides with its new parent and
        // follows it exactly.
        bone->LocalPosition({0, 0, 0});
        bone->LocalEulerAngles({0, 0, 0});
        bone->LocalScale({1, 1, 1});
        // A moved "Hand" becomes "Hand_Bone", so in a later table it does not compete with the
        // character's own "Hand".
        b.Name(b.Name() + kBoneSuffix);
    }
    return renderer;
}

void ChangeClothManager::Unfix(engine::GameObject* oCloth, engine::SkinnedMeshRenderer* renderer) {
    // Moved bones no longer lie under the piece, so destroying the piece alone would leave them on
    // the character.
    if (renderer)
        for (const engine::Ref<engine::Transform>& bone : renderer->bones)
            if (bone) engine::Destroy(&bone->Owner());
    if (oCloth) engine::Destroy(oCloth);
}
