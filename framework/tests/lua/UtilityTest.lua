-- VAvivozozo.Utility from Lua: JSON both ways, JSON to Lua text, ids, log shortcuts, pictures and captures.
local Check = require("Check")
local Utility = VAvivozozo.Utility

local cases = {}

function cases.ToJsonWritesCompactJsonWithSortedKeys()
    Check.Equal(Utility.ToJson({b = 1, a = {1, 2, "x"}, c = true, d = {e = 0.5}}),
                '{"a":[1,2,"x"],"b":1,"c":true,"d":{"e":0.5}}')
    Check.Equal(Utility.ToJson({}), "{}")
    Check.Equal(Utility.ToJson({{}, {1}}), "[{},[1]]")
    Check.Equal(Utility.ToJson("t\"x"), '"t\\"x"')
    Check.Equal(Utility.ToJson(-3), "-3")
    Check.Equal(Utility.ToJson(nil), "null")
    -- Not a sequence 1..n: an object, and its keys must be strings.
    Check.Fails("JSON object keys must be strings, got number", Utility.ToJson, {[1] = "a", [3] = "c"})
    Check.Fails("JSON object keys must be strings, got boolean", Utility.ToJson, {[true] = 1})
    Check.Fails("a JSON value", Utility.ToJson, print)
    local loop = {}
    loop.self = loop
    Check.Fails("nested too deeply", Utility.ToJson, loop)
end

function cases.ToObjectReadsJsonIntoLuaValues()
    local t = Utility.ToObject('{"a":[1,2,{"b":"c"}],"n":null,"t":true,"f":1.25,"s":"\\u00e9"}')
    Check.Equal(#t.a, 3)
    Check.Equal(t.a[2], 2)
    Check.Equal(t.a[3].b, "c")
    Check.Equal(t.n, nil)
    Check.Equal(t.t, true)
    Check.Equal(t.f, 1.25)
    Check.Equal(t.s, "\195\169")
    Check.Equal(Utility.ToObject("42"), 42)
    local text = '{"list":[3,1,2],"name":"x","nested":{"deep":[true,false]}}'
    Check.Equal(Utility.ToJson(Utility.ToObject(text)), text, "round trip")
    Check.Fails("JSON text malformed at line 1, column 6", Utility.ToObject, '{"a":')
    Check.Fails("JSON text malformed at line 1, column 1", Utility.ToObject, "")
    Check.Fails("VAvivozozo.Utility.ToObject: no overload takes (table)", Utility.ToObject, {})
end

-- ToObject(type, text): the text read as the named host type (FrameworkLuaTest.cpp adds "Test.Tip", a record
-- of a text and a number), every field given back; the one-argument form stays untyped.
function cases.ToObjectWithATypeReadsThatRecord()
    local tip = Utility.ToObject("Test.Tip", '{"text":"hello","unknown":[1]}')
    Check.Equal(tip.text, "hello")
    Check.Equal(tip.weight, 0)
    Check.Equal(tip.unknown, nil)
    Check.Fails("weight", Utility.ToObject, "Test.Tip", '{"weight":"heavy"}')
    Check.Fails("the type 'Test.Nothing' has no JSON mapping", Utility.ToObject, "Test.Nothing", "{}")
    Check.Equal(Utility.ToObject('{"unknown":[1]}').unknown[1], 1)
end

-- The converter is the boot side's: FrameworkLuaTest.cpp installs a stand-in whose chunk gives back what it
-- received (the boot tests check the real converter behind the same hook).
function cases.Json2LuaGivesALuaChunk()
    local data = assert(loadstring(Utility.Json2Lua('{"a":1,"bb":{"c":true}}', false)))()
    Check.Equal(data.json, '{"a":1,"bb":{"c":true}}')
    Check.Equal(data.pretty, false)
    Check.Equal(assert(loadstring(Utility.Json2Lua('{"a":[1]}', true)))().pretty, true)
    Check.Fails("not a JSON object: oops", Utility.Json2Lua, "oops", false)
    Check.Fails("bad argument #2 to 'VAvivozozo.Utility.Json2Lua' (boolean expected, got no value)",
                Utility.Json2Lua, "{}")
end

function cases.IdsAreClockBasedAndNeverRepeatInARun()
    local seen = {}
    for _ = 1, 50 do
        local id = Utility.GetIntId()
        assert(id >= 0 and id < 1e9 and id == math.floor(id), id)
        assert(not seen[id], "id " .. id .. " repeated")
        seen[id] = true
    end
end

function cases.LogShortcutsWriteTheEngineLog()
    Utility.LogDebug("quiet line")
    Check.Equal(Test.LogCount(), 0, "LogDebug writes nothing")
    Utility.LogInfo("info line")
    Utility.LogWarning("warning line")
    Utility.LogError("error line")
    Utility.LogInfo(12)
    assert(Test.Logged("Log", "info line"))
    assert(Test.Logged("Warning", "warning line"))
    assert(Test.Logged("Error", "error line"))
    assert(Test.Logged("Log", "12"))
    Check.Equal(Test.LogCount(), 4)
    Check.Fails("bad argument #1 to 'VAvivozozo.Utility.LogInfo' (string expected, got no value)", Utility.LogInfo)
end

function cases.PicturesAreSavedAsPng()
    local picture = Test.MakeTexture(2, 2)
    Check.Equal(Utility.SavePicture(picture), true)
    local prefix = "Save pic in path :" .. engine.Application.persistentDataPath .. "/"
    assert(Test.Logged("Log", prefix), "the saved path is logged")
    -- Any texture is copied to a readable picture first.
    local copy = Utility.Texture2Texture2D(picture)
    assert(copy ~= picture)
    Check.Equal(copy.width, 2)
    Check.Equal(copy.height, 2)
    Check.Equal(Utility.SavePicture(copy), true)
    -- A picture that does not encode is logged and answers false.
    local empty = Test.MakeTexture(0, 0)
    Test.ClearLog()
    Check.Equal(Utility.SavePicture(empty), false)
    assert(Test.Logged("Error", ""))
    Check.Fails("no overload takes (string)", Utility.SavePicture, "picture.png")
    Check.Fails("bad argument #1 to 'VAvivozozo.Utility.Texture2Texture2D' (engine.Texture expected, got nil)",
                Utility.Texture2Texture2D, nil)
    for _, t in ipairs({picture, copy, empty}) do engine.Object.Destroy(t) end
    Test.Step(1)
end

function cases.ScreenCaptures()
    local before = Test.LooseAssets()
    local whole = Utility.CaptureScreenTexture2D()
    Check.Equal(whole.width, 1366)
    Check.Equal(whole.height, 768)
    local part = Utility.CaptureScreenTexture2D({x = 10, y = 20, width = 30, height = 40})
    Check.Equal(part.width, 30)
    Check.Equal(part.height, 40)
    local go = engine.GameObject.Create("Eye")
    local camera = go:AddComponent("engine.Camera")
    Check.Equal(tostring(camera), "Eye (engine.Camera)")
    local seen = Utility.CaptureScreenTexture2D(camera, {width = 8, height = 4})
    Check.Equal(seen.width, 8)
    Check.Equal(seen.height, 4)
    Check.Equal(Test.LooseAssets(), before + 3, "one picture per capture, nothing else kept")
    for _, t in ipairs({whole, part, seen}) do engine.Object.Destroy(t) end
    engine.Object.Destroy(go)
    Test.Step(1)
    Check.Equal(Test.LooseAssets(), before)
    Check.Fails("no overload takes (boolean)", Utility.CaptureScreenTexture2D, true)
end

return cases
