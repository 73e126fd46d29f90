-- What the helpers do with arguments they cannot use: a nil or destroyed object is a Lua error naming the
-- argument (never a crash), overloads are chosen by the kind of the argument that differs, and a form that
-- fits no overload names the argument that fits none.
local Check = require("Check")
local U = VAvivozozo.LuaUtility

local cases = {}

local function DestroyedObject()
    local go = engine.GameObject.Create("Gone")
    local t = go.transform
    engine.Object.DestroyImmediate(go)
    assert(go == nil and t == nil)
    return go, t
end

function cases.NilObjectsAreNamedErrors()
    local calls = {
        {"SetGameObjectPosition", "engine.GameObject expected, got nil", {nil, {x = 1}}},
        {"SetGameObjectPositionByFloat", "engine.GameObject expected, got nil", {nil, 1, 2, 3}},
        {"SetGameObjectLocalScaleByFloat", "engine.GameObject expected, got nil", {nil, 1, 2, 3}},
        {"SetTransformPosition", "engine.Transform expected, got nil", {nil, {x = 1}}},
        {"SetTransformLocalRotation", "engine.Transform expected, got nil", {nil, 0, 90, 0}},
        {"GetPosition", "engine.Transform expected, got nil", {}},
        {"TransformMoveForward", "engine.Transform expected, got nil", {nil, 1}},
        {"RotateSelfAngle", "engine.Transform expected, got nil", {nil, 90}},
        {"RotateToForwardByPosition", "engine.Transform expected, got nil", {nil, {x = 1}}},
        {"SetLayer", "engine.GameObject expected, got nil", {nil, "UI", true}},
        {"SetSorting", "engine.GameObject expected, got nil", {nil, "Default", 1}},
        {"SetAnimatorSpeedByAgentVelocity", "engine.Animator expected, got nil", {nil, Test.Agent()}},
        {"LookRotation", "engine.Transform expected, got nil", {nil, Test.Hero().transform}},
        {"Lerp", "engine.Transform expected, got nil", {nil, {w = 1}, 0.5}},
        {"PointInTransformDir", "engine.Transform expected, got nil", {nil, {x = 1}}},
        {"GetAnimatorStateShortNameHash", "engine.Animator expected, got nil", {}},
        {"GetAnimatorState_SN_NT", "engine.Animator expected, got nil", {}},
        {"GetAnimatorNextStateNormalizedTime", "engine.Animator expected, got nil", {}},
        {"RectTransScreenPointToLocalPointInRectangle", "engine.ui.RectTransform expected, got nil",
         {nil, {x = 1, y = 1}, nil}},
        {"CalculatePathDistance", "engine.NavMeshPath expected, got nil",
         {{x = 1, z = 1}, {x = 2, z = 2}, nil}},
    }
    for _, c in ipairs(calls) do
        local name, message, args = c[1], c[2], c[3]
        local err = Check.Fails("to 'VAvivozozo.LuaUtility." .. name .. "' (" .. message .. ")", U[name],
                                unpack(args, 1, 4))
        assert(err:find("bad argument #", 1, true), err)
    end
    -- The second argument is named by its position.
    Check.Fails("bad argument #2 to 'VAvivozozo.LuaUtility.SetGameObjectParent' " ..
                "(engine.GameObject expected, got nil)",
                U.SetGameObjectParent, Test.Hero(), nil)
    Check.Fails("bad argument #2 to 'VAvivozozo.LuaUtility.SetAnimatorSpeedByAgentVelocity' " ..
                "(engine.NavMeshAgent expected, got nil)", U.SetAnimatorSpeedByAgentVelocity, Test.Animator(),
                nil)
end

function cases.DestroyedObjectsAreNamedErrors()
    local go, t = DestroyedObject()
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.SetGameObjectPositionByFloat' " ..
                "(the engine.GameObject has been destroyed)", U.SetGameObjectPositionByFloat, go, 1, 2, 3)
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.TransformMoveForward' " ..
                "(the engine.Transform has been destroyed)", U.TransformMoveForward, t, 1)
    Check.Fails("(the engine.Transform has been destroyed)", U.Distance, t, {x = 1})
    Check.Fails("(the engine.Transform has been destroyed)", U.Distance, Test.Hero().transform, t)
    Check.Fails("(the engine.Transform has been destroyed)", U.RandomNavMeshPosition, t, 1, true)
end

function cases.OverloadsFollowTheKindOfTheArgument()
    local hero = Test.Hero().transform
    hero.position = {x = 3, z = 4}
    local other = engine.GameObject.Create("Origin").transform
    Check.Near(U.Distance(hero, other), 5)
    Check.Near(U.Distance(hero, {x = 3, z = 5}), 1)
    Check.Fails("bad argument #2 to 'VAvivozozo.LuaUtility.Distance' " ..
                "(engine.Transform or vector expected, got nil)",
                U.Distance, hero, nil)
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.Distance' (engine.Transform expected, got nil)",
                U.Distance, nil, hero)
    Check.Fails("bad argument #2 to 'VAvivozozo.LuaUtility.Distance' " ..
                "(engine.Transform or vector expected, " ..
                "got string)", U.Distance, hero, "far")

    Check.Equal(U.AnimatorContainsParameter(Test.Animator(), "Jump"), true)
    Check.Equal(U.AnimatorContainsParameter(Test.Animator(), engine.Animator.StringToHash("Jump")), true)
    Check.Fails("bad argument #2 to 'VAvivozozo.LuaUtility.AnimatorContainsParameter' (string or number " ..
                "expected, got nil)", U.AnimatorContainsParameter, Test.Animator(), nil)
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.AnimatorContainsParameter' (engine.Animator " ..
                "expected, got nil)", U.AnimatorContainsParameter, nil, "Jump")

    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.RandomNavMeshPosition' " ..
                "(engine.Transform or vector " ..
                "expected, got nil)", U.RandomNavMeshPosition, nil, 1, true)
    Check.Fails("bad argument #3 to 'VAvivozozo.LuaUtility.RandomNavMeshPosition' " ..
                "(boolean expected, got no value)",
                U.RandomNavMeshPosition, {x = 5, z = 5}, 1)
end

function cases.WorldToUIPointWithoutTheUIObjectsLogsAndGivesZero()
    engine.Object.DestroyImmediate(engine.GameObject.Find("UICanvas"))
    local p = U.WorldToUIPoint({x = 1, y = 2})
    Check.Vector(p, 0, 0, 0)
    assert(Test.Logged("Error", "WorldToUIPoint: no layout rectangle on the scene object \"UIRoot\""),
           Test.LogText())
end

return cases
