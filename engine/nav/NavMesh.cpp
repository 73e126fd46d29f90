/*
 * Finds walking paths over flat, convex polygons. AddPolygon checks and orients each polygon and
 * stores it in one shared world, and the links between neighbours are rebuilt by the next path
 * query that finds a start. That query runs Dijkstra's search over polygon centres, turns the
 * resulting chain into portals and pulls the path tight through them. SamplePosition needs no
 * links and measures each polygon of the mask. The world has no lock, so calls must not overlap
 * between threads.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <limits>
#include <queue>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/FrameSystem.h"

namespace engine {
namespace {

constexpr float kSame = 1e-3f;  // vertices closer than this (in x/z and y) are the same point
// Slack of the inside test, scaled by the edge length for edges longer than 1. A point on an edge
// shared by two polygons then counts as inside both, not lost to rounding.
constexpr float kInside = 1e-4f;

// 2D cross product on the x/z plane: positive when b turns counter-clockwise from a.
float Cross(Vec3 a, Vec3 b) {
    return a.x * b.z - a.z * b.x;
}

// The methods rely on what AddPolygon ensures: a convex outline in counter-clockwise order and a
// normal with positive y, which Height divides by.
struct Poly {
    std::vector<Vec3> v;  // counter-clockwise on x/z
    int area = 0;
    Vec3 normal;  // upward
    Vec3 centroid;
    float Height(float x, float z) const {
        // The plane through v[0] with the polygon's normal.
        return v[0].y - (normal.x * (x - v[0].x) + normal.z * (z - v[0].z)) / normal.y;
    }
    bool ContainsXZ(Vec3 p) const {
        for (size_t i = 0; i < v.size(); ++i) {
            Vec3 a = v[i], b = v[(i + 1) % v.size()];
            // A point is inside when it lies to the right of no edge. For the edge (0,0) to (10,0)
            // the limit is -0.001: a point at z = -0.00005 gives -0.0005 and passes, one at z =
            // -0.001 gives -0.01 and fails.
            if (Cross(b - a, p - a) < -kInside * std::max(1.0f, (b - a).Magnitude())) return false;
        }
        return true;
    }
    // The point of the polygon nearest to p on x/z, at the polygon's height.
    Vec3 Closest(Vec3 p) const {
        Vec3 q = p;
        if (!ContainsXZ(p)) {
            float best = std::numeric_limits<float>::max();
            for (size_t i = 0; i < v.size(); ++i) {
                Vec3 a = v[i], b = v[(i + 1) % v.size()];
                Vec3 ab{b.x - a.x, 0, b.z - a.z};
                float len2 = ab.x * ab.x + ab.z * ab.z;
                // t is where the perpendicular from p meets the edge, held between its two ends.
                // An edge with no length on x/z uses its first point, which avoids a division by
                // zero.
                float t =
                    len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0;
                Vec3 c{a.x + ab.x * t, 0, a.z + ab.z * t};
                float d = (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
                if (d < best) {
                    best = d;
                    q = c;
                }
            }
        }
        return {q.x, Height(q.x, q.z), q.z};
    }
};

struct Portal {
    int to;
    Vec3 left, right;  // as seen crossing from this polygon into `to`
};

// links[i] holds the portals that lead out of polys[i]. It is valid only while linked is true.
struct World {
    std::vector<Poly> polys;
    std::vector<std::vector<Portal>> links;
    bool linked = false;
};

World& W() {
    static auto* w = new World();
    return *w;
}

// The callback replaces the world with an empty one, after which indices returned by AddPolygon no
// longer hold.
void JoinRun() {
    static auto* scope =
        new FrameSystem("navigation world", SystemPhase::BeforeUpdate, 0, nullptr, [] { W() = World(); });
    scope->Join();
}

bool Same(Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) <= kSame && std::abs(a.z - b.z) <= kSame && std::abs(a.y - b.y) <= kSame;
}

// Compares each edge with the edges of all other polygons, so the linked flag matters: it limits
// this to one run per change. Only whole edges connect, as both ends must match; an edge touching
// part of a longer one gives no portal.
void Link() {
    World& w = W();
    if (w.linked) return;
    w.links.assign(w.polys.size(), {});
    for (size_t i = 0; i < w.polys.size(); ++i)
        for (size_t j = 0; j < w.polys.size(); ++j) {
            if (i == j) continue;
            const auto& a = w.polys[i].v;
            const auto& b = w.polys[j].v;
            for (size_t e = 0; e < a.size(); ++e) {
                Vec3 p = a[e], q = a[(e + 1) % a.size()];
                for (size_t f = 0; f < b.size(); ++f) {
                    Vec3 r = b[f], s = b[(f + 1) % b.size()];
                    // Neighbours with the same winding run along their common edge in opposite
                    // directions, which is the first test; the second accepts the same direction.
                    if ((Same(p, s) && Same(q, r)) || (Same(p, r) && Same(q, s))) {
                        // Leaving a counter-clockwise polygon across its edge p→q, q is on the left.
                        w.links[i].push_back({static_cast<int>(j), q, p});
                    }
                }
            }
        }
    w.linked = true;
}

// Area 3 is tested with the value 8, so a mask of 12 admits areas 2 and 3.
bool InMask(const Poly& p, int mask) {
    return (mask & (1 << p.area)) != 0;
}

// The polygon the point stands on (within kOnMeshHeight of its surface), nearest in height; -1 when none.
int Locate(Vec3 p, int mask) {
    int found = -1;
    float best = NavMesh::kOnMeshHeight;
    for (size_t i = 0; i < W().polys.size(); ++i) {
        const Poly& poly = W().polys[i];
        if (!InMask(poly, mask) || !poly.ContainsXZ(p)) continue;
        float dy = std::abs(poly.Height(p.x, p.z) - p.y);
        // With <= a polygon exactly at the height limit still counts, and of two equally near
        // ones, as on a shared edge, the later wins.
        if (dy <= best) {
            best = dy;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Pulls the path tight through the portals (left, right), start and end included as single points.
std::vector<Vec3> Funnel(const std::vector<std::pair<Vec3, Vec3>>& portals) {
    // apex is the last fixed corner, and left and right bound the wedge seen from it. Each portal
    // narrows the wedge until one side crosses the other; the crossed side's point then becomes
    // the new apex. The list must not be empty.
    std::vector<Vec3> corners;
    Vec3 apex = portals[0].first, left = portals[0].first, right = portals[0].second;
    size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    corners.push_back(apex);
    for (size_t i = 1; i < portals.size(); ++i) {
        Vec3 l = portals[i].first, r = portals[i].second;
        if (Cross(right - apex, r - apex) >= 0) {  // the right side turns inwards
            // While right equals the apex, at the start and after a restart, the wedge has no
            // direction yet and r is simply taken. Otherwise, with apex (0,0), left (-1,2) and
            // right (1,2), r = (0.5,4) gives 5 and narrows the wedge, while r = (-3,4) gives -2
            // and makes left a corner.
            if (Same(apex, right) || Cross(r - apex, left - apex) > 0) {
                right = r;
                rightIndex = i;
            } else {  // it crosses the left side: the left point is a corner
                apex = left;
                apexIndex = leftIndex;
                if (!Same(corners.back(), apex)) corners.push_back(apex);
                left = right = apex;
                leftIndex = rightIndex = apexIndex;
                // The loop's ++i then moves to the portal after the corner, so the later portals
                // are measured again from the new apex.
                i = apexIndex;
                continue;
            }
        }
        if (Cross(left - apex, l - apex) <= 0) {  // the left side turns inwards
            if (Same(apex, left) || Cross(right - apex, l - apex) > 0) {
                left = l;
                leftIndex = i;
            } else {
                apex = right;
                apexIndex = rightIndex;
                if (!Same(corners.back(), apex)) corners.push_back(apex);
                left = right = apex;
                leftIndex = rightIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    Vec3 end = portals.back().first;
    // The second condition adds the end even when it equals the start, so the result has at least
    // two corners.
    if (!Same(corners.back(), end) || corners.size() == 1) corners.push_back(end);
    return corners;
}

}  // namespace

float NavMeshPath::Length() const {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        sum += Vec3::Distance(corners[i - 1], corners[i]);
    return sum;
}

int NavMesh::AddPolygon(std::vector<Vec3> v, int area) {
    if (v.size() < 3) throw ArgumentError("NavMesh.AddPolygon: a polygon needs at least 3 vertices");
    if (area < 0 || area > 31) throw ArgumentError("NavMesh.AddPolygon: the area must be 0 to 31");
    for (const Vec3& p : v)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw ArgumentError("NavMesh.AddPolygon: a vertex is not finite");
    // Orientation and plane from Newell's method.
    Vec3 n;
    for (size_t i = 0; i < v.size(); ++i) {
        Vec3 a = v[i], b = v[(i + 1) % v.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // Twice the area on x/z, positive for counter-clockwise order: the square (0,0), (2,0), (2,2),
    // (0,2) sums to 0 + 4 + 4 + 0 = 8.
    float signedArea = 0;
    for (size_t i = 0; i < v.size(); ++i)
        signedArea += Cross(v[i], v[(i + 1) % v.size()]);
    if (std::abs(signedArea) < 1e-6f)
        throw ArgumentError("NavMesh.AddPolygon: the polygon is vertical or has no area");
    if (signedArea < 0) {
        std::reverse(v.begin(), v.end());
        n = -n;
    }
    // The sums above give a counter-clockwise polygon a downward normal (y is -8 for the same
    // square), so this turns it upward.
    if (n.y < 0) n = -n;
    n = n.Normalized();
    for (size_t i = 0; i < v.size(); ++i) {
        Vec3 a = v[i], b = v[(i + 1) % v.size()], c = v[(i + 2) % v.size()];
        // Each corner must turn left or go straight on; the small negative limit lets vertices on
        // one line pass despite rounding.
        if (Cross(b - a, c - b) < -1e-6f)
            throw ArgumentError("NavMesh.AddPolygon: the polygon is not convex");
    }
    Poly p;
    p.v = std::move(v);
    p.area = area;
    p.normal = n;
    for (const Vec3& q : p.v)
        p.centroid += q;
    p.centroid = p.centroid / static_cast<float>(p.v.size());
    // The plane runs through v[0], so with four or more vertices one may lie off it. Height would
    // then disagree with the real outline.
    for (const Vec3& q : p.v)
        if (std::abs(p.Height(q.x, q.z) - q.y) > 1e-3f)
            throw ArgumentError("NavMesh.AddPolygon: the polygon is not flat");
    JoinRun();
    W().polys.push_back(std::move(p));
    // The new polygon has no entry in links yet, so they must be rebuilt before the next search.
    W().linked = false;
    return static_cast<int>(W().polys.size()) - 1;
}

void NavMesh::Clear() {
    // A new World also resets linked, and polygon indices start at 0 again.
    W() = World();
}

size_t NavMesh::PolygonCount() {
    return W().polys.size();
}

NavMeshHit NavMesh::SamplePosition(Vec3 source, float maxDistance, int areaMask) {
    NavMeshHit best;
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0)) return best;
    for (const Poly& p : W().polys) {
        if (!InMask(p, areaMask)) continue;
        Vec3 q = p.Closest(source);
        float d = Vec3::Distance(q, source);
        // Height counts towards the distance: a source 3 above a level floor has d = 3. On a tie
        // the earlier polygon stays.
        if (d <= maxDistance && d < best.distance) {
            best.hit = true;
            best.position = q;
            best.normal = p.normal;
            best.distance = d;
            best.mask = 1 << p.area;
        }
    }
    return best;
}

bool NavMesh::CalculatePath(Vec3 source, Vec3 target, int areaMask, NavMeshPath& path) {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    int start = Locate(source, areaMask);
    // The only exit that returns false. A target off the mesh or out of reach leads to a partial
    // path instead.
    if (start < 0) return false;
    Link();
    const World& w = W();
    // Shortest way between polygon centres over the connected polygons of the mask.
    std::vector<float> dist(w.polys.size(), std::numeric_limits<float>::infinity());
    std::vector<int> from(w.polys.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[start] = 0;
    open.push({0, start});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // A polygon is pushed again whenever a shorter way to it is found, so an entry longer than
        // its current dist is outdated.
        if (d > dist[i]) continue;
        for (const Portal& portal : w.links[i]) {
            if (!InMask(w.polys[portal.to], areaMask)) continue;
            // The cost runs from centre to centre, so the chain is shortest by that measure and
            // not necessarily by the length walked.
            float nd = d + Vec3::Distance(w.polys[i].centroid, w.polys[portal.to].centroid);
            if (nd < dist[portal.to]) {
                dist[portal.to] = nd;
                from[portal.to] = i;
                open.push({nd, portal.to});
            }
        }
    }
    int goal = Locate(target, areaMask);
    Vec3 end;
    if (goal >= 0 && std::isfinite(dist[goal])) {
        end = {target.x, w.polys[goal].Height(target.x, target.z), target.z};
        path.status = NavMeshPathStatus::PathComplete;
    } else {
        // The reachable point nearest the target.
        float best = std::numeric_limits<float>::infinity();
        // The start polygon has dist 0, so a finite target finds at least one candidate here.
        for (size_t i = 0; i < w.polys.size(); ++i) {
            if (!std::isfinite(dist[i])) continue;
            Vec3 q = w.polys[i].Closest(target);
            float d = Vec3::Distance(q, target);
            if (d < best) {
                best = d;
                goal = static_cast<int>(i);
                end = q;
            }
        }
        path.status = NavMeshPathStatus::PathPartial;
    }
    std::vector<int> chain;
    // from[start] stays -1, which ends the walk back from the goal.
    for (int i = goal; i >= 0; i = from[i])
        chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    Vec3 begin{source.x, w.polys[start].Height(source.x, source.z), source.z};
    std::vector<std::pair<Vec3, Vec3>> portals{{begin, begin}};
    for (size_t k = 0; k + 1 < chain.size(); ++k)
        for (const Portal& portal : w.links[chain[k]])
            if (portal.to == chain[k + 1]) {
                // These sides are stored as seen when leaving chain[k], which is the direction of
                // travel, so Funnel can use them unswapped.
                portals.push_back({portal.left, portal.right});
                break;
            }
    portals.push_back({end, end});
    path.corners = Funnel(portals);
    return true;
}

void NavMeshAgent::Reflect(FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("areaMask", areaMask);
}

}  // namespace engine
