-- The timeline bridge from Lua. The test sets `Hero` (a scene object without an animator) and the bundle
-- "cutscene" holds "cut": 1 s long, a track "Hero" and a script clip from 0.25 s to 0.75 s. The test runs the
-- steps in order, stepping frames of 1/64 s between them.
Heard = {}
local function hear(what, playable, data)
    assert(playable:IsValid(), what .. ": the playable of a running clip")
    if data then
        assert(data.frameId > 0 and data.weight == 1, what .. ": the frame record")
    end
    if Heard[#Heard] ~= what then Heard[#Heard + 1] = what end  -- repeats folded: "prepare" runs per frame
end

local function onStart(p) hear("start", p) end
local failedOnce = false

function Step1_LoadBindAndPlay()
    assert(TimeLineControl.OnStartCallBack == nil)
    TimeLineControl.OnStartCallBack = onStart
    assert(TimeLineControl.OnStartCallBack == onStart, "reading gives back the function")
    TimeLineControl.OnStopCallBack = function(p) hear("stop", p) end
    TimeLineControl.OnBehaviourPlayCallBack = function(p, d) hear("play", p, d) end
    TimeLineControl.OnBehaviourPauseCallBack = function(p, d) hear("pause", p, d) end
    TimeLineControl.OnPrepareFrameCallBack = function(p, d)
        if not failedOnce then
            failedOnce = true
            error("prepare broke")
        end
        assert(d.deltaTime > 0 and p.time >= 0 and p.duration == 0.5)
        hear("prepare", p, d)
    end
    TimeLineControl.InitTimeLine()
    TimeLineControl.ChangeTimelineAsset("cutscene", "cut")
    TimeLineControl.CreateObject("Hero", Hero)
    assert(TimeLineControl.GetObject("Hero") == Hero:GetComponent("engine.Animator"))
    assert(TimeLineControl.GetObject("Nobody") == nil)
    TimeLineControl.OnPlay()
    assert(#Heard == 1 and Heard[1] == "start", table.concat(Heard, " "))
end

function Step2_InsideTheClipPause()
    assert(table.concat(Heard, " ") == "start play prepare", table.concat(Heard, " "))
    TimeLineControl.OnPause()
    assert(Heard[#Heard] == "pause")
end

function Step3_Resume()
    assert(Heard[#Heard] == "pause", "paused: nothing more")
    TimeLineControl.OnPlay()
end

function Step4_Heard()
    local all = table.concat(Heard, " ")
    assert(all == "start play prepare pause play prepare pause stop", all)
    TimeLineControl.OnStartCallBack = nil
    assert(TimeLineControl.OnStartCallBack == nil)
end
