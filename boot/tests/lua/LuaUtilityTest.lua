-- VAvivozozo.LuaUtility from Lua: the settings map, platform tests, transform shortcuts, measures, the
-- polygon test, animator queries, point conversions, random points and navigation, save files and the log
-- upload.
local Check = require("Check")
local U = VAvivozozo.LuaUtility
local Vector3 = engine.Vector3

local cases = {}

function cases.SettingsMapIsSharedWithTheHost()
    Check.Equal(U.GetSetting("level_id"), "", "a key never set")
    U.SetSetting("level_id", "12")
    U.SetSetting("level_id", "27")
    Check.Equal(U.GetSetting("level_id"), "27", "the last value")
    Test.HostSetSetting("level_type", "2")
    Check.Equal(U.GetSetting("level_type"), "2", "a value the host set")
    Check.Equal(Test.HostGetSetting("level_id"), "27", "a value the script set, read by the host")
    U.SetSetting("cleared", nil)
    Check.Equal(U.GetSetting("cleared"), "", "nil is stored as the empty text")
    U.SetSetting("number", 5)
    Check.Equal(U.GetSetting("number"), "5")
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.SetSetting' (string expected, got nil)",
                U.SetSetting, nil, "x")
    Check.Fails("bad argument #1 to 'VAvivozozo.LuaUtility.GetSetting' (string expected, got no value)",
                U.GetSetting)
end

function cases.PlatformTests()
    Check.Equal(U.IsEditor(), false)
    Check.Equal(U.IsMobilePhone(), true)
    Check.Equal(U.IsIphone(), false)
    Check.Equal(U.IsAndroid(), true)
    Check.Equal(U.IsDevelopmentBuild(), false)
    Test.SetPlatform("WindowsEditor")
    Test.SetDebugBuild(true)
    Check.Equal(U.IsEditor(), true)
    Check.Equal(U.IsDevelopmentBuild(), true)
    Test.SetPlatform("LinuxEditor")
    Check.Equal(U.IsEditor(), false, "only the Windows editor")
end

function cases.ObjectShortcutsPlaceTheTransform()
    local parent = engine.GameObject.Create("Parent")
    parent.transform.position = Vector3.New(10, 0, 0)
    local child = engine.GameObject.Create("Child", parent)
    U.SetGameObjectPositionByFloat(child, 1, 2, 3)
    Check.Vector(child.transform.position, 1, 2, 3)
    Check.Vector(child.transform.localPosition, -9, 2, 3)
    U.SetGameObjectPosition(child, {x = 4, y = 5, z = 6})
    Check.Vector(child.transform.position, 4, 5, 6)
    U.SetGameObjectLocalPositionByFloat(child, 1, 0, 0)
    Check.Vector(child.transform.position, 11, 0, 0)
    U.SetGameObjectLocalPosition(child, {y = 1})
    Check.Vector(child.transform.position, 10, 1, 0)
    U.SetGameObjectLocalScaleByFloat(child, 2, 3, 4)
    Check.Vector(child.transform.localScale, 2, 3, 4)
    U.SetGameObjectLocalScale(child, Vector3.New(1, 1, 2))
    Check.Vector(child.transform.localScale, 1, 1, 2)
    U.SetGameObjectLocalEulerAnglesByFloat(child, 0, 90, 0)
    Check.Vector(child.transform.localEulerAngles, 0, 90, 0)
    U.SetGameObjectLocalEulerAngles(child, {y = 45})
    Check.Vector(child.transform.localEulerAngles, 0, 45, 0)

    local t = child.transform
    U.SetTransformPosition(t, {x = 7, y = 7, z = 7})
    Check.Vector(t.position, 7, 7, 7)
    U.SetTransformLocalPosition(t, {z = 1})
    Check.Vector(t.position, 10, 0, 1)
    U.SetTransformLocalRotation(t, 0, 270, 0)
    Check.Vector(t.localEulerAngles, 0, 270, 0, "euler", 1e-3)
    local x, y, z = U.GetPosition(t)
    Check.Near(x, 10)
    Check.Near(y, 0)
    Check.Near(z, 1)

    -- Re-parenting keeps the world position.
    local other = engine.GameObject.Create("Other")
    other.transform.position = {x = -3, y = 2}
    U.SetGameObjectParent(other, parent)
    Check.Equal(other.transform.parent, parent.transform)
    Check.Vector(other.transform.position, -3, 2, 0)
    Check.Vector(other.transform.localPosition, -13, 2, 0)
end

function cases.MovingAndTurning()
    local t = engine.GameObject.Create("Walker").transform
    U.TransformMoveForward(t, 2)
    Check.Vector(t.position, 0, 0, 2)
    U.RotateSelfAngle(t, 90)
    U.TransformMoveForward(t, 3)
    Check.Vector(t.position, 3, 0, 2, "forward is +x after a quarter turn")

    local u = engine.GameObject.Create("Turner").transform
    local angle, dir = U.PointInTransformDir(u, {x = 1})
    Check.Near(angle, 90)
    Check.Equal(dir, 1)
    angle, dir = U.PointInTransformDir(u, {x = -1, z = -1})
    Check.Near(angle, 135, "angle", 1e-3)
    Check.Equal(dir, -1)
    U.RotateToForwardByPosition(u, {x = 1})
    Check.Vector(u.eulerAngles, 0, 90, 0, "facing +x", 1e-3)
    angle = U.PointInTransformDir(u, {x = 4})
    Check.Near(angle, 0, "straight ahead", 1e-2)
end

function cases.LayersAndSorting()
    local root = engine.GameObject.Create("Root")
    local child = engine.GameObject.Create("Child", root)
    local hidden = engine.GameObject.Create("Hidden", child)
    hidden:SetActive(false)
    Test.AddRenderer(root)
    Test.AddRenderer(hidden)
    U.SetLayer(root, "UI", false)
    Check.Equal(Test.Layer(root), 5)
    Check.Equal(Test.Layer(child), 0)
    U.SetLayer(root, "Ignore Raycast", true)
    Check.Equal(Test.Layer(hidden), 2, "inactive descendants too")
    Check.Fails("SetLayer: no layer is named 'Lava'", U.SetLayer, root, "Lava", true)
    Check.Equal(Test.Layer(hidden), 2)

    U.SetSorting(root, "Effects", 9)
    local name, order = Test.Sorting(hidden)
    Check.Equal(name, "Effects")
    Check.Equal(order, 9)
    name, order = Test.Sorting(root)
    Check.Equal(order, 9)
end

function cases.MeasuresAndAngles()
    Check.Near(U.SignedAngle({z = 1}, {x = 1}), 90)
    Check.Near(U.SignedAngle({x = 1}, {z = 1}), -90)
    local a = engine.GameObject.Create("A").transform
    local b = engine.GameObject.Create("B").transform
    a.position = {x = 3, z = 4}
    Check.Near(U.Distance(a, b), 5, "between transforms")
    Check.Near(U.Distance(a, {x = 3, y = 1, z = 4}), 1, "to a point")
    Check.Near(U.DistanceVector3({x = 1}, {x = 1, y = 2}), 2)
    local q = U.LookRotation(a, b)
    Check.Near(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, "a unit rotation")
    b.eulerAngles = {}
    local halfway = U.Lerp(b, {x = 0, y = math.sin(math.rad(45)), z = 0, w = math.cos(math.rad(45))}, 0.5)
    Check.Near(halfway.y, math.sin(math.rad(22.5)), "y", 1e-4)
    Check.Near(halfway.w, math.cos(math.rad(22.5)), "w", 1e-4)

    local square = {{x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 1, y = 0, z = 1},
                    {x = 0, y = 0, z = 1}}
    Check.Equal(U.CheckInPolygon(square, {x = 0.5, y = 0, z = 0.5}), true)
    Check.Equal(U.CheckInPolygon(square, {x = 1.5, y = 0, z = 0.5}), false)
    Check.Equal(U.CheckInPolygon(square, {x = 0.5, y = 50, z = 0.5}), true, "y is ignored")
    Check.Equal(U.CheckInPolygon({}, {x = 0, z = 0}), false, "no vertices")
end

function cases.AnimatorQueries()
    local anim = Test.Animator()
    Test.Step(32)
    local idle = engine.Animator.StringToHash("Idle")
    Check.Equal(U.GetAnimatorStateShortNameHash(anim), idle)
    Check.Near(U.GetAnimatorStateNormalizedTime(anim), 0.5, "time", 1e-3)
    local hash, time = U.GetAnimatorState_SN_NT(anim)
    Check.Equal(hash, idle)
    Check.Near(time, 0.5, "time", 1e-3)
    Check.Equal(U.GetAnimatorNextStateHash(anim), 0, "no transition")

    Test.CrossFade("Run", 0.5)
    Test.Step(16)
    hash, time = U.GetAnimatorNextState_SN_NT(anim)
    Check.Equal(hash, engine.Animator.StringToHash("Run"))
    Check.Near(time, 0.5, "next time", 1e-3)
    Check.Equal(U.GetAnimatorNextStateHash(anim), hash)
    Check.Near(U.GetAnimatorNextStateNormalizedTime(anim), 0.5, "next time", 1e-3)

    Check.Equal(U.AnimatorContainsParameter(anim, "Speed"), true)
    Check.Equal(U.AnimatorContainsParameter(anim, "speed"), false)
    Check.Equal(U.AnimatorContainsParameter(anim, engine.Animator.StringToHash("Jump")), true)
    Check.Equal(U.AnimatorContainsParameter(anim, 12345), false)

    local agent = Test.Agent()
    agent.velocity = {x = 3, z = 4}
    U.SetAnimatorSpeedByAgentVelocity(anim, agent)
    Check.Near(anim.speed, 5)
end

function cases.PointConversions()
    local p = U.WorldToUIPoint({x = 1, y = 2, z = 0})
    Check.Near(p.x, 76.8, "x", 1e-2)
    Check.Near(p.y, 153.6, "y", 1e-2)

    local ok, lx, ly = U.RectTransScreenPointToLocalPointInRectangle(Test.UIRoot(), {x = 783, y = 434},
                                                                     Test.UICamera())
    Check.Equal(ok, true)
    Check.Near(lx, 100, "x", 1e-2)
    Check.Near(ly, 50, "y", 1e-2)
    local wok, wx, wy, wz = U.RectTransScreenPointToWorldPointInRectangle(Test.UIRoot(), {x = 783, y = 434},
                                                                          Test.UICamera())
    Check.Equal(wok, true)
    local sx, sy = U.RectTransformWorldToScreenPoint(Test.UICamera(), {x = wx, y = wy, z = wz})
    Check.Near(sx, 783, "x", 1e-2)
    Check.Near(sy, 434, "y", 1e-2)
    sx, sy = U.RectTransformWorldToScreenPoint(nil, {x = 12, y = 34, z = 56})
    Check.Equal(sx, 12, "the overlay without a camera")
    Check.Equal(sy, 34)

    Test.Scroll(0.5, -3)
    Test.Step(1)
    local dx, dy = U.GetInputMouseScrollDelta()
    Check.Equal(dx, 0.5)
    Check.Equal(dy, -3)
end

function cases.RandomPointsAndNavigation()
    Test.Seed(3)
    for _ = 1, 50 do
        local flat = U.RandomPosition({x = 5, y = 1, z = 5}, 2, true)
        Check.Equal(flat.y, 1, "y unchanged")
        assert(U.DistanceVector3(flat, {x = 5, y = 1, z = 5}) <= 2 + 1e-4)
        local ok, point = U.RandomNavMeshPosition({x = 5, y = 0, z = 5}, 2, true)
        Check.Equal(ok, true)
        Check.Equal(point.y, 0)
    end
    local hero = Test.Hero()
    hero.transform.position = {x = 22, y = 3, z = 2}
    local ok, point = U.RandomNavMeshPosition(hero.transform, 1, true)
    Check.Equal(ok, true, "from a transform")
    Check.Equal(point.y, 3)

    ok, point = U.RandomNavMeshPosition({x = 50, y = 0, z = 50}, 2, false)
    Check.Equal(ok, false)
    Check.Vector(point, 0, 0, 0)
    assert(Test.Logged("Error", "随机位置错误！！！起点：(50.00, 0.00, 50.00)  范围：2  是否忽略高度：False"),
           Test.LogText())

    local path = engine.NavMeshPath()
    Check.Near(U.CalculatePathDistance({x = 1, z = 1}, {x = 9, z = 1}, path), 8)
    Check.Equal(path.status, 0, "complete")
    Check.Equal(path.corners.Count, 2)
    Check.Vector(path.corners[1], 9, 0, 1)
    Check.Equal(U.CalculatePathDistance({x = 1, z = 1}, {x = 5, y = 0.2, z = 5}, path), -1,
                "the target more than 0.1 off the mesh")
end

function cases.SaveFilesRoundTrip()
    U.SaveData("save/slot1.dat", "hello", "password")
    Check.Equal(Test.FileHex("save/slot1.dat"), Test.SaveFileHex("hello", "password"), "only the cipher text")
    Check.Equal(U.LoadData("save/slot1.dat", "password"), "hello")
    Check.Equal(U.LoadData("save/missing.dat", "password"), "", "a missing file")

    U.SaveData("a.dat", "first text", "one")
    U.SaveData("b.dat", "second text", "two")
    Check.Equal(U.LoadData("a.dat", "one"), "first text", "switching back derives the key again")
    Check.Equal(U.LoadData("b.dat", "two"), "second text")
    Check.Fails("padding", U.LoadData, "a.dat", "two")

    Check.Fails("Value cannot be null. (Parameter 'inputData')", U.SaveData, "a.dat", "", "one")
    Check.Equal(U.LoadData("a.dat", "one"), "first text", "a refused save keeps the file")
    Check.Fails("Value cannot be null. (Parameter 'password')", U.SaveData, "a.dat", "x", nil)
    Check.Fails("Value cannot be null. (Parameter 'password')", U.LoadData, "a.dat", nil)
    Check.Fails("cannot leave the data folder", U.SaveData, "../escape.dat", "x", "one")

    U.ClearData("a.dat")
    Check.Equal(Test.FileHex("a.dat"), nil)
    Check.Equal(U.LoadData("a.dat", "one"), "")
    U.ClearData("a.dat")
end

function cases.SendLogFileSelectsFilesForTheLogService()
    Test.WriteLog("log-20240503-1.xlog")
    Test.WriteLog("log-20240501-1.xlog")
    U.SendLogFile("latest:3", 0)
    Check.Equal(Test.Uploaded(), "log-20240501-1.xlog,log-20240503-1.xlog", "two files: both")
    Test.WriteLog("log-20240505-1.xlog")
    Test.WriteLog("log-20240502-1.xlog")
    Test.WriteLog("log-20240504-1.xlog")
    U.SendLogFile("latest:3", 0)
    Check.Equal(Test.Uploaded(), "log-20240502-1.xlog,log-20240504-1.xlog,log-20240505-1.xlog",
                "five files: the three made last")
    U.SendLogFile("20240501;20240504", 1)
    Check.Equal(Test.Uploaded(), "log-20240501-1.xlog,log-20240504-1.xlog")
    U.SendLogFile("all", 1)
    Check.Equal(Test.Uploaded(), "log-20240501-1.xlog,log-20240502-1.xlog,log-20240503-1.xlog," ..
                "log-20240504-1.xlog,log-20240505-1.xlog")
    Check.Fails("not a decimal integer", U.SendLogFile, "latest:three", 0)
    U.SendLogFile("", 0)
    U.SendLogFile(nil, 0)
    Check.Equal(Test.Uploaded(), "", "nothing for an empty or absent selector")

    Test.SetInnerNet(true)
    U.SendLogFile("20240505", 0)
    local token = Test.Secret("LogUploadPassportInner")
    Check.Equal(Test.Passports(), token, "the inner network's token")
    Check.Equal(Test.Uploaded(), "log-20240505-1.xlog")
    assert(not Test.LogText():find(token, 1, true), "the token is never logged")
end

return cases
