/*
 * Gathers helpers over the engine: moving and measuring objects, animator queries, coordinate
 * conversion, random navigation points, encrypted save files and log upload. Many of them just
 * pass a call on to the engine. What lasts between calls is the settings map, two cached UI
 * objects, and the key and IV of the last password used. SaveData and LoadData both go through
 * UsePassword, which fills that key cache, before they touch the cipher. Failure is reported
 * differently from method to method: an exception, a log line, a false flag, -1 or a silent
 * return.
 */
#include "boot/luahost/LuaUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/nav/NavMesh.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"
#include "framework/FileHelper.h"
#include "framework/Secrets.h"
#include "framework/Utility.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/OLUpload.h"

namespace VAvivozozo {

using engine::Vec3;

namespace {

constexpr int kAreaMask = 1;  // the first navigation area only
// Bounds the search of RandomNavMeshPosition when it must keep the height, so that a start with no
// level ground around it cannot loop for ever.
constexpr int kNavTries = 20;

std::string VectorText(Vec3 v) {
    return engine::text::Format("({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
}

// The count of "latest:<count>": optional blanks, an optional sign and decimal digits, optional blanks.
int ParseCount(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    std::string_view t = text.substr(b, e - b);
    // i is the index of the first digit. For " +12 " the trimmed text is "+12" and i is 1; for a
    // lone "+" i equals the size, so the text is refused as having no digits.
    size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    bool digits = i < t.size() && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        throw engine::FormatError("SendLogFile: the count of \"latest:\" is not a decimal integer: '" +
                                  std::string(text) + "'");
    long long n = std::strtoll(std::string(t).c_str(), nullptr, 10);
    // strtoll stops at the limits of long long, so huge input is still out of range here. The
    // digit limit also counts leading zeros: "2147483648" has ten digits and fails on its value,
    // while "00000000005" fails on its eleven digits.
    if (t.size() - i > 10 || n > INT32_MAX || n < INT32_MIN)
        throw engine::FormatError("SendLogFile: the count of \"latest:\" is too large: '" +
                                  std::string(text) + "'");
    return static_cast<int>(n);
}

// The parts of a text split at any of the separators, empty parts kept.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    // "a;;b" split at ";" gives "a", "" and "b", and an empty text gives one empty part, so the
    // result is never empty. The parts are views into the text, which must outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// A cached UI object, looked up again when it has been destroyed (or was never found).
template <class T>
T* Cached(engine::Ref<T>& cache, std::string_view objectName) {
    // As long as the object or its component is missing, each call searches the scene again; once
    // found, it is reused until it is destroyed.
    if (!cache) {
        engine::GameObject* go = engine::scene::Find(objectName);
        cache = engine::Ref<T>(go ? go->GetComponent<T>() : nullptr);
    }
    return cache.get();
}

// Blends two rotations linearly, component by component, and scales the result back to unit
// length. t is held to 0..1, so 1.5 acts like 1.
engine::Quat NLerp(engine::Quat a, engine::Quat b, float t) {
    t = engine::Clamp01(t);
    // A quaternion and its negation are the same rotation. Flipping b when the dot product is
    // negative makes the blend take the shorter way round.
    if (engine::Quat::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    engine::Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                   a.w + (b.w - a.w) * t};
    // A straight blend falls short of length 1: halfway between two unit quaternions with dot
    // product 0 the length is about 0.71.
    return q.Normalized();
}

}  // namespace

// ---- settings and platform

void LuaUtility::SetSetting(std::string_view key, std::string_view value) {
    m_Setting.insert_or_assign(std::string(key), std::string(value));
}

// An unknown key gives "", which the caller cannot tell from a key that was set to "".
std::string LuaUtility::GetSetting(std::string_view key) {
    auto it = m_Setting.find(std::string(key));
    return it == m_Setting.end() ? std::string() : it->second;
}

bool LuaUtility::IsEditor() {
    return engine::Device().platform == engine::PlatformKind::WindowsEditor;
}

bool LuaUtility::IsDevelopmentBuild() {
    return engine::Device().debugBuild;
}

// ---- scene-object shortcuts

void LuaUtility::SetGameObjectPosition(engine::GameObject& go, Vec3 position) {
    go.GetTransform().Position(position);
}
void LuaUtility::SetGameObjectPositionByFloat(engine::GameObject& go, float x, float y, float z) {
    go.GetTransform().Position({x, y, z});
}
void LuaUtility::SetGameObjectLocalPosition(engine::GameObject& go, Vec3 position) {
    go.GetTransform().LocalPosition(position);
}
void LuaUtility::SetGameObjectLocalPositionByFloat(engine::GameObject& go, float x, float y, float z) {
    go.GetTransform().LocalPosition({x, y, z});
}
void LuaUtility::SetGameObjectLocalScale(engine::GameObject& go, Vec3 scale) {
    go.GetTransform().LocalScale(scale);
}
void LuaUtility::SetGameObjectLocalScaleByFloat(engine::GameObject& go, float x, float y, float z) {
    go.GetTransform().LocalScale({x, y, z});
}
void LuaUtility::SetGameObjectLocalEulerAngles(engine::GameObject& go, Vec3 degrees) {
    go.GetTransform().LocalEulerAngles(degrees);
}
void LuaUtility::SetGameObjectLocalEulerAnglesByFloat(engine::GameObject& go, float x, float y, float z) {
    go.GetTransform().LocalEulerAngles({x, y, z});
}
void LuaUtility::SetGameObjectParent(engine::GameObject& child, engine::GameObject& parent) {
    child.SetParent(&parent, true);
}
void LuaUtility::SetTransformLocalPosition(engine::Transform& tran, Vec3 position) {
    tran.LocalPosition(position);
}
void LuaUtility::SetTransformPosition(engine::Transform& tran, Vec3 position) {
    tran.Position(position);
}
void LuaUtility::SetTransformLocalRotation(engine::Transform& tran, float x, float y, float z) {
    tran.LocalRotation(engine::Quat::Euler(x, y, z));
}

LuaUtility::Point3 LuaUtility::GetPosition(const engine::Transform& transform) {
    Vec3 p = transform.Position();
    return {p.x, p.y, p.z};
}

// `speed` is applied once per call with no frame time in it, so a caller moving an object every
// frame has to scale it. A negative value moves backwards.
void LuaUtility::TransformMoveForward(engine::Transform& tran, float speed) {
    tran.Position(tran.Position() + tran.Forward() * speed);
}

void LuaUtility::RotateSelfAngle(engine::Transform& tran, float angle) {
    tran.Rotate(Vec3::Up(), angle, engine::Space::Self);
}

// Measures the signed angle from the forward axis to the direction of `pos` and turns by it about
// the object's own up axis. A point straight ahead gives 0 and no turn.
void LuaUtility::RotateToForwardByPosition(engine::Transform& tran, Vec3 pos) {
    RotateSelfAngle(tran, SignedAngle(tran.Forward(), pos - tran.Position()));
}

void LuaUtility::SetLayer(engine::GameObject& gameObject, std::string_view layerName, bool setInChildren) {
    int layer = engine::NameToLayer(layerName);
    // An unknown layer name is refused before any object is changed, so a failed call never leaves
    // a hierarchy half converted.
    if (layer < 0)
        throw engine::ArgumentError("SetLayer: no layer is named '" + std::string(layerName) + "'");
    if (!setInChildren) {
        gameObject.Layer(layer);
        return;
    }
    gameObject.Visit([layer](engine::GameObject* o) {
        o->Layer(layer);
        return true;
    });
}

void LuaUtility::SetSorting(engine::GameObject& gameObject, std::string_view sortingLayerName,
                            int sortingOrder) {
    // The sorting layer name is stored as given; unlike SetLayer, nothing here looks it up first.
    for (engine::Renderer* r : gameObject.GetComponentsInChildren<engine::Renderer>(true)) {
        r->sortingLayerName = std::string(sortingLayerName);
        r->sortingOrder = sortingOrder;
    }
}

void LuaUtility::SetAnimatorSpeedByAgentVelocity(engine::Animator& animator,
                                                 const engine::NavMeshAgent& agent) {
    // Only the length of the velocity counts, not its direction: (3, 0, 4) gives the animator
    // speed 5, and an agent at rest gives 0.
    animator.Speed(agent.Velocity().Magnitude());
}

// ---- measures and angles

float LuaUtility::Distance(const engine::Transform& vFirstPos, const engine::Transform& vSecondPos) {
    return Vec3::Distance(vFirstPos.Position(), vSecondPos.Position());
}

float LuaUtility::Distance(const engine::Transform& transform, Vec3 point) {
    return Vec3::Distance(transform.Position(), point);
}

float LuaUtility::DistanceVector3(Vec3 vFirstPos, Vec3 vSecondPos) {
    return Vec3::Distance(vFirstPos, vSecondPos);
}

// The direction runs from the second position to the first: (0, 0, 5) and (0, 0, 2) give (0, 0,
// 3). Swapping the arguments turns the result round.
engine::Quat LuaUtility::LookRotation(const engine::Transform& vFirstPos,
                                      const engine::Transform& vSecondPos) {
    return engine::Quat::LookRotation(vFirstPos.Position() - vSecondPos.Position(), Vec3::Up());
}

// Returns the blended rotation and leaves the transform as it is; the caller applies it. With
// fFollowSpeed at 0 or below the present rotation comes back, at 1 or above the target one.
engine::Quat LuaUtility::Lerp(const engine::Transform& qRotation, engine::Quat qLookRotation,
                              float fFollowSpeed) {
    return NLerp(qRotation.Rotation(), qLookRotation.Normalized(), fFollowSpeed);
}

// Vec3::Angle has no sign, so the sign comes from the y of the cross product. From (0, 0, 1) to
// (1, 0, 0) the cross product is (0, 1, 0) and the angle +90; with the vectors swapped it is -90.
// A y of 0 keeps the angle positive.
float LuaUtility::SignedAngle(Vec3 v1, Vec3 v2) {
    float angle = Vec3::Angle(v1, v2);
    return Vec3::Cross(v1, v2).y < 0 ? -angle : angle;
}

// Unlike SignedAngle, this keeps the angle unsigned and returns the side separately as 1 or -1. A
// point exactly ahead or behind has a cross product of 0 and counts as 1.
LuaUtility::AngleDir LuaUtility::PointInTransformDir(const engine::Transform& transform, Vec3 position) {
    Vec3 forward = transform.Forward();
    Vec3 to = position - transform.Position();
    return {Vec3::Angle(forward, to), Vec3::Cross(forward, to).y >= 0 ? 1 : -1};
}

// Counts the polygon edges crossed by a ray from p towards +x in the x/z plane; an odd count means
// inside, and y is ignored. For the square (0,0), (4,0), (4,4), (0,4) and p at x 1, z 2, only the
// edge at x = 4 is crossed, so the count is 1 and p is inside.
bool LuaUtility::CheckInPolygon(const std::vector<Vec3>& vertices, Vec3 p) {
    const size_t n = vertices.size();
    int crossings = 0;
    // j trails i by one vertex and starts at the last, which adds the closing edge. With no
    // vertices n - 1 wraps round, but the loop body is not entered and the result is false.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& vi = vertices[i];
        const Vec3& vj = vertices[j];
        // Only edges that straddle p's z are tested, so vj.z - vi.z is never 0 below.
        if ((p.z < vi.z) != (p.z < vj.z) && (p.x < vi.x || p.x < vj.x)) {
            float x = vi.x + (p.z - vi.z) * (vj.x - vi.x) / (vj.z - vi.z);
            if (x > p.x) ++crossings;
        }
    }
    return (crossings & 1) != 0;
}

// ---- animator queries

int LuaUtility::GetAnimatorStateShortNameHash(const engine::Animator& anim) {
    // The animator state queries here and below read layer 0; states on other layers are not
    // reported.
    return anim.GetCurrentAnimatorStateInfo(0).shortNameHash;
}
float LuaUtility::GetAnimatorStateNormalizedTime(const engine::Animator& anim) {
    return anim.GetCurrentAnimatorStateInfo(0).normalizedTime;
}
// One state info supplies both values, so the hash and the time belong to the same state, which
// two separate calls could not promise if the animator moved on between them.
LuaUtility::StateTime LuaUtility::GetAnimatorState_SN_NT(const engine::Animator& anim) {
    engine::AnimatorStateInfo info = anim.GetCurrentAnimatorStateInfo(0);
    return {info.shortNameHash, info.normalizedTime};
}
int LuaUtility::GetAnimatorNextStateHash(const engine::Animator& anim) {
    return anim.GetNextAnimatorStateInfo(0).shortNameHash;
}
float LuaUtility::GetAnimatorNextStateNormalizedTime(const engine::Animator& anim) {
    return anim.GetNextAnimatorStateInfo(0).normalizedTime;
}
LuaUtility::StateTime LuaUtility::GetAnimatorNextState_SN_NT(const engine::Animator& anim) {
    engine::AnimatorStateInfo info = anim.GetNextAnimatorStateInfo(0);
    return {info.shortNameHash, info.normalizedTime};
}
bool LuaUtility::AnimatorContainsParameter(const engine::Animator& animator, std::string_view paramName) {
    return animator.HasParameter(paramName);
}
bool LuaUtility::AnimatorContainsParameter(const engine::Animator& animator, int nameHash) {
    return animator.HasParameter(nameHash);
}

// ---- input and coordinate conversions

LuaUtility::Point2 LuaUtility::GetInputMouseScrollDelta() {
    engine::Vec2 d = engine::input::MouseScrollDelta();
    return {d.x, d.y};
}

engine::Vec2 LuaUtility::WorldToUIPoint(Vec3 world) {
    engine::Camera* main = engine::Camera::Main();
    // The main camera projects the world point to the screen, and the UI camera then maps that
    // screen point into the root rectangle. Both cameras are needed.
    engine::Camera* camera = Cached(uiCamera, "UICamera");
    engine::ui::RectTransform* root = Cached(uiRoot, "UIRoot");
    if (!main || !camera || !root) {
        // The message names the first missing object in the order main camera, UI camera, root;
        // others may be missing too.
        Utility::LogError(std::string("WorldToUIPoint: no ") +
                          (!main     ? "main camera"
                           : !camera ? "camera on the scene object \"UICamera\""
                                     : "layout rectangle on the scene object \"UIRoot\"") +
                          "; the point is (0, 0)");
        return {};
    }
    Vec3 screen = main->WorldToScreenPoint(world);
    engine::Vec2 local;
    engine::ui::ScreenPointToLocalPointInRectangle(*root, {screen.x, screen.y}, camera, local);
    return local;
}

LuaUtility::Point2 LuaUtility::RectTransformWorldToScreenPoint(const engine::Camera* camera, Vec3 pos) {
    engine::Vec2 s = engine::ui::WorldToScreenPoint(camera, pos);
    return {s.x, s.y};
}

LuaUtility::WorldPointResult LuaUtility::RectTransScreenPointToWorldPointInRectangle(
    const engine::ui::RectTransform& root, engine::Vec2 screenPoint, const engine::Camera* camera) {
    Vec3 w;
    // The flag is returned beside the coordinates, so a caller has to test it before using the
    // point.
    bool ok = engine::ui::ScreenPointToWorldPointInRectangle(root, screenPoint, camera, w);
    return {ok, w.x, w.y, w.z};
}

LuaUtility::LocalPointResult LuaUtility::RectTransScreenPointToLocalPointInRectangle(
    const engine::ui::RectTransform& root, engine::Vec2 screenPoint, const engine::Camera* camera) {
    engine::Vec2 l;
    bool ok = engine::ui::ScreenPointToLocalPointInRectangle(root, screenPoint, camera, l);
    return {ok, l.x, l.y};
}

// ---- random points and navigation

Vec3 LuaUtility::RandomPosition(Vec3 pos, float range, bool ignoreY) {
    if (ignoreY) {
        // The circle lies in the ground plane, so its second component is added to z: an offset of
        // (5, -2) moves the point by 5 in x and -2 in z, with y unchanged.
        engine::Vec2 d = engine::rnd::InsideUnitCircle() * range;
        return {pos.x + d.x, pos.y, pos.z + d.y};
    }
    return pos + engine::rnd::InsideUnitSphere() * range;
}

LuaUtility::NavPointResult LuaUtility::RandomNavMeshPosition(Vec3 start, float range, bool isIgnorHeight) {
    // With the flag set, candidates stay at the start's height and a hit must lie within 0.1 of
    // it. From a start at y = 2, a hit at 2.05 is returned and one at 2.3 leads to another try.
    if (isIgnorHeight) {
        for (int i = 0; i < kNavTries; ++i) {
            engine::Vec2 d = engine::rnd::InsideUnitCircle() * range;
            Vec3 candidate{start.x + d.x, start.y, start.z + d.y};
            engine::NavMeshHit hit = engine::NavMesh::SamplePosition(candidate, range, kAreaMask);
            // Finding nothing within `range` of the candidate ends the search at once; only a hit
            // at the wrong height uses up a try and goes on.
            if (!hit.hit) break;
            if (std::fabs(hit.position.y - candidate.y) < 0.1f) return {true, hit.position};
        }
    } else {
        // Without the flag there is a single try inside a sphere, and a hit at whatever height is
        // accepted.
        Vec3 candidate = start + engine::rnd::InsideUnitSphere() * range;
        engine::NavMeshHit hit = engine::NavMesh::SamplePosition(candidate, range, kAreaMask);
        if (hit.hit) return {true, hit.position};
    }
    Utility::LogError(engine::text::Format("随机位置错误！！！起点：{0}  范围：{1}  是否忽略高度：{2}",
                                           VectorText(start), range, isIgnorHeight));
    // The zero vector only fills the result; the flag is what tells a failure from a real point at
    // the origin.
    return {false, Vec3::Zero()};
}

LuaUtility::NavPointResult LuaUtility::RandomNavMeshPosition(const engine::Transform& transform, float range,
                                                             bool isIgnorHeight) {
    return RandomNavMeshPosition(transform.Position(), range, isIgnorHeight);
}

float LuaUtility::CalculatePathDistance(Vec3 source, Vec3 target, engine::NavMeshPath& path) {
    // Both ends must lie within 0.1 of the navigation mesh, and the path is computed between the
    // sampled points. A failure at any step returns -1, which no real path length can be.
    engine::NavMeshHit to = engine::NavMesh::SamplePosition(target, 0.1f, kAreaMask);
    if (!to.hit) return -1;
    engine::NavMeshHit from = engine::NavMesh::SamplePosition(source, 0.1f, kAreaMask);
    if (!from.hit) return -1;
    if (!engine::NavMesh::CalculatePath(from.position, to.position, kAreaMask, path)) return -1;
    // The test for empty corners has to come before corners.back() below.
    if (path.status == engine::NavMeshPathStatus::PathInvalid || path.corners.empty()) return -1;
    // The path must really arrive: its last corner is compared with the requested target, not the
    // sampled one. A distance of 0.4 passes, while 0.5 returns -1.
    if (Vec3::Distance(path.corners.back(), target) >= 0.5f) return -1;
    return path.Length();
}

// ---- save files

void LuaUtility::UsePassword(const std::optional<std::string>& password) {
    // A missing password would otherwise reach the key derivation; it is refused before the cache changes.
    if (!password) throw engine::MissingArgumentError("password");
    // The same password again reuses the stored key and IV and skips the derivation. CachePassword
    // starts without a value, so even a first password of "" differs from it and gets its key
    // derived.
    if (CachePassword == password) return;
    // Two separate derivations from the empty salt, that is the default salt (the IV equals the key's first
    // 16 bytes, as PBKDF2 gives prefixes).
    engine::Bytes key = Utility::AES::CreateKey(*password, 32, "");
    engine::Bytes iv = Utility::AES::CreateKey(*password, 16, "");
    // The cache is replaced only after both derivations have succeeded, with the password last. If
    // one throws, the old password still stands beside its own key and IV.
    CacheKey = std::move(key);
    CacheIV = std::move(iv);
    CachePassword = password;
}

void LuaUtility::SaveData(std::string_view fileName, std::string_view data,
                          const std::optional<std::string>& password) {
    // Must come before the encryption, which reads CacheKey and CacheIV.
    UsePassword(password);
    engine::Bytes cipher = Utility::AES::EncryptStringToBytes(data, CacheKey, CacheIV);
    FileHelper::Write2File(fileName, engine::ByteView(cipher));
}

std::string LuaUtility::LoadData(std::string_view fileName, const std::optional<std::string>& password) {
    UsePassword(password);
    std::optional<engine::Bytes> bytes = FileHelper::ReadFileByte(fileName);
    // No file gives "", the same as a saved empty text. The password is checked earlier, so a
    // missing one throws even when there is no file.
    if (!bytes) return {};
    return Utility::AES::DecryptStringFromBytes(*bytes, CacheKey, CacheIV);
}

void LuaUtility::ClearData(std::string_view fileName) {
    FileHelper::DeleteFile(fileName);
}

// ---- logs

void LuaUtility::SendLogFile(const std::optional<std::string>& str, int push) {
    // `str` selects the logs: "all" sends the whole folder, "latest:<count>" the newest ones, and
    // other text is a list of names separated by ";". An empty selection, no publishing interface
    // or no log folder ends the call silently.
    if (!str || str->empty()) return;
    KVPublic::IPubInterface* pub = KVPublic::PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) return;
    const std::string passport = Secrets::Get(pub->IsInnerNet() ? kInnerPassportSetting : kPassportSetting);
    const std::string folder = engine::Device().persistentDataPath + "/logfile";
    if (!engine::files::FolderExists(folder)) return;
    KVPublic::OLPush::OLUpload& upload = KVPublic::OLPush::OLUpload::GetInstance();

    // The folder itself is handed over here, so the "*.xlog" filter below does not apply to this
    // choice.
    if (*str == "all") {
        upload.Send2OLFiles(passport, folder, push);
        return;
    }
    // Listing order is name order (the file system's own order is not stable).
    std::vector<std::string> logs = engine::files::ListFiles(folder, "*.xlog");
    if (str->starts_with("latest:")) {
        // Text that is not a number throws from ParseCount, while a negative count just sends
        // nothing. Ruling out negatives here also keeps the casts to size_t below correct.
        int count = ParseCount(std::string_view(*str).substr(str->find(':') + 1));
        if (count < 0) return;
        // Sorting by age is needed only when some logs are left out. With five logs, "latest:2"
        // sends the two newest, newest first; "latest:5" sends all five in name order.
        if (static_cast<size_t>(count) < logs.size()) {
            logs = engine::files::NewestFirst(std::move(logs));
            logs.resize(static_cast<size_t>(count));
        }
        for (const std::string& path : logs)
            upload.Send2OL(passport, path, push);
        return;
    }
    // The set drops repeated names, and its views point into *str, which stays alive for the whole
    // call.
    std::set<std::string_view> names;
    for (std::string_view name : Split(*str, ";"))
        names.insert(name);
    for (const std::string& path : logs) {
        const std::string file = engine::files::FileName(path);
        // The second part is compared: "game-main.xlog" splits into "game", "main" and "xlog", and
        // is sent when "main" was asked for. `file` is a named local because the parts are views
        // into it.
        std::vector<std::string_view> parts = Split(file, "-.");
        if (parts.size() > 1 && names.contains(parts[1])) upload.Send2OL(passport, path, push);
    }
}

void LuaUtility::ResetForTest() {
    uiCamera = {};
    uiRoot = {};
    m_Setting.clear();
    // The password has to be cleared along with the key and IV: if it stayed, UsePassword would
    // take it for cached and leave the cipher with an empty key.
    CachePassword.reset();
    CacheKey.clear();
    CacheIV.clear();
}

}  // namespace VAvivozozo
