#pragma once
// Navigation, over a world of convex polygons on the x/z plane (y is the height; each polygon is flat, not
// vertical). Polygons that share an edge (both end points equal within 0.001) are connected. Paths go from
// polygon to polygon through those edges and are pulled tight around the corners of the way.
//
// The world belongs to the run: it is cleared when the player ends. Main thread only.
#include <cmath>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct NavMeshHit {
    bool hit = false;
    Vec3 position;              // the nearest point on the mesh
    Vec3 normal{0, 1, 0};       // of the polygon found
    float distance = INFINITY;  // from the point asked about
    int mask = 0;               // area bit of the polygon found
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vec3> corners;  // start, the turns, end
    void ClearCorners() { corners.clear(); }
    // Sum of the distances between consecutive corners.
    float Length() const;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // Vertical distance within which a point counts as standing on a polygon (for the start of a path).
    static constexpr float kOnMeshHeight = 1.0f;

    // Adds a convex polygon (at least 3 vertices in order around it, either direction) in area 0..31; returns
    // its index. A polygon that is not convex on the x/z plane, is vertical or degenerate, or has an area out
    // of range is an ArgumentError.
    static int AddPolygon(std::vector<Vec3> vertices, int area = 0);
    static void Clear();
    static size_t PolygonCount();

    // The nearest point of the mesh (polygons whose area bit is in `areaMask`) within `maxDistance` of the
    // point, measured in 3D; `hit` false when there is none.
    static NavMeshHit SamplePosition(Vec3 source, float maxDistance, int areaMask);

    // A path between two points: complete when the target stands on a polygon reachable from the source's,
    // partial (ending at the reachable point nearest the target) when it is off the mesh or cut off, invalid
    // when the source stands on no polygon of the mask. True unless invalid.
    static bool CalculatePath(Vec3 source, Vec3 target, int areaMask, NavMeshPath& path);
};

// An agent on the mesh; record-only (no steering): its velocity is what was set.
class NavMeshAgent : public Component {
public:
    Vec3 Velocity() const { return m_velocity; }
    void Velocity(Vec3 v) { m_velocity = v; }
    float speed = 3.5f;
    int areaMask = NavMesh::AllAreas;
    void Reflect(FieldVisitor& v) override;

private:
    Vec3 m_velocity;
};

}  // namespace engine
