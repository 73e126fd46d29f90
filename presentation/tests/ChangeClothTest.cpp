// The outfit binder: pieces of clothing bound bone by bone onto a character, one piece per body slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/gfx/Renderer.h"
#include "lua/Lua.h"
#include "presentation/PresentationInstall.h"
#include "presentation/components/ChangeClothControl.h"
#include "presentation/components/ChangeClothManager.h"
#include "presentation/lua/SceneComponentsLua.h"

using engine::GameObject;

namespace {

constexpr double kDt = 1.0 / 64;

// A character "Cat" with the skeleton Hips > Spine > Head and a second "Head" further down (never the match),
// an inactive "Tail"; pieces with their own bones named after the skeleton's.
class ChangeClothTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The installation comes before the player boots, and Init comes last, so the holder for
        // worn pieces exists when a test begins.
        InstallPresentation();
        ChangeClothManager::DestroyInstance();  // a fresh manager for each test
        player.Boot();
        cat = GameObject::Create("Cat");
        hips = GameObject::Create("Hips", cat);
        spine = GameObject::Create("Spine", hips);
        head = GameObject::Create("Head", spine);
        // Sits under a sibling of Hips that is made later, so a search in order reaches the Head
        // below Spine first.
        GameObject::Create("Head", GameObject::Create("Props", cat));
        GameObject::Create("Tail", cat)->SetActive(false);
        ChangeClothControl::Init();
    }
    // The manager is a singleton that would outlast the fixture. It is destroyed while the player,
    // a member of the fixture, still exists.
    void TearDown() override { ChangeClothManager::DestroyInstance(); }

    // A piece whose skinned mesh lists bones of these names (children of the piece, at an offset).
    GameObject* Piece(const std::string& name, const std::vector<std::string>& boneNames,
                      bool withMesh = true) {
        GameObject* piece = GameObject::Create(name);
        GameObject* mesh = GameObject::Create("Mesh", piece);
        // Without a mesh the bone objects are still made, but no renderer lists them, so the
        // binder has nothing to move.
        auto* r = withMesh ? mesh->AddComponent<engine::SkinnedMeshRenderer>() : nullptr;
        for (const std::string& b : boneNames) {
            GameObject* bone = GameObject::Create(b, piece);
            // Offset and scale differ from the neutral values, so a bone that was reset can be
            // told from one left alone.
            bone->GetTransform().LocalPosition({1, 2, 3});
            bone->GetTransform().LocalScale({2, 2, 2});
            if (r) r->bones.emplace_back(&bone->GetTransform());
        }
        if (r) r->bones.emplace_back();  // an empty entry is skipped
        return piece;
    }
    void Frame() { player.RunFrames(1, kDt); }

    engine::Player player;
    GameObject *cat = nullptr, *hips = nullptr, *spine = nullptr, *head = nullptr;
};

TEST_F(ChangeClothTest, BonesMoveOntoTheCharactersFirstSameNamedTransformAtZeroOffset) {
    // One bone for each outcome: Head has an active match, Feather has none, and Tail matches only
    // an inactive transform.
    GameObject* hat = Piece("Hat", {"Head", "Feather", "Tail"});
    ChangeClothControl::AddClothes(static_cast<int>(ClothType::Head), *hat, *cat);
    GameObject* holder = ChangeClothManager::Instance().Holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(hat->Parent(), holder);

    // The skeleton's Head starts without children, so its only child now must be the bone moved
    // out of the hat.
    ASSERT_EQ(head->ChildCount(), 1u);
    GameObject* moved = head->Child(0);
    // The moved bone gets a suffix, so it no longer bears the plain name Head that pieces are
    // matched by.
    EXPECT_EQ(moved->Name(), "Head_Bone");
    EXPECT_EQ(moved->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_EQ(moved->GetTransform().LocalScale().y, 1.0f);
    EXPECT_EQ(moved->GetTransform().LocalEulerAngles().z, 0.0f);
    // No match (Feather), or a match only among inactive transforms (Tail): the bone stays in the piece.
    EXPECT_NE(hat->Find("Feather"), nullptr);
    EXPECT_NE(hat->Find("Tail"), nullptr);
    EXPECT_EQ(hat->Find("Feather")->GetTransform().LocalPosition().y, 2.0f);
}

TEST_F(ChangeClothTest, ASecondPieceOfASlotRemovesTheFirstWithItsMovedBones) {
    engine::Ref<GameObject> first(Piece("Cap", {"Head"}));
    ChangeClothControl::AddClothes(static_cast<int>(ClothType::Head), *first, *cat);
    // This bone now hangs under the character, not under the cap. Destroying the cap alone would
    // leave it behind, so the manager has to remember which bones it moved for a piece.
    engine::Ref<GameObject> firstBone(head->Child(0));
    engine::Ref<GameObject> second(Piece("Crown", {"Head"}));
    ChangeClothControl::AddClothes(static_cast<int>(ClothType::Head), *second, *cat);
    // Removed objects go at the end of the frame, so the references are checked only after one has
    // run.
    Frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstBone);
    EXPECT_TRUE(second);
    EXPECT_EQ(head->ChildCount(), 1u);

    ChangeClothControl::PopClothes(static_cast<int>(ClothType::Head));
    Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(head->ChildCount(), 0u);
    ChangeClothControl::PopClothes(static_cast<int>(ClothType::Head));  // an empty slot: nothing
    ChangeClothControl::PopClothes(static_cast<int>(ClothType::Face));
}

TEST_F(ChangeClothTest, SlotsOutsideHeadToBackPartAreRecordedButNeverRemoved) {
    // The two ends of the enumeration and a number beyond it. Adding b does not remove a, and
    // popping removes neither; the slot's entry simply points to the latest piece, b.
    for (int slot : {static_cast<int>(ClothType::None), static_cast<int>(ClothType::Count), 42}) {
        SCOPED_TRACE(slot);
        engine::Ref<GameObject> a(Piece("A", {"Spine"}));
        ChangeClothControl::AddClothes(slot, *a, *cat);
        engine::Ref<GameObject> b(Piece("B", {"Hips"}));
        ChangeClothControl::AddClothes(slot, *b, *cat);
        ChangeClothControl::PopClothes(slot);
        Frame();
        EXPECT_TRUE(a);
        EXPECT_TRUE(b);
        EXPECT_EQ(ChangeClothManager::Instance().Worn().at(slot).oCloth.get(), b.get());
    }
}

TEST_F(ChangeClothTest, APieceWithoutASkinnedMeshIsRecordedAndRemovedAlone) {
    engine::log::Capture log;
    engine::Ref<GameObject> scarf(Piece("Scarf", {"Spine"}, /*withMesh=*/false));
    ChangeClothControl::AddClothes(static_cast<int>(ClothType::Neek), *scarf, *cat);
    // The missing mesh is reported in the log, yet the piece is still put under the holder and
    // recorded, so that a later pop can remove it.
    EXPECT_TRUE(log.Contains("'Scarf' has no active skinned mesh"));
    EXPECT_EQ(scarf->Parent(), ChangeClothManager::Instance().Holder());
    EXPECT_EQ(spine->ChildCount(), 1u);  // only Head: nothing moved
    ChangeClothControl::PopClothes(static_cast<int>(ClothType::Neek));
    Frame();
    EXPECT_FALSE(scarf);
}

TEST_F(ChangeClothTest, TheHolderIsMadeOnceKeptAcrossScenesAndDestroyedWithItsPieces) {
    // SetUp has already called Init, so this is the second call. It must keep the existing holder
    // and not make another.
    ChangeClothControl::Init();
    GameObject* holder = ChangeClothManager::Instance().Holder();
    EXPECT_EQ(engine::scene::Find(ChangeClothManager::kHolderName, true), holder);
    EXPECT_TRUE(holder->GetScene()->IsKeepAlive());
    engine::Ref<GameObject> piece(Piece("Cape", {"Hips"}));
    ChangeClothControl::AddClothes(static_cast<int>(ClothType::BackPart), *piece, *cat);
    ChangeClothControl::Destroy();
    // The manager lets go of the holder at once, although the object itself lives until the frame
    // ends.
    EXPECT_EQ(ChangeClothManager::Instance().Holder(), nullptr);
    ChangeClothControl::Init();  // the old holder goes at the end of the frame: a new one is made
    // The old holder still exists at this moment, so the new one cannot have taken over its
    // address and comparing the pointers is sound.
    EXPECT_NE(ChangeClothManager::Instance().Holder(), holder);
    Frame();
    EXPECT_FALSE(piece);
    EXPECT_EQ(ChangeClothManager::Instance().Worn().size(), 1u) << "the entries stay";
    // The entry outlives its piece, so popping the slot meets references to destroyed objects and
    // has to cope with them.
    ChangeClothControl::PopClothes(static_cast<int>(ClothType::BackPart));  // dead objects: harmless
}

TEST_F(ChangeClothTest, LuaDressesTheCharacterAndNilIsAnError) {
    lua::State state;
    BindSceneComponents(state);
    state.SetGlobal("cat", cat);
    state.SetGlobal("hat", Piece("Hat", {"Head"}));
    state.DoString(R"(
        ChangeClothControl.Init()
        ChangeClothControl.AddClothes(1, hat, cat)
        assert(not pcall(ChangeClothControl.AddClothes, 2, nil, cat))
        assert(not pcall(ChangeClothControl.AddClothes, 2, hat, nil))
        ChangeClothControl.PopClothes(1)
    )");
    Frame();
    // The global still holds its value, but a destroyed object compares equal to nil in Lua.
    state.DoString("assert(hat == nil)");
    // Slot 2 is used only in the two failing calls, so a missing entry shows that neither of them
    // reached the manager.
    EXPECT_EQ(ChangeClothManager::Instance().Worn().count(2), 0u);
}

}  // namespace
