-- VAvivozozo.SceneLoadAgent from Lua: loads by name and mode, and the asynchronous operation they give.
local Check = require("Check")
local Agent = VAvivozozo.SceneLoadAgent

local cases = {}

-- Every case starts with the menu scene alone.
local function MenuOnly()
    Agent.LoadScene("Menu", 0)
    Test.Step(1)
    assert(engine.GameObject.Find("MenuRoot") ~= nil and engine.GameObject.Find("LevelRoot") == nil)
end

function cases.AnAsynchronousAddedLoad()
    MenuOnly()
    local op = Agent.LoadSceneAsync("Level", 1)
    Check.Equal(op.isDone, false)
    assert(op.progress < 1)
    Check.Equal(engine.GameObject.Find("LevelRoot"), nil)
    Test.Step(2)
    Check.Equal(op.isDone, true)
    Check.Equal(op.progress, 1)
    assert(engine.GameObject.Find("LevelRoot/Board") ~= nil)
    assert(engine.GameObject.Find("MenuRoot") ~= nil, "mode 1 adds the scene")
    Check.Fails("property 'isDone' of engine.AsyncOperation is read-only", function() op.isDone = true end)
end

function cases.ALoadThatReplacesTheScenes()
    MenuOnly()
    local menu = engine.GameObject.Find("MenuRoot")
    assert(menu ~= nil)
    Agent.LoadScene("Level", 0)
    Test.Step(1)
    assert(menu == nil, "mode 0 replaces the loaded scenes")
    assert(engine.GameObject.Find("LevelRoot") ~= nil)
    local agent = Agent.New()
    local op = agent:LoadSceneAsync("Menu", 0)
    Test.Step(2)
    assert(op.isDone and engine.GameObject.Find("MenuRoot") ~= nil and engine.GameObject.Find("LevelRoot") == nil)
end

function cases.UnknownScenesAndModesAreErrors()
    MenuOnly()
    Check.Fails("scene load mode must be 0 (single) or 1 (additive), not 2", Agent.LoadSceneAsync, "Level", 2)
    Check.Fails("Scene 'Nowhere' is not registered", Agent.LoadScene, "Nowhere", 0)
    Check.Fails("Scene 'Nowhere' is not registered", Agent.LoadSceneAsync, "Nowhere", 1)
    Check.Fails("bad argument #2 to 'VAvivozozo.SceneLoadAgent.LoadScene' (number expected, got no value)",
                Agent.LoadScene, "Level")
    Check.Fails("bad argument #3 to 'VAvivozozo.SceneLoadAgent.LoadScene' (number expected, got string)",
                Agent().LoadScene, Agent(), "Level", "additive")
    Test.Step(2)
    assert(engine.GameObject.Find("MenuRoot") ~= nil, "nothing was loaded")
end

return cases
