// VAvivozozo.LuaUtility in Lua: one binding list, in the order of the class's members.
#include "boot/lua/LuaUtilityLua.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "boot/luahost/LuaUtility.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/gfx/Camera.h"
#include "engine/nav/NavMesh.h"
#include "engine/ui/RectTransform.h"

namespace lua {
// Tie fixes the order in which the members are offered as results, here x before y; changing the
// order changes what scripts receive. std::tie holds references, so the tuple must not outlive the
// struct it was made from.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::Point2> {
    static auto Tie(const VAvivozozo::LuaUtility::Point2& v) { return std::tie(v.x, v.y); }
};
template <>
struct ResultsOf<VAvivozozo::LuaUtility::Point3> {
    static auto Tie(const VAvivozozo::LuaUtility::Point3& v) { return std::tie(v.x, v.y, v.z); }
};
// The hash comes first and the normalized time second.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::StateTime> {
    static auto Tie(const VAvivozozo::LuaUtility::StateTime& v) { return std::tie(v.hash, v.normalizedTime); }
};
// Two results, the angle and then dir as a single element.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::AngleDir> {
    static auto Tie(const VAvivozozo::LuaUtility::AngleDir& v) { return std::tie(v.angle, v.dir); }
};
// The success flag leads, so a script can test it before using the coordinates. The tuple has four
// elements whether or not the conversion succeeded.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::WorldPointResult> {
    static auto Tie(const VAvivozozo::LuaUtility::WorldPointResult& v) {
        return std::tie(v.success, v.x, v.y, v.z);
    }
};
// The flag leads here too, but only x and y follow, so a caller unpacks three results rather than
// four.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::LocalPointResult> {
    static auto Tie(const VAvivozozo::LuaUtility::LocalPointResult& v) {
        return std::tie(v.success, v.x, v.y);
    }
};
// Unlike the two results above, the point is one element and is not spread into coordinates, which
// makes two results in all.
template <>
struct ResultsOf<VAvivozozo::LuaUtility::NavPointResult> {
    static auto Tie(const VAvivozozo::LuaUtility::NavPointResult& v) { return std::tie(v.success, v.point); }
};
}  // namespace lua

namespace VAvivozozo {
namespace {

using engine::Animator;
using engine::Camera;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
using U = LuaUtility;

// What one argument of an overloaded helper may be.
struct Want {
    // The wording put in front of "expected" in the error message.
    const char* what;
    // Tests the argument at the given stack index. A plain function pointer is enough, because the
    // lambdas used below capture nothing.
    bool (*fits)(lua_State*, int);
};

// Nil and absent arguments are ruled out before the type test, because a pointer parameter can
// stand for nil, as the cameras below do, while these overloads need a real object.
template <class T>
bool IsObject(lua_State* L, int i) {
    return !lua_isnoneornil(L, i) && lua::Value<T*>::Is(L, i);
}
// Vectors are recognised only as tables; the contents are not looked at, so a table that lacks
// coordinates still passes.
bool IsTable(lua_State* L, int i) {
    return lua_istable(L, i);
}
// lua_type is used because lua_isnumber also accepts strings that convert to numbers, such as
// "12".
bool IsNumber(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TNUMBER;
}
// Only a real boolean passes. Lua treats nil as false in conditions, but here a missing flag has
// to be reported.
bool IsBoolean(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TBOOLEAN;
}

// The last form of an overloaded helper, reached when no form fits the arguments: names the first argument
// that fits none (a nil object, a missing flag), as a single function's conversion would.
int NoFormFits(lua_State* L, std::initializer_list<Want> wants) {
    // Lua counts arguments from 1, so the index serves both the stack lookup and the number in the
    // error. It advances together with the list, which must therefore follow the argument order.
    int i = 1;
    for (const Want& w : wants) {
        if (!w.fits(L, i))
            throw lua::ArgError(i, std::string(w.what) + " expected, got " + lua::detail::KindName(L, i));
        ++i;
    }
    // Reached when each argument passes its own test but no form took them together, for example a
    // table that does not convert to a vector. No single argument is to blame, hence index 0. The
    // function always leaves by an exception; its int result only matches the signature of the
    // callbacks that return it.
    throw lua::ArgError(0, "no form takes these arguments");
}

}  // namespace

// Registers the static helpers under one Lua class. Where several entries share a name, the typed
// forms come first and the one taking lua_State* last; that order must be kept, since the last
// form accepts whatever it is given and only raises the error.
void BindLuaHelpers(lua::State& state) {
    // A repeated call ends here, before the check on the engine's types.
    if (state.FindClass(lua::detail::TypeId<LuaUtility>())) return;
    // Transform stands for the engine's types as a whole. Unlike BindAnimationBridges, this
    // function does not bind them itself. It throws before registering anything, so the caller can
    // bind the engine and call again.
    if (!state.FindClass(lua::detail::TypeId<Transform>()))
        throw engine::InvalidOperation(
            "VAvivozozo.LuaUtility needs the engine's types: call lua::BindEngine first");

    // Helpers with one signature are bound by address alone. Overloaded ones go through
    // lua::Select, because the bare name would not tell the compiler which function is meant.
    lua::Class<LuaUtility>(state, "VAvivozozo.LuaUtility")
        // Settings and platform. A nil value is stored as "", so that GetSetting never gives nil.
        .Static("SetSetting",
                [](std::string_view key, const char* value) { U::SetSetting(key, value ? value : ""); })
        .Static<&U::GetSetting>("GetSetting")
        .Static<&U::IsEditor>("IsEditor")
        .Static<&U::IsMobilePhone>("IsMobilePhone")
        .Static<&U::IsIphone>("IsIphone")
        .Static<&U::IsAndroid>("IsAndroid")
        .Static<&U::IsDevelopmentBuild>("IsDevelopmentBuild")

        // Scene-object shortcuts.
        .Static<&U::SetGameObjectPosition>("SetGameObjectPosition")
        .Static<&U::SetGameObjectPositionByFloat>("SetGameObjectPositionByFloat")
        .Static<&U::SetGameObjectLocalPosition>("SetGameObjectLocalPosition")
        .Static<&U::SetGameObjectLocalPositionByFloat>("SetGameObjectLocalPositionByFloat")
        .Static<&U::SetGameObjectLocalScale>("SetGameObjectLocalScale")
        .Static<&U::SetGameObjectLocalScaleByFloat>("SetGameObjectLocalScaleByFloat")
        .Static<&U::SetGameObjectLocalEulerAngles>("SetGameObjectLocalEulerAngles")
        .Static<&U::SetGameObjectLocalEulerAnglesByFloat>("SetGameObjectLocalEulerAnglesByFloat")
        .Static<&U::SetGameObjectParent>("SetGameObjectParent")
        .Static<&U::SetTransformLocalPosition>("SetTransformLocalPosition")
        .Static<&U::SetTransformPosition>("SetTransformPosition")
        .Static<&U::SetTransformLocalRotation>("SetTransformLocalRotation")
        .Static<&U::GetPosition>("GetPosition")
        .Static<&U::TransformMoveForward>("TransformMoveForward")
        .Static<&U::RotateSelfAngle>("RotateSelfAngle")
        .Static<&U::RotateToForwardByPosition>("RotateToForwardByPosition")
        .Static<&U::SetLayer>("SetLayer")
        .Static<&U::SetSorting>("SetSorting")
        .Static<&U::SetAnimatorSpeedByAgentVelocity>("SetAnimatorSpeedByAgentVelocity")

        // Measures and angles.
        .Static("Distance", lua::Select<float(const Transform&, const Transform&)>(&U::Distance))
        .Static("Distance", lua::Select<float(const Transform&, Vec3)>(&U::Distance))
        .Static("Distance",
                [](lua_State* L) -> int {
                    // For Distance(transform, nil) the first test passes and the second fails, so
                    // the error names argument 2 and says "engine.Transform or vector expected".
                    return NoFormFits(L, {{"engine.Transform", &IsObject<Transform>},
                                          {"engine.Transform or vector", [](lua_State* L, int i) {
                                               // Accepts what either typed form takes in this
                                               // place. Testing for only one of them would blame an
                                               // argument that is in fact valid.
                                               return IsObject<Transform>(L, i) || IsTable(L, i);
                                           }}});
                })
        .Static<&U::DistanceVector3>("DistanceVector3")
        .Static<&U::LookRotation>("LookRotation")
        .Static<&U::Lerp>("Lerp")
        .Static<&U::SignedAngle>("SignedAngle")
        .Static<&U::PointInTransformDir>("PointInTransformDir")
        .Static<&U::CheckInPolygon>("CheckInPolygon")

        // Animator queries.
        .Static<&U::GetAnimatorStateShortNameHash>("GetAnimatorStateShortNameHash")
        .Static<&U::GetAnimatorStateNormalizedTime>("GetAnimatorStateNormalizedTime")
        .Static<&U::GetAnimatorState_SN_NT>("GetAnimatorState_SN_NT")
        .Static<&U::GetAnimatorNextStateHash>("GetAnimatorNextStateHash")
        .Static<&U::GetAnimatorNextStateNormalizedTime>("GetAnimatorNextStateNormalizedTime")
        .Static<&U::GetAnimatorNextState_SN_NT>("GetAnimatorNextState_SN_NT")
        .Static("AnimatorContainsParameter",
                lua::Select<bool(const Animator&, std::string_view)>(&U::AnimatorContainsParameter))
        .Static("AnimatorContainsParameter",
                lua::Select<bool(const Animator&, int)>(&U::AnimatorContainsParameter))
        .Static("AnimatorContainsParameter",
                [](lua_State* L) -> int {
                    // The two typed forms differ only in the second argument, a name or an
                    // integer. With true in that place the error names argument 2 and asks for
                    // "string or number".
                    return NoFormFits(L, {{"engine.Animator", &IsObject<Animator>},
                                          {"string or number", [](lua_State* L, int i) {
                                               return lua_type(L, i) == LUA_TSTRING || IsNumber(L, i);
                                           }}});
                })

        // Input and coordinate conversions. A nil camera is the overlay (screen-space canvas).
        .Static<&U::GetInputMouseScrollDelta>("GetInputMouseScrollDelta")
        .Static<&U::WorldToUIPoint>("WorldToUIPoint")
        .Static("RectTransformWorldToScreenPoint",
                [](Camera* camera, Vec3 pos) { return U::RectTransformWorldToScreenPoint(camera, pos); })
        .Static("RectTransScreenPointToWorldPointInRectangle",
                [](const engine::ui::RectTransform& root, engine::Vec2 screenPoint, Camera* camera) {
                    // The camera is declared as a pointer and passed on unchanged, so the null
                    // that stands for the overlay reaches the helper.
                    return U::RectTransScreenPointToWorldPointInRectangle(root, screenPoint, camera);
                })
        .Static("RectTransScreenPointToLocalPointInRectangle",
                [](const engine::ui::RectTransform& root, engine::Vec2 screenPoint, Camera* camera) {
                    // Takes the same arguments in the same order as the world-point conversion
                    // above, again with a camera that may be null.
                    return U::RectTransScreenPointToLocalPointInRectangle(root, screenPoint, camera);
                })

        // Random points and navigation.
        .Static<&U::RandomPosition>("RandomPosition")
        .Static("RandomNavMeshPosition",
                lua::Select<U::NavPointResult(Vec3, float, bool)>(&U::RandomNavMeshPosition))
        .Static("RandomNavMeshPosition",
                lua::Select<U::NavPointResult(const Transform&, float, bool)>(&U::RandomNavMeshPosition))
        .Static("RandomNavMeshPosition",
                [](lua_State* L) -> int {
                    // Covers both forms, which differ only in the first argument. A call with a
                    // transform and 5 but no flag passes the first two tests and fails the third,
                    // so the error names argument 3 and asks for "boolean".
                    return NoFormFits(
                        L, {{"engine.Transform or vector",
                             [](lua_State* L, int i) { return IsObject<Transform>(L, i) || IsTable(L, i); }},
                            {"number", &IsNumber},
                            {"boolean", &IsBoolean}});
                })
        .Static<&U::CalculatePathDistance>("CalculatePathDistance")

        // Save files and logs.
        .Static<&U::SaveData>("SaveData")
        .Static<&U::LoadData>("LoadData")
        .Static<&U::ClearData>("ClearData")
        .Static<&U::SendLogFile>("SendLogFile");
}

}  // namespace VAvivozozo
