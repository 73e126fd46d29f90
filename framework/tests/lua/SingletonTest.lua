-- The two singleton families through their Lua helpers: a counting plain singleton, the resource manager, an
-- SDK singleton and a component singleton.
local Check = require("Check")
local Counting = Test.CountingManager

local cases = {}

function cases.InstanceIsMadeOnceAndInitialised()
    Check.Equal(Counting.made, 0)
    local a = Counting.Instance
    local b = Counting.Instance
    assert(rawequal(a, b), "two reads give the same object")
    Check.Equal(Counting.made, 1)
    Check.Equal(Counting.inits, 1)
    Check.Equal(a.serial, 1)
    -- The base's members are the class's too.
    assert(rawequal(VAvivozozo["Singleton<Test.CountingManager>"].Instance, a))
    Check.Fails("property 'Instance' of Test.CountingManager is read-only", function() Counting.Instance = nil end)
end

function cases.DestroyInstanceCallsDestroyAndTheNextReadMakesANewOne()
    Counting.DestroyInstance()
    Check.Equal(Counting.destroys, 0, "nothing to destroy")
    local first = Counting.Instance
    Counting.DestroyInstance()
    Check.Equal(Counting.destroys, 1)
    Check.Equal(first.serial, 1, "an instance handed out stays usable")
    local second = Counting.Instance
    assert(second ~= first)
    Check.Equal(second.serial, 2)
    Check.Equal(Counting.inits, 2)
end

function cases.InitAndDestroyAreInstanceFunctions()
    local m = Counting.Instance
    m:Init()
    Check.Equal(Counting.inits, 2)
    m:Destroy()
    Check.Equal(Counting.destroys, 1)
    assert(rawequal(Counting.Instance, m), "Destroy alone does not forget the instance")
    Counting.Init(m)
    Check.Equal(Counting.inits, 3)
    Check.Fails("bad argument #1 to 'VAvivozozo.Singleton<Test.CountingManager>.Init'", Counting.Init)
end

function cases.TheConstructorMakesAManagerBesideTheSingleton()
    local single = Counting.Instance
    local base = VAvivozozo["Singleton<Test.CountingManager>"]
    local extra = base.New()
    local other = base()
    assert(extra ~= single and other ~= extra)
    Check.Equal(tostring(Test.CountingManager), "Test.CountingManager")
    Check.Equal(extra.serial, 2)
    Check.Equal(Counting.inits, 1, "the constructor runs no Init")
    assert(rawequal(Counting.Instance, single))
end

function cases.AFailedInitReachesTheReaderAndIsNotRunAgain()
    Counting.failInit = true
    Check.Fails("CountingManager could not start", function() return Counting.Instance end)
    Counting.failInit = false
    local m = Counting.Instance
    Check.Equal(m.serial, 1, "the stored instance stays")
    Check.Equal(Counting.inits, 1)
end

function cases.TheResourceManagerIsASingleton()
    local mgr = VAvivozozo.ResourceMgr.Instance
    assert(mgr ~= nil)
    assert(rawequal(VAvivozozo.ResourceMgr.Instance, mgr))
    mgr:Init()
    VAvivozozo.ResourceMgr.DestroyInstance()
    local again = VAvivozozo.ResourceMgr.Instance
    assert(again ~= mgr)
    local beside = VAvivozozo["Singleton<VAvivozozo.ResourceMgr>"].New()
    assert(beside ~= again)
    beside:Destroy()
end

function cases.SdkSingletons()
    local S = Test.SdkCounter
    Check.Equal(S.HasInstance(), false)
    local a = S.GetInstance()
    Check.Equal(S.inits, 1)
    Check.Equal(S.HasInstance(), true)
    assert(rawequal(S.Instance, a) and rawequal(S.CreateInstance(), a))
    Check.Equal(S.made, 1)
    Check.Equal(S.inits, 1, "CreateInstance makes nothing when one exists")
    S.DestroyInstance()
    Check.Equal(S.uninits, 1)
    Check.Equal(S.HasInstance(), false)
    S.DestroyInstance()
    Check.Equal(S.uninits, 1, "nothing to destroy")
    local b = KVPublic["Singleton<Test.SdkCounter>"].Instance
    Check.Equal(b.serial, 2)
    Check.Equal(S.inits, 2)
    b:Init()
    b:UnInit()
    Check.Equal(S.inits, 3)
    Check.Equal(S.uninits, 2)
    assert(S.HasInstance(), "UnInit alone does not forget the instance")
end

function cases.ComponentSingletons()
    local Board = fwluatest.SoundBoard
    Check.Equal(Board.Instance, nil)
    Check.Equal(Test.LogCount(), 0, "a missing component is reported nowhere")
    local go = engine.GameObject.Create("Board")
    local board = go:AddComponent("fwluatest.SoundBoard")
    Check.Equal(Board.Instance, board)
    assert(rawequal(VAvivozozo["MonoSingleton<fwluatest.SoundBoard>"].Instance, board))
    board.plays = 3
    Check.Equal(Board.Instance.plays, 3)
    -- A second one destroys its own object at the end of the frame.
    local dup = engine.GameObject.Create("Duplicate")
    local second = dup:AddComponent("fwluatest.SoundBoard")
    Test.Step(1)
    assert(dup == nil and second == nil)
    Check.Equal(Board.Instance, board)
    -- The recorded one destroyed: the instance compares equal to nil, and a search finds none.
    engine.Object.Destroy(go)
    Test.Step(1)
    assert(board == nil)
    Check.Equal(Board.Instance, nil)
    -- An inactive component is not found; an active one is.
    local hidden = engine.GameObject.Create("Hidden")
    local found = hidden:AddComponent("fwluatest.SoundBoard")
    hidden:SetActive(false)
    Check.Equal(Board.Instance, found, "recorded at creation")
    engine.Object.DestroyImmediate(hidden)
    Check.Equal(Board.Instance, nil)
end

return cases
