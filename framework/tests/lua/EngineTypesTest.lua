-- The engine's types as the scripts use them: scene objects, transforms, components, time, facts, assets.
local Check = require("Check")
local GameObject, Object = engine.GameObject, engine.Object

local cases = {}

function cases.ObjectsFormATreeOfTransforms()
    local parent = GameObject.Create("Parent")
    local child = GameObject.Create("Child", parent)
    Check.Equal(child.name, "Child")
    Check.Equal(child.transform.parent, parent.transform, "parent")
    Check.Equal(parent.transform.parent, nil, "a root's parent")
    Check.Equal(parent.transform.childCount, 1)
    assert(rawequal(parent.transform:GetChild(0), child.transform), "the same transform is the same Lua value")
    Check.Equal(parent.transform:Find("Child"), child.transform)
    Check.Equal(parent.transform:Find("Nobody"), nil)
    Check.Equal(GameObject.Find("Parent/Child"), child)
    child.name = "Renamed"
    Check.Equal(child.transform.name, "Renamed", "a component's name is its object's")
    Check.Equal(GameObject.Find("Parent/Renamed"), child)
    Check.Fails("Transform child out of bounds: index 1, child count 1", parent.transform.GetChild, parent.transform, 1)
    Check.Fails("Transform child out of bounds", parent.transform.GetChild, parent.transform, -1)
    GameObject.DestroyImmediate(parent)
end

function cases.ActivationReachesTheSubtree()
    local parent = GameObject.Create("Switch")
    local child = GameObject.Create("Lamp", parent)
    parent:SetActive(false)
    Check.Equal(parent.activeSelf, false)
    Check.Equal(child.activeSelf, true)
    Check.Equal(child.activeInHierarchy, false)
    Check.Equal(GameObject.Find("Switch"), nil, "an inactive object is not found")
    parent:SetActive(true)
    Check.Equal(child.activeInHierarchy, true)
    Check.Fails("property 'activeSelf' of engine.GameObject is read-only", function() parent.activeSelf = false end)
    Object.DestroyImmediate(parent)
end

function cases.PlacementInLocalAndWorldSpace()
    local parent = GameObject.Create("Mover")
    local child = GameObject.Create("Rider", parent)
    parent.transform.position = {x = 1, y = 2, z = 3}
    child.transform.localPosition = engine.Vector3.New(1, 0, 0)
    local p = child.transform.position
    Check.Near(p.x, 2, "x") Check.Near(p.y, 2, "y") Check.Near(p.z, 3, "z")
    parent.transform.eulerAngles = {x = 0, y = 0, z = 90}
    p = child.transform.position
    Check.Near(p.x, 1, "rotated x") Check.Near(p.y, 3, "rotated y")
    Check.Near(child.transform.eulerAngles.z, 90, "the child turns with its parent")
    Check.Near(child.transform.localEulerAngles.z, 0, "but not in its own space")
    parent.transform.localScale = {x = 2, y = 2, z = 2}
    Check.Near(child.transform.position.y, 4, "scaled")
    Check.Equal(child.transform.localScale.x, 1)
    -- A vector table may leave fields out; they keep their defaults.
    child.transform.localPosition = {y = 5}
    Check.Equal(child.transform.localPosition.x, 0)
    Check.Equal(child.transform.localPosition.y, 5)
    Check.Fails("number expected", function() child.transform.localPosition = {x = "far"} end)
    Object.DestroyImmediate(parent)
end

function cases.ReparentingKeepsTheWorldPlacementUnlessAsked()
    local a = GameObject.Create("A")
    local b = GameObject.Create("B")
    a.transform.position = {x = 10, y = 0, z = 0}
    b.transform.position = {x = 3, y = 0, z = 0}
    b.transform:SetParent(a.transform)
    Check.Near(b.transform.position.x, 3, "world position kept")
    Check.Near(b.transform.localPosition.x, -7)
    b.transform:SetParent(nil, false)
    Check.Equal(b.transform.parent, nil)
    Check.Near(b.transform.position.x, -7, "local position kept")
    b.transform.parent = a.transform
    Check.Equal(a.transform.childCount, 1)
    Object.DestroyImmediate(a)
    Check.Equal(b, nil, "a destroyed tree takes its children")
end

function cases.SiblingOrder()
    local root = GameObject.Create("Shelf")
    local a, b, c = GameObject.Create("a", root), GameObject.Create("b", root), GameObject.Create("c", root)
    c.transform:SetAsFirstSibling()
    Check.Equal(root.transform:GetChild(0), c.transform)
    a.transform:SetAsLastSibling()
    Check.Equal(root.transform:GetChild(2), a.transform)
    a.transform:SetSiblingIndex(1)
    Check.Equal(a.transform:GetSiblingIndex(), 1)
    local order = {}
    for i = 0, root.transform.childCount - 1 do order[#order + 1] = root.transform:GetChild(i).name end
    Check.Equal(table.concat(order, ","), "c,a,b")
    Check.Equal(b.transform:GetSiblingIndex(), 2)
    Object.DestroyImmediate(root)
end

function cases.ComponentsByTypeName()
    local go = GameObject.Create("Speaker")
    Check.Equal(go:GetComponent("engine.Transform"), go.transform)
    Check.Equal(go:GetComponent("Transform"), go.transform, "the simple name")
    Check.Equal(go:GetComponent("fwluatest.SoundBoard"), nil)
    local board = go:AddComponent("fwluatest.SoundBoard")
    Check.Equal(tostring(board), "Speaker (fwluatest.SoundBoard)", "seen as its own class")
    Check.Equal(go:GetComponent("SoundBoard"), board)
    Check.Equal(board.gameObject, go)
    Check.Equal(board.transform, go.transform)
    Check.Equal(board.enabled, true)
    board.enabled = false
    Check.Equal(board.enabled, false)
    Check.Fails("no component type named 'No.Such' is registered", go.AddComponent, go, "No.Such")
    Check.Fails("bad argument #2 to 'engine.GameObject.GetComponent' (string expected, got nil)",
                go.GetComponent, go, nil)
    Object.DestroyImmediate(go)
end

function cases.DestroyedObjectsCompareEqualToNil()
    local go = GameObject.Create("Doomed")
    local t = go.transform
    local board = go:AddComponent("fwluatest.SoundBoard")
    GameObject.Destroy(go)
    assert(go ~= nil, "destroyed at the end of the frame")
    Test.Step(1)
    assert(go == nil and nil == go and t == nil and board == nil)
    assert(go:IsNull())
    Check.Equal(tostring(go), "null")
    Check.Fails("the engine.GameObject has been destroyed", function() return go.name end)
    Check.Fails("has been destroyed", go.SetActive, go, true)
    -- Destroying what is gone, or nothing, does nothing.
    Object.Destroy(go)
    Object.Destroy(nil)
    -- A component alone can go, and its object stays.
    local keeper = GameObject.Create("Keeper")
    local part = keeper:AddComponent("fwluatest.SoundBoard")
    Object.DestroyImmediate(part)
    assert(part == nil and keeper ~= nil)
    -- Destroy after a delay of scaled time.
    Object.Destroy(keeper, 2 / 64)
    Test.Step(1)
    assert(keeper ~= nil)
    Test.Step(2)
    assert(keeper == nil)
end

function cases.FrameTime()
    Test.Step(1)
    local frame, t = engine.Time.frameCount, engine.Time.time
    Test.Step(2)
    Check.Equal(engine.Time.frameCount, frame + 2)
    Check.Equal(engine.Time.deltaTime, 1 / 64)
    Check.Equal(engine.Time.unscaledDeltaTime, 1 / 64)
    Check.Near(engine.Time.time, t + 2 / 64, "time")
    engine.Time.timeScale = 0.5
    Test.Step(1)
    Check.Equal(engine.Time.timeScale, 0.5)
    Check.Equal(engine.Time.deltaTime, 1 / 128)
    Check.Equal(engine.Time.unscaledDeltaTime, 1 / 64)
    engine.Time.timeScale = 1
    Check.Fails("property 'frameCount' of engine.Time is read-only", function() engine.Time.frameCount = 0 end)
end

function cases.DeviceFacts()
    Check.Equal(engine.Application.platform, "LinuxPlayer")
    Check.Equal(engine.Application.version, "1.0.0")
    local data = engine.Application.persistentDataPath
    assert(type(data) == "string" and data:sub(1, 1) == "/", data)
    assert(engine.Application.streamingAssetsPath:find(engine.Application.dataPath, 1, true) == 1)
end

function cases.AssetsAreObjectsWithTheirNames()
    local before = Test.LooseAssets()
    local texture = Test.MakeTexture(3, 2)
    Check.Equal(texture.name, "picture")
    Check.Equal(texture.width, 3)
    Check.Equal(texture.height, 2)
    Check.Equal(tostring(engine.Texture2D), "engine.Texture2D")
    local text = Test.MakeTextAsset("greeting", "h\195\169llo\0!")
    Check.Equal(text.name, "greeting")
    Check.Equal(text.text, "h\195\169llo\0!")
    Check.Equal(text.bytes.Length, 8)
    Check.Equal(text.bytes[1], 195)
    local clip = Test.MakeAudioClip("jingle", 44100, 22050)
    Check.Equal(clip.length, 2)
    local sprite = Test.MakeSprite("icon", texture)
    Check.Equal(sprite.name, "icon")
    Check.Fails("field or property 'width' does not exist on engine.Sprite", function() return sprite.width end)
    for _, asset in ipairs({texture, text, clip, sprite}) do Object.Destroy(asset) end
    Test.Step(1)
    assert(texture == nil and text == nil and clip == nil and sprite == nil)
    Check.Equal(Test.LooseAssets(), before, "loose assets")
end

function cases.ValueRecordsAndOperations()
    local v = engine.Vector3.New(1, 2)
    Check.Equal(v.x + v.y + v.z, 3)
    local w = engine.Vector2.New(4, 5)
    Check.Equal(w.y, 5)
    Check.Equal(w.z, nil)
    local c = engine.Color.New(1, 0.5, 0)
    Check.Equal(c.a, 1)
    Check.Equal(c.g, 0.5)
    Check.Equal(tostring(engine.AsyncOperation), "engine.AsyncOperation")
end

function cases.FloatCurvesAreValues()
    local empty = engine.FloatCurve.New()
    Check.Equal(empty.length, 0)
    Check.Equal(empty:Evaluate(0.5), 0, "a curve without keys")
    local line = engine.FloatCurve.Linear(0, 1, 1, 0)
    Check.Near(line:Evaluate(0.25), 0.75)
    Check.Equal(line:Evaluate(-1), 1, "clamped before the first key")
    Check.Equal(line:Evaluate(2), 0, "clamped after the last key")
    -- Keys land in time order whatever order they are added in.
    local c = engine.FloatCurve()
    c:AddKey(1, 10)
    c:AddKey(0, 0)
    c:AddKey(0.5, 2)
    Check.Equal(c.length, 3)
    Check.Near(c:Evaluate(0.25), 1)
    Check.Near(c:Evaluate(0.75), 6)
    Check.Fails("bad argument", function() c:AddKey("soon", 1) end)
end

return cases
