/*
 * Tests point sampling, path finding and polygon checks on a small hand-built navigation mesh,
 * plus the mesh's lifetime and an agent's velocity. The mesh is static state, not a member of the
 * fixture, so SetUp boots a player, clears the mesh and adds the same five polygons for each
 * fixture test. Queries select polygons by an area mask and report through a hit or a path with a
 * status.
 */
#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/Player.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// An L-shaped corridor of three squares: (0..2, 0..2), (2..4, 0..2) and (2..4, 2..4), a separate island
// (10..12, 0..2) in area 3, and a ramp rising from y 0 to 2 beside the first square (-2..0, 0..2).
class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        NavMesh::Clear();
        NavMesh::AddPolygon({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});
        NavMesh::AddPolygon({{2, 0, 2}, {2, 0, 0}, {4, 0, 0}, {4, 0, 2}});  // clockwise: reordered
        // Shares a whole edge with the second square but only the point (2, 0, 2) with the first,
        // so a path from first to third has to cross the second.
        NavMesh::AddPolygon({{2, 0, 2}, {4, 0, 2}, {4, 0, 4}, {2, 0, 4}});
        NavMesh::AddPolygon({{10, 0, 0}, {12, 0, 0}, {12, 0, 2}, {10, 0, 2}}, 3);
        NavMesh::AddPolygon({{-2, 2, 0}, {0, 0, 0}, {0, 0, 2}, {-2, 2, 2}});
    }
    Player player;
};

TEST_F(NavMeshTest, SamplingFindsTheNearestPointWithinTheDistance) {
    NavMeshHit on = NavMesh::SamplePosition({1, 0.5f, 1}, 1, 1);
    ASSERT_TRUE(on.hit);
    ExpectNear(on.position, {1, 0, 1});
    EXPECT_FLOAT_EQ(on.distance, 0.5f);
    // Polygons added without an area are in area 0, whose mask bit is 1 << 0.
    EXPECT_EQ(on.mask, 1);

    NavMeshHit beside = NavMesh::SamplePosition({5, 0, 1}, 1.5f, NavMesh::AllAreas);
    ASSERT_TRUE(beside.hit);
    ExpectNear(beside.position, {4, 0, 1});

    NavMeshHit ramp = NavMesh::SamplePosition({-1, 5, 1}, 10, 1);
    // The height is taken straight below the query: the ramp falls from y 2 at x -2 to 0 at x 0,
    // giving 1 at x -1. Its top edge at (-2, 2, 1) would be nearer in 3D, about 3.16 away against
    // 4.
    ExpectNear(ramp.position, {-1, 1, 1});

    EXPECT_FALSE(NavMesh::SamplePosition({100, 0, 100}, 5, NavMesh::AllAreas).hit);  // far from every polygon
    EXPECT_FALSE(NavMesh::SamplePosition({11, 0, 1}, 0.5f, 1).hit);                  // the island is area 3
    EXPECT_TRUE(NavMesh::SamplePosition({11, 0, 1}, 0.5f, 1 << 3).hit);
    // A negative distance finds nothing, even for a point lying on the mesh.
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, -1, 1).hit);
}

TEST_F(NavMeshTest, APathTurnsAtTheInsideCorner) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {3, 0, 3.5f}, 1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners.size(), 3u);
    ExpectNear(path.corners[0], {1, 0, 1});
    ExpectNear(path.corners[1], {2, 0, 2});  // the corner of the L
    ExpectNear(path.corners[2], {3, 0, 3.5f});
    // The two legs are (1, 1) and (1, 1.5) in x and z, about 1.41 + 1.80 = 3.22.
    EXPECT_NEAR(path.Length(), std::sqrt(2.0f) + std::sqrt(1 + 2.25f), 1e-4);

    // In a straight line no corner is needed.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 1}, {3.5f, 0, 1}, 1, path));
    EXPECT_EQ(path.corners.size(), 2u);
    // Over the ramp the heights follow the polygons.
    ASSERT_TRUE(NavMesh::CalculatePath({-1.5f, 1.5f, 1}, {1, 0, 1}, 1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ExpectNear(path.corners.front(), {-1.5f, 1.5f, 1});
}

TEST_F(NavMeshTest, UnreachableTargetsGivePartialPathsAndFarSourcesInvalidOnes) {
    NavMeshPath path;
    // A partial path still returns true, so callers must read the status to learn whether the
    // target was reached. It ends at the reachable point nearest the target, here on the edge x 4.
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {11, 0, 1}, NavMesh::AllAreas, path));  // the island
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ExpectNear(path.corners.back(), {4, 0, 1});

    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {3, 0, 50}, 1, path));  // off the mesh
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ExpectNear(path.corners.back(), {3, 0, 4});

    EXPECT_FALSE(NavMesh::CalculatePath({100, 0, 100}, {1, 0, 1}, 1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    // The corners left by the previous call must be gone, since the same path object is reused.
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(NavMesh::CalculatePath({1, 5, 1}, {1, 0, 1}, 1, path));   // above the mesh, not on it
    EXPECT_FALSE(NavMesh::CalculatePath({11, 0, 1}, {1, 0, 1}, 1, path));  // its area is not in the mask
}

TEST_F(NavMeshTest, BadPolygonsAreRefused) {
    EXPECT_THROW(NavMesh::AddPolygon({{0, 0, 0}, {1, 0, 0}}), ArgumentError);
    // The vertex (1, 0, 1) dents the outline inwards between (4, 0, 0) and (4, 0, 4).
    EXPECT_THROW(NavMesh::AddPolygon({{0, 0, 0}, {4, 0, 0}, {1, 0, 1}, {4, 0, 4}, {0, 0, 4}}),
                 ArgumentError);                                                          // not convex
    EXPECT_THROW(NavMesh::AddPolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), ArgumentError);  // vertical
    EXPECT_THROW(NavMesh::AddPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 3, 1}}),
                 ArgumentError);  // not flat
    // Areas are bits of the mask, and 32 is one past the highest accepted, 31.
    EXPECT_THROW(NavMesh::AddPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 32), ArgumentError);
    // Still the five polygons from SetUp: a refused one must leave nothing behind.
    EXPECT_EQ(NavMesh::PolygonCount(), 5u);
}

// The inner scope destroys the player before the last check, which shows that its destruction
// empties the static mesh.
TEST(NavMeshRuns, TheWorldEndsWithThePlayer) {
    {
        Player player;
        player.Boot();
        NavMesh::AddPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
        EXPECT_EQ(NavMesh::PolygonCount(), 1u);
    }
    EXPECT_EQ(NavMesh::PolygonCount(), 0u);
}

TEST(NavMeshAgentTest, VelocityIsWhatWasSet) {
    Player player;
    player.Boot();
    auto* agent = GameObject::Create("Cat")->AddComponent<NavMeshAgent>();
    EXPECT_EQ(agent->Velocity(), Vec3());
    agent->Velocity({3, 0, 4});
    EXPECT_FLOAT_EQ(agent->Velocity().Magnitude(), 5);
}

}  // namespace
