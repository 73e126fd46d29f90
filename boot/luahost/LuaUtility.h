#pragma once
// VAvivozozo::LuaUtility: the helpers the Lua scripts call for what is slow or awkward in Lua: a settings map
// shared with the host, platform tests, shortcuts that move, turn and measure scene objects, animator
// queries, conversions between world, screen and UI points, navigation-mesh sampling and path length, a
// polygon test, encrypted save files, and the upload of the file logs.
//
// A static class; everything runs on the main thread. Lua sees it as "VAvivozozo.LuaUtility"
// (boot/lua/LuaUtilityLua.h), with the outputs of the operations below as extra results.
//
// Coordinates are the engine's: y is up, a transform's forward is +z, angles are degrees.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Bytes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Animator;
class NavMeshAgent;
struct NavMeshPath;
}  // namespace engine

namespace VAvivozozo {

class LuaUtility {
public:
    // ---- results made of several values (Lua receives them as several results, in this order)
    struct Point2 {
        float x = 0, y = 0;
    };
    struct Point3 {
        float x = 0, y = 0, z = 0;
    };
    // The hash of a state and its normalised time.
    struct StateTime {
        int hash = 0;
        float normalizedTime = 0;
    };
    // The angle between a transform's forward and a direction, and the side: 1 (right or ahead) or -1.
    struct AngleDir {
        float angle = 0;
        int dir = 1;
    };
    struct WorldPointResult {
        bool success = false;
        float x = 0, y = 0, z = 0;
    };
    struct LocalPointResult {
        bool success = false;
        float x = 0, y = 0;
    };
    struct NavPointResult {
        bool success = false;
        engine::Vec3 point;
    };

    // ---- static state
    // The camera of the scene object "UICamera" and the layout rectangle of "UIRoot", looked up on first use
    // by WorldToUIPoint and again whenever the cached one has been destroyed.
    static inline engine::Ref<engine::Camera> uiCamera;
    static inline engine::Ref<engine::ui::RectTransform> uiRoot;
    // The settings map: in memory for the life of the process, never written anywhere.
    static inline std::unordered_map<std::string, std::string> m_Setting;
    // The save-file password last used (none at first) and the key (32 bytes) and IV (16 bytes) derived from
    // it.
    static inline std::optional<std::string> CachePassword;
    static inline engine::Bytes CacheKey;
    static inline engine::Bytes CacheIV;

    // The settings of the log-upload access tokens ("passport"), one per network of the log service.
    static constexpr const char* kPassportSetting = "LogUploadPassport";
    static constexpr const char* kInnerPassportSetting = "LogUploadPassportInner";

    // ---- settings and platform
    // Stores the value under the key, replacing an earlier one.
    static void SetSetting(std::string_view key, std::string_view value);
    // The stored value, or "" when the key is absent.
    static std::string GetSetting(std::string_view key);
    // True only on the Windows editor platform.
    static bool IsEditor();
    // The system targets Android phones: true, false, true.
    static bool IsMobilePhone() { return true; }
    static bool IsIphone() { return false; }
    static bool IsAndroid() { return true; }
    // The device's debug-build flag.
    static bool IsDevelopmentBuild();

    // ---- scene-object shortcuts (world or local placement of the object's transform)
    static void SetGameObjectPosition(engine::GameObject& go, engine::Vec3 position);
    static void SetGameObjectPositionByFloat(engine::GameObject& go, float x, float y, float z);
    static void SetGameObjectLocalPosition(engine::GameObject& go, engine::Vec3 position);
    static void SetGameObjectLocalPositionByFloat(engine::GameObject& go, float x, float y, float z);
    static void SetGameObjectLocalScale(engine::GameObject& go, engine::Vec3 scale);
    static void SetGameObjectLocalScaleByFloat(engine::GameObject& go, float x, float y, float z);
    static void SetGameObjectLocalEulerAngles(engine::GameObject& go, engine::Vec3 degrees);
    static void SetGameObjectLocalEulerAnglesByFloat(engine::GameObject& go, float x, float y, float z);
    // Moves the child under the parent, keeping the child's world placement.
    static void SetGameObjectParent(engine::GameObject& child, engine::GameObject& parent);
    static void SetTransformLocalPosition(engine::Transform& tran, engine::Vec3 position);
    static void SetTransformPosition(engine::Transform& tran, engine::Vec3 position);
    // Local rotation from Euler angles.
    static void SetTransformLocalRotation(engine::Transform& tran, float x, float y, float z);
    static Point3 GetPosition(const engine::Transform& transform);
    // position += forward * speed.
    static void TransformMoveForward(engine::Transform& tran, float speed);
    // Turns the transform by `angle` about its own up axis (local y). For an upright transform this is the
    // world's vertical; for a tilted one it is the transform's own up, not the world's.
    static void RotateSelfAngle(engine::Transform& tran, float angle);
    // Turns like RotateSelfAngle by SignedAngle(forward, pos - position), so that an upright transform faces
    // the point on the horizontal plane.
    static void RotateToForwardByPosition(engine::Transform& tran, engine::Vec3 pos);
    // The layer named `layerName` on the object, or on the object and every descendant (inactive ones too).
    // engine::ArgumentError naming the layer when no layer has that name.
    static void SetLayer(engine::GameObject& gameObject, std::string_view layerName, bool setInChildren);
    // Sorting layer and order on every renderer of the object and its descendants, inactive ones included.
    static void SetSorting(engine::GameObject& gameObject, std::string_view sortingLayerName,
                           int sortingOrder);
    // The animator's speed becomes the length of the agent's velocity.
    static void SetAnimatorSpeedByAgentVelocity(engine::Animator& animator,
                                                const engine::NavMeshAgent& agent);

    // ---- measures and angles
    static float Distance(const engine::Transform& vFirstPos, const engine::Transform& vSecondPos);
    static float Distance(const engine::Transform& transform, engine::Vec3 point);
    static float DistanceVector3(engine::Vec3 vFirstPos, engine::Vec3 vSecondPos);
    // The rotation whose forward points from the second transform's position toward the first's, up = world
    // up (the identity when they coincide).
    static engine::Quat LookRotation(const engine::Transform& vFirstPos, const engine::Transform& vSecondPos);
    // From the transform's rotation toward qLookRotation at fFollowSpeed (clamped to 0..1): normalised linear
    // interpolation along the shorter arc.
    static engine::Quat Lerp(const engine::Transform& qRotation, engine::Quat qLookRotation,
                             float fFollowSpeed);
    // The unsigned angle, negated when the y of v1 x v2 is below 0.
    static float SignedAngle(engine::Vec3 v1, engine::Vec3 v2);
    static AngleDir PointInTransformDir(const engine::Transform& transform, engine::Vec3 position);
    // Even-odd test of p against the polygon (vertices in order, closed from the last to the first) in the
    // x/z plane; y is ignored. Fewer than 3 vertices are still tested by the rule (0 or 1 give false).
    static bool CheckInPolygon(const std::vector<engine::Vec3>& vertices, engine::Vec3 p);

    // ---- animator queries (layer 0)
    static int GetAnimatorStateShortNameHash(const engine::Animator& anim);
    static float GetAnimatorStateNormalizedTime(const engine::Animator& anim);
    static StateTime GetAnimatorState_SN_NT(const engine::Animator& anim);
    static int GetAnimatorNextStateHash(const engine::Animator& anim);
    static float GetAnimatorNextStateNormalizedTime(const engine::Animator& anim);
    static StateTime GetAnimatorNextState_SN_NT(const engine::Animator& anim);
    static bool AnimatorContainsParameter(const engine::Animator& animator, std::string_view paramName);
    static bool AnimatorContainsParameter(const engine::Animator& animator, int nameHash);

    // ---- input and coordinate conversions
    static Point2 GetInputMouseScrollDelta();
    // The world point projected by the main camera, then converted into a local point of `uiRoot` through
    // `uiCamera`. Without a main camera, a "UICamera" camera or a "UIRoot" rectangle: an error line and (0,
    // 0).
    static engine::Vec2 WorldToUIPoint(engine::Vec3 world);
    // A world position in screen pixels through the camera (none: the overlay, x and y unchanged).
    static Point2 RectTransformWorldToScreenPoint(const engine::Camera* camera, engine::Vec3 pos);
    static WorldPointResult RectTransScreenPointToWorldPointInRectangle(const engine::ui::RectTransform& root,
                                                                        engine::Vec2 screenPoint,
                                                                        const engine::Camera* camera);
    static LocalPointResult RectTransScreenPointToLocalPointInRectangle(const engine::ui::RectTransform& root,
                                                                        engine::Vec2 screenPoint,
                                                                        const engine::Camera* camera);

    // ---- random points and navigation (area mask 1: the first navigation area only)
    // pos plus a random point of the horizontal disc (ignoreY: y unchanged) or of the ball of radius range.
    static engine::Vec3 RandomPosition(engine::Vec3 pos, float range, bool ignoreY);
    // A random point of the navigation mesh near `start` (algorithm in docs/architecture.md); on failure the
    // error "随机位置错误！！！起点：{0}  范围：{1}  是否忽略高度：{2}" through Utility.LogError and (false,
    // zero).
    static NavPointResult RandomNavMeshPosition(engine::Vec3 start, float range, bool isIgnorHeight);
    static NavPointResult RandomNavMeshPosition(const engine::Transform& transform, float range,
                                                bool isIgnorHeight);
    // The length of the navigation path from source to target (calculated into `path`), or -1 when either
    // end is more than 0.1 off the mesh, there is no valid path, or it ends 0.5 or more from the target.
    static float CalculatePathDistance(engine::Vec3 source, engine::Vec3 target, engine::NavMeshPath& path);

    // ---- save files: AES-CBC-PKCS#7 of the UTF-8 text, nothing else in the file (docs/formats.md, "Lua save
    // files"). This keeps a casual reader out, no more: the salt is a shipped setting, the IV follows from
    // the password, and nothing detects a changed file. It is obfuscation, not protection. Encrypts and
    // writes the file at the path relative to the persistent data folder (folders made, the file replaced
    // atomically). Refused: a missing password (engine::MissingArgumentError "password", the cached key
    // untouched), empty data (the cipher's "inputData"), a path leaving the folder.
    static void SaveData(std::string_view fileName, std::string_view data,
                         const std::optional<std::string>& password);
    // The decrypted text; "" when the file does not exist. An empty file is the "inputData" error, a wrong
    // password or damaged bytes the cipher's engine::FormatError.
    static std::string LoadData(std::string_view fileName, const std::optional<std::string>& password);
    // Deletes the file when it exists.
    static void ClearData(std::string_view fileName);

    // ---- logs
    // Uploads encrypted log files of "<persistent data>/logfile" through the log upload: "all" the whole
    // folder; "latest:N" the N newest "*.xlog" files (all of them, in name order, when N is not below their
    // number); any other text a ";"-separated set of names, each "*.xlog" file whose name split at "-" and
    // "." has its second part in the set. Nothing for an empty or absent text, with no SDK host interface
    // registered, or without the folder. A count that is not a decimal integer is engine::FormatError.
    static void SendLogFile(const std::optional<std::string>& str, int push);

    // Forgets the settings map, the password cache and the cached UI objects, as a new process would (tests).
    static void ResetForTest();

private:
    static void UsePassword(const std::optional<std::string>& password);
};

}  // namespace VAvivozozo
