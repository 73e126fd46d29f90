-- The animation-event bridges seen from Lua, on the test controllers of AnimationBridgesTest.cpp ("panel",
-- "loading", "role", "spell"). Frames are 1/64 s, so a 0.5 s clip started between frames reports its start
-- on the next frame and its end 31 frames later.
local Check = require "Check"

local Helper = "VAvivozozo.LuaUIAnimationHelper"
local Loading = "LoadingAniController"
local Role = "VAvivozozo.LuaRoleAnimationEvent"
local Object = engine.Object

local cases = {}

-- A UI element on "panel" with a helper; `lazy` is set before the helper's creation step, as a template
-- sets it.
local function widget(name, lazy)
    local go = Test.Animated(name, "panel", false)
    local h = go:AddComponent(Helper)
    if lazy ~= nil then h.lazy = lazy end
    go:SetActive(true)
    return go, h
end

-- Records the callback's calls as "clip/kind"; `also(clip, kind)` runs after each record.
local function listen(h, also)
    local calls = {}
    h.onEventNotify = function(clip, kind)
        calls[#calls + 1] = clip .. "/" .. kind
        if also then also(clip, kind) end
    end
    return calls
end

local function joined(t) return table.concat(t, " ") end

local function count(t)
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    return n
end

local function collect()
    collectgarbage("collect")
    collectgarbage("collect")
end

-- ---------------------------------------------------------------- LuaUIAnimationHelper

cases["helper: a clip reports its start when it starts and its end at its last frame"] = function()
    local go, h = widget("Panel")
    local calls = listen(h)
    h:Play("show")
    Test.Step(1)
    Check.Equal(joined(calls), "show/start", "first frame")
    Check.Equal(Test.StateName(go), "show")
    Test.Step(30)
    Check.Equal(joined(calls), "show/start", "before the last frame")
    Test.Step(1)
    Check.Equal(joined(calls), "show/start show/end", "at 0.5 s")
    Test.Step(64)
    Check.Equal(joined(calls), "show/start show/end", "a clip that does not loop ends once")
    Check.Equal(Test.AnimatorEnabled(go), true, "not lazy: the animator stays on")
end

cases["helper: events go on clones of the clips; animators sharing a controller hear their own"] = function()
    local a, ha = widget("A")
    local b, hb = widget("B")
    Check.Equal(joined(Test.ClipEvents(a, "show"):ToTable()),
                "EventNotify(show@start)@0 EventNotify(show@end)@0.5")
    Check.Equal(joined(Test.ClipEvents(a, "flash"):ToTable()),
                "EventNotify(flash@start)@0 EventNotify(flash@end)@0")
    Check.Equal(#Test.BaseClipEvents("panel", "show"), 0, "the shared controller's clip is untouched")
    Check.Equal(Test.SharesClip(a, "panel", "show"), false)
    local ca, cb = listen(ha), listen(hb)
    ha:Play("show")
    hb:Play("show")
    Test.Step(32)
    Check.Equal(joined(ca), "show/start show/end")
    Check.Equal(joined(cb), "show/start show/end")
end

cases["helper: lazy keeps the animator off except from Play to the end of a clip"] = function()
    local go, h = widget("Lazy", true)
    Check.Equal(Test.AnimatorEnabled(go), false, "off after creation")
    local calls = listen(h)
    h:Play("show")
    Check.Equal(Test.AnimatorEnabled(go), true, "on from Play")
    Test.Step(31)
    Check.Equal(Test.AnimatorEnabled(go), true)
    Test.Step(1)
    Check.Equal(joined(calls), "show/start show/end")
    Check.Equal(Test.AnimatorEnabled(go), false, "off at the end")
    Test.Step(10)
    h:Play("hide")
    Test.Step(16)
    Check.Equal(joined(calls), "show/start show/end hide/start hide/end")
    Check.Equal(Test.AnimatorEnabled(go), false)
end

cases["helper: lazy with a looping clip disables the animator at the first end"] = function()
    local go, h = widget("Pulse", true)
    local calls = listen(h)
    h:Play("pulse")
    Test.Step(16)
    Check.Equal(joined(calls), "pulse/start pulse/end")
    Check.Equal(Test.AnimatorEnabled(go), false)
    Test.Step(64)
    Check.Equal(joined(calls), "pulse/start pulse/end")
end

cases["helper: a looping clip that is not lazy reports every pass"] = function()
    local go, h = widget("Pulse")
    local calls = listen(h)
    h:Play("pulse")
    Test.Step(32)
    Check.Equal(joined(calls), "pulse/start pulse/end pulse/start pulse/end pulse/start")
end

cases["helper: lazy without a callback never switches the animator off again"] = function()
    local go, h = widget("Silent", true)
    h:Play("show")
    Test.Step(64)
    Check.Equal(Test.AnimatorEnabled(go), true, "an end without a callback does nothing at all")
    h.onEventNotify = function() end
    h:RePlay("show")
    Test.Step(32)
    Check.Equal(Test.AnimatorEnabled(go), false, "with a callback it does")
end

cases["helper: lazy set in a template"] = function()
    local go = Test.Template([[{"name": "TplPanel", "components": [
        {"type": "engine.Animator", "fields": {"controller": {"asset": "panel"}}},
        {"type": "VAvivozozo.LuaUIAnimationHelper", "fields": {"lazy": true}}]}]])
    local h = go:GetComponent(Helper)
    Check.Equal(h.lazy, true)
    Check.Equal(Test.AnimatorEnabled(go), false)
    local calls = listen(h)
    h:Play("flash")
    Test.Step(1)
    Check.Equal(joined(calls), "flash/start flash/end", "a clip of length 0 reports both in one frame")
    Check.Equal(Test.AnimatorEnabled(go), false)
end

cases["helper: Play leaves a playing state where it is, RePlay starts it over"] = function()
    local go, h = widget("Replay")
    local calls = listen(h)
    h:Play("show")
    Test.Step(16)
    h:Play("show")
    Test.Step(16)
    Check.Equal(joined(calls), "show/start show/end", "Play of the playing state goes on")
    h:Play("show")
    Test.Step(4)
    Check.Equal(joined(calls), "show/start show/end", "Play of an ended state keeps it ended")
    h:RePlay("show")
    Test.Step(1)
    Check.Equal(joined(calls), "show/start show/end show/start")
    Check.Near(Test.NormalizedTime(go), 1 / 32, "from the beginning")
    Test.Step(15)
    h:RePlay("show")
    Test.Step(1)
    Check.Equal(joined(calls), "show/start show/end show/start show/start", "also while it plays")
    Test.Step(31)
    Check.Equal(joined(calls), "show/start show/end show/start show/start show/end")
    h:Play("hide")
    Test.Step(16)
    Check.Equal(Test.StateName(go), "hide")
    Check.Equal(joined(calls), "show/start show/end show/start show/start show/end hide/start hide/end")
end

cases["helper: events authored past the clip's end arrive at its end, before the added end"] = function()
    local go, h = widget("Slide")
    local calls = listen(h)
    h:Play("slide")
    Test.Step(31)
    Check.Equal(joined(calls), "slide/start")
    Test.Step(1)
    Check.Equal(joined(calls), "slide/start slide/late slide/end")
end

cases["helper: event texts without \"@\" or with several"] = function()
    local go, h = widget("Texts", true)
    local calls = listen(h)
    h:EventNotify("plain")
    h:EventNotify("a@b@c")
    h:EventNotify("@end")
    h:EventNotify("x@ends")
    Check.Equal(joined(calls), "plain/ a/b /end x/ends")
    -- Only "@end" was exactly the kind "end"; the animator was off since creation anyway: switch it on.
    h:Play("tab@home")
    Test.Step(16)
    Check.Equal(joined(calls), "plain/ a/b /end x/ends tab/home tab/home", "a clip name with \"@\"")
    Check.Equal(Test.AnimatorEnabled(go), true, "its end reads as the kind \"home\": nothing is disabled")
    h:EventNotify("x@end@more")
    Check.Equal(Test.AnimatorEnabled(go), false, "the kind is cut at the next \"@\"")
end

cases["helper: SetAnimationEvent again reports every start and end twice"] = function()
    local go, h = widget("Twice")
    h:SetAnimationEvent()
    local calls = listen(h)
    h:Play("show")
    Test.Step(32)
    Check.Equal(joined(calls), "show/start show/start show/end show/end")
end

cases["helper: OverrideAnimation again keeps the clips with their events"] = function()
    local go, h = widget("Again")
    h:OverrideAnimation()
    Check.Equal(#Test.ClipEvents(go, "show"), 2)
    Check.Equal(#Test.BaseClipEvents("panel", "show"), 0)
    local calls = listen(h)
    h:Play("show")
    Test.Step(32)
    Check.Equal(joined(calls), "show/start show/end")
end

cases["helper: onEventNotify and lazy read back what was set"] = function()
    local go, h = widget("Fields")
    Check.Equal(h.onEventNotify, nil, "none at first")
    Check.Equal(h.lazy, false, "false at first")
    local f = function() end
    h.onEventNotify = f
    Check.Equal(rawequal(h.onEventNotify, f), true, "the same Lua function")
    h.onEventNotify = nil
    Check.Equal(h.onEventNotify, nil)
    h.lazy = true
    Check.Equal(h.lazy, true)
    Check.Fails("function expected", function() h.onEventNotify = 5 end)
end

cases["helper: a Lua error in the callback is logged and the animation goes on"] = function()
    local go, h = widget("Faulty", true)
    local calls = listen(h, function(clip, kind) error("callback failed at " .. kind) end)
    h:Play("show")
    Test.Step(32)
    Check.Equal(joined(calls), "show/start show/end")
    Check.Equal(Test.Logged("Error", "callback failed at start"), 1)
    Check.Equal(Test.Logged("Error", "callback failed at end"), 1)
    Check.Equal(Test.AnimatorEnabled(go), false, "the end still disables the lazy animator")
end

cases["helper: a state the animator does not know is a warning and nothing plays"] = function()
    local go, h = widget("Unknown", true)
    local calls = listen(h)
    h:Play("missing")
    Test.Step(8)
    Check.Equal(Test.Logged("Warning", "state 'missing' could not be found"), 1)
    Check.Equal(joined(calls), "")
    Check.Equal(Test.StateName(go), "rest")
end

cases["helper: without an animator it warns once and the members do nothing"] = function()
    local go = engine.GameObject.Create("Bare")
    local h = go:AddComponent(Helper)
    Check.Equal(Test.Logged("Warning", "LuaUIAnimationHelper on 'Bare' has no animator"), 1)
    h.lazy = true
    local calls = listen(h)
    h:OverrideAnimation()
    h:SetAnimationEvent()
    h:Play("show")
    h:RePlay("show")
    h:EventNotify("show@end")
    Test.Step(2)
    Check.Equal(joined(calls), "show/end")
end

cases["helper: a callback that destroys its element ends that event"] = function()
    local go, h = widget("Doomed", true)
    local calls = listen(h, function(clip, kind)
        if kind == "end" then Object.DestroyImmediate(go) end
    end)
    h:Play("pulse")
    Test.Step(16)
    Check.Equal(joined(calls), "pulse/start pulse/end")
    Check.Equal(go == nil, true)
    Check.Equal(h == nil, true)
    Test.Step(16)
    Check.Equal(joined(calls), "pulse/start pulse/end")

    -- Destroyed by the start of a clip of length 0: its end, due in the same frame, never arrives.
    local go2, h2 = widget("Flash")
    local calls2 = listen(h2, function() Object.DestroyImmediate(go2) end)
    h2:Play("flash")
    Test.Step(1)
    Check.Equal(joined(calls2), "flash/start")
    Check.Equal(Test.Logged("", "no receiver"), 0)
    Check.Equal(Test.Logged("Exception", ""), 0)
end

cases["helper: a destroy at the end of the frame lets that frame's events arrive, then none"] = function()
    local go, h = widget("Deferred")
    local calls = listen(h, function(clip, kind)
        if kind == "start" then Object.Destroy(go) end
    end)
    h:Play("flash")
    Test.Step(1)
    Check.Equal(joined(calls), "flash/start flash/end")
    Check.Equal(go == nil, true)

    local go2, h2 = widget("Gone")
    local calls2 = listen(h2)
    h2:Play("show")
    Test.Step(10)
    Object.Destroy(go2)
    Test.Step(40)
    Check.Equal(joined(calls2), "show/start", "an element destroyed before its end hears nothing more")
    Check.Equal(Test.Logged("Exception", ""), 0)
end

cases["helper, controller, role: equality is identity and a destroyed one equals nil"] = function()
    local a, ha = widget("A")
    local b, hb = widget("B")
    Check.Equal(ha == a:GetComponent(Helper), true)
    Check.Equal(ha == hb, false)
    local l = Test.Animated("L", "loading")
    local c = l:AddComponent(Loading)
    Check.Equal(c == l:GetComponent(Loading), true)
    Check.Equal(c == Test.Animated("L2", "loading"):AddComponent(Loading), false)
    local r = Test.Animated("R", "role")
    local e = r:AddComponent(Role)
    Check.Equal(e == r:GetComponent(Role), true)
    Check.Equal(e == nil, false)
    Object.DestroyImmediate(a)
    Object.DestroyImmediate(l)
    Object.DestroyImmediate(r)
    Check.Equal(ha == nil, true)
    Check.Equal(c == nil, true)
    Check.Equal(e == nil, true)
    Check.Fails("has been destroyed", function() ha:Play("show") end)
    Check.Fails("has been destroyed", function() c:Run(1) end)
    Check.Fails("has been destroyed", function() e:PlaySound("x") end)
end

-- ---------------------------------------------------------------- LoadingAniController

-- A loading animation whose four events append their names to `heard`.
local function loading(name)
    local go = Test.Animated(name, "loading")
    local c = go:AddComponent(Loading)
    local heard = {}
    local function hear(what) return function() heard[#heard + 1] = what end end
    c:AddListener(hear("tip"), hear("boom"), hear("stop"), hear("finish"))
    return go, c, heard
end

cases["loading: the four events reach the four functions; the stop holds the animation"] = function()
    local go, c, heard = loading("Loading")
    Test.Step(15)
    Check.Equal(joined(heard), "")
    Test.Step(1)
    Check.Equal(joined(heard), "tip", "at 0.25 s")
    Test.Step(16)
    Check.Equal(joined(heard), "tip boom", "at 0.5 s")
    Test.Step(32)
    Check.Equal(joined(heard), "tip boom stop", "at 1 s")
    Check.Equal(Test.AnimatorSpeed(go), 0)
    Test.Step(100)
    Check.Equal(joined(heard), "tip boom stop", "held")
    c:Run(1)
    Test.Step(63)
    Check.Equal(joined(heard), "tip boom stop")
    Test.Step(1)
    Check.Equal(joined(heard), "tip boom stop finish", "authored past the end: at the clip's end")
end

cases["loading: OnAnimStop without a function still stops the animation"] = function()
    local go = Test.Animated("Loading", "loading")
    local c = go:AddComponent(Loading)
    Test.Step(64)
    Check.Equal(Test.AnimatorSpeed(go), 0)
    c:Run(2)
    c:OnTipShow()
    c:OnStartBoomStar()
    c:OnFinish()
    c:OnAnimStop()
    Check.Equal(Test.AnimatorSpeed(go), 0)
    Check.Equal(Test.LogCount(), 0, "no function: nothing is called and nothing logged")
end

cases["loading: Run and Stop before the first frame do nothing, afterwards they set the speed"] = function()
    local go = Test.Animated("Loading", "loading")
    local c = go:AddComponent(Loading)
    c:Run(3)
    Check.Equal(Test.AnimatorSpeed(go), 1)
    c:Stop()
    Check.Equal(Test.AnimatorSpeed(go), 1)
    Test.Step(1)
    c:Run(2)
    Check.Equal(Test.AnimatorSpeed(go), 2)
    c:Run(-1)
    Check.Equal(Test.AnimatorSpeed(go), -1, "a negative speed as given")
    c:Stop()
    Check.Equal(Test.AnimatorSpeed(go), 0)

    local bare = engine.GameObject.Create("NoAnimator"):AddComponent(Loading)
    Test.Step(1)
    bare:Run(1)
    bare:Stop()
    bare:OnAnimStop()
end

cases["loading: AddListener replaces all four; nil or missing ones stay silent"] = function()
    local go, c, heard = loading("Loading")
    c:AddListener(nil, function() heard[#heard + 1] = "new boom" end)
    Test.Step(64)
    Check.Equal(joined(heard), "new boom")
    Check.Equal(Test.AnimatorSpeed(go), 0, "the stop without a function")
    c:AddListener(function() heard[#heard + 1] = "direct tip" end)
    c:OnTipShow()
    c:OnStartBoomStar()
    Check.Equal(joined(heard), "new boom direct tip")
end

cases["loading: replaced and destroyed listeners are let go; a shared one stays with its other"] = function()
    local weak = setmetatable({}, {__mode = "k"})
    local go, c = loading("Loading")
    do
        local a, b = function() end, function() end
        weak[a], weak[b] = true, true
        c:AddListener(a, b, a, b)
    end
    collect()
    Check.Equal(count(weak), 2, "held while listening")
    c:AddListener()
    collect()
    Check.Equal(count(weak), 0, "let go when replaced")

    local heard = {}
    local one, c1 = loading("One")
    local two, c2 = loading("Two")
    do
        local shared = function() heard[#heard + 1] = "tip" end
        weak[shared] = true
        c1:AddListener(shared, shared)
        c2:AddListener(shared, shared)
    end
    Object.DestroyImmediate(one)
    collect()
    Check.Equal(count(weak), 1, "the other controller still holds it")
    Test.Step(32)
    Check.Equal(joined(heard), "tip tip", "the other controller still calls it, for both its events")
    Object.DestroyImmediate(two)
    collect()
    Check.Equal(count(weak), 0, "let go with the last holder")
end

cases["loading: a Lua error in a function is logged and the controller goes on"] = function()
    local go = Test.Animated("Loading", "loading")
    local c = go:AddComponent(Loading)
    local finished = false
    c:AddListener(nil, nil, function() error("stop failed") end, function() finished = true end)
    Test.Step(64)
    Check.Equal(Test.Logged("Error", "stop failed"), 1)
    Check.Equal(Test.AnimatorSpeed(go), 0)
    c:Run(1)
    Test.Step(64)
    Check.Equal(finished, true)
end

cases["loading: a function that destroys the controller ends the event"] = function()
    local go = Test.Animated("Loading", "loading")
    local c = go:AddComponent(Loading)
    c:AddListener(function() Object.DestroyImmediate(go) end)
    Test.Step(16)
    Check.Equal(c == nil, true)
    Test.Step(64)
    Check.Equal(Test.Logged("Exception", ""), 0)
end

-- ---------------------------------------------------------------- LuaRoleAnimationEvent

-- A character table of the usual class shape: the method comes from the metatable.
local Hero = {}
Hero.__index = Hero
function Hero.New(name) return setmetatable({name = name, heard = {}}, Hero) end
function Hero:PlayAnimationSound(param) self.heard[#self.heard + 1] = self.name .. ":" .. param end

cases["role: the sound events call PlayAnimationSound on the table with the event's text"] = function()
    local go = Test.Animated("Hero", "role")
    local e = go:AddComponent(Role)
    local hero = Hero.New("hero")
    e:SetLuaTable(hero)
    Test.Step(16)
    Check.Equal(joined(hero.heard), "hero:sfx_swing")
    Test.Step(48)
    Check.Equal(joined(hero.heard), "hero:sfx_swing hero:sfx_land",
                "authored past the end: at the clip's end")
    e:PlaySound("direct")
    Check.Equal(joined(hero.heard), "hero:sfx_swing hero:sfx_land hero:direct")
    local other = Hero.New("other")
    e:SetLuaTable(other)
    e:PlaySound("x")
    Check.Equal(joined(other.heard), "other:x", "the last table set")
end

cases["role: no table does nothing; a table without PlayAnimationSound is an error line"] = function()
    local go = Test.Animated("Hero", "role")
    local e = go:AddComponent(Role)
    Test.Step(64)
    Check.Equal(Test.LogCount(), 0)
    e:SetLuaTable({})
    e:PlaySound("x")
    Check.Equal(Test.Logged("Error",
        "LuaRoleAnimationEvent on 'Hero': the Lua table has no function 'PlayAnimationSound'"), 1)
    e:SetLuaTable({PlayAnimationSound = 5})
    e:PlaySound("x")
    Check.Equal(Test.Logged("Error", "has no function 'PlayAnimationSound'"), 2)
    local failing = {PlayAnimationSound = function() error("sound failed") end}
    e:SetLuaTable(failing)
    e:PlaySound("x")
    Check.Equal(Test.Logged("Error", "sound failed"), 1)
end

cases["role: the table is let go when the component is destroyed"] = function()
    local weak = setmetatable({}, {__mode = "k"})
    local go = Test.Animated("Hero", "role")
    local e = go:AddComponent(Role)
    do
        local hero = Hero.New("hero")
        weak[hero] = true
        e:SetLuaTable(hero)
    end
    collect()
    Check.Equal(count(weak), 1)
    Object.DestroyImmediate(go)
    collect()
    Check.Equal(count(weak), 0)
end

cases["role: a sound that destroys the character drops the sound due in the same frame"] = function()
    local go = Test.Animated("Mage", "spell")
    local e = go:AddComponent(Role)
    local heard = {}
    e:SetLuaTable({PlayAnimationSound = function(self, p)
        heard[#heard + 1] = p
        Object.DestroyImmediate(go)
    end})
    Test.Step(1)
    Check.Equal(joined(heard), "a")
    Check.Equal(e == nil, true)
    Test.Step(4)
    Check.Equal(Test.Logged("Exception", ""), 0)
end

return cases
