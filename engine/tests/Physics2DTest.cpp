/*
 * Checks which 2D box collider lies under a point, and how playing and stopping a particle system
 * spreads to its children. Both tests boot a Player before they build objects. The collider test
 * asks right after each change, with no frame in between, while the particle test has to run
 * frames, because the automatic start happens there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Player.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics2d/Physics2D.h"

using namespace engine;

namespace {

TEST(Physics2D, OverlapPointFindsTheBoxUnderThePoint) {
    Player player;
    player.Boot();
    GameObject* a = GameObject::Create("Cell_0_0");
    a->GetTransform().Position({1, 1, 5});
    auto* boxA = a->AddComponent<BoxCollider2D>();
    // Centred on (1, 1), this box spans 0 to 2 on both axes; the z of 5 plays no part in the hits
    // below.
    boxA->size = {2, 2};
    GameObject* b = GameObject::Create("Cell_0_1");
    b->GetTransform().Position({3, 1, 0});
    b->GetTransform().LocalScale({2, 1, 1});
    b->GetTransform().LocalEulerAngles({0, 0, 90});
    auto* boxB = b->AddComponent<BoxCollider2D>();
    boxB->offset = {0.5f, 0};  // scaled and turned: the box spans x 2.5..3.5, y 1..3

    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 1.5f}), boxA);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 2}), boxA);  // edges count
    EXPECT_EQ(Physics2D::OverlapPoint({3.4f, 1.9f}), boxB);
    EXPECT_EQ(Physics2D::OverlapPoint({3.6f, 1.5f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({50, 50}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({NAN, 1}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPointAll({2, 1.5f}).size(), 1u);

    b->Layer(5);
    EXPECT_EQ(Physics2D::OverlapPoint({3.4f, 1.9f}, 1 << 0), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({3.4f, 1.9f}, 1 << 5), boxB);
    boxA->Enabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}), nullptr);
    // Enabled again first, so that the next miss can come only from the inactive object.
    boxA->Enabled(true);
    a->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 1}), nullptr);
}

TEST(ParticleSystemTest, PlayAndStopReachChildrenAndAwakeStartCanBeSwitchedOff) {
    Player player;
    player.Boot();
    GameObject* effect = GameObject::Create("Effect", nullptr, false);
    auto* root = effect->AddComponent<ParticleSystem>();
    auto* child = GameObject::Create("Sparks", effect)->AddComponent<ParticleSystem>();
    GameObject* other = GameObject::Create("Other");
    auto* own = other->AddComponent<ParticleSystem>();
    effect->SetActive(true);
    // Set after activation but before the first frame, which is early enough to hold back the
    // automatic start.
    root->playOnAwake = false;
    child->playOnAwake = false;
    player.RunFrames(2, 1.0 / 64);
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_TRUE(own->IsPlaying());  // started by itself on its first frame
    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    root->Stop(false);
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    // The root is already stopped here, yet the call must still reach the child that Stop(false)
    // left playing.
    root->Stop();
    EXPECT_TRUE(child->IsStopped());
    EXPECT_EQ(child->PlayCount(), 1);
}

}  // namespace
