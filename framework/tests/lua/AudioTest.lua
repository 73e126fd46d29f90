-- The audio manager and the positional sound through their Lua faces. Each case starts with a fresh manager:
-- groups "SoundEffect" (2 agents) and "Music" (1 agent). Frames are 1/64 s; "sfx"/"click" and "sfx"/"boom"
-- last 0.25 s (16 frames), "bgm"/"theme" 4 s.
local Check = require("Check")
local AudioMgr = VAvivozozo.AudioMgr

local cases = {}

function cases.PlaySoundHandsOutSerialIds()
    local mgr = AudioMgr.Instance
    assert(mgr ~= nil, "the manager is reached through Instance")
    Check.Equal(mgr:PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false), 1)
    Check.Equal(mgr:PlaySound("sfx", "click", "Nowhere", 1, false, 0, false), -1)
    Check.Equal(Test.Warned("Sound group Nowhere is not exist."), 1)
    Check.Equal(mgr:PlaySound("bgm", "theme", "Music", 0.5, true, 0, false), 3)
    local music = Test.Agent(3)
    Check.Equal(music.name, "Music-SoundAgent")
    Check.Equal(music.fullName, "bgmtheme")
    Check.Equal(music.loop, true)
    Check.Near(music.sourceVolume, 0.5)
    -- Unique: refused while the same sound plays in the group, and nothing is loaded for it.
    Check.Equal(mgr:PlaySoundUnique("sfx", "click", "SoundEffect"), -1)
    Check.Equal(Test.HandOuts(), 2)
    Check.Equal(mgr:PlaySoundUnique("sfx", "boom", "SoundEffect"), 5)
    -- Both agents busy: a new serial that addresses no agent.
    Check.Equal(mgr:PlaySound("sfx", "boom", "SoundEffect", 1, false, 0, false), 6)
    Check.Equal(Test.Warned("Have not sound agent "), 1)
    Check.Equal(Test.Agent(6), nil)
    Check.Equal(Test.HandOuts(), 3)
end

function cases.LeftOutArgumentsCountAsEmptyOrZero()
    local mgr = AudioMgr.Instance
    Check.Equal(mgr:PlaySound("sfx", "click"), -1, "no group named")
    Check.Equal(Test.Warned("Sound group  is not exist."), 1)
    local id = mgr:PlaySound("sfx", "click", "SoundEffect")
    Check.Equal(id, 2)
    local a = Test.Agent(id)
    Check.Equal(a.sourceVolume, 0, "volume left out: 0")
    Check.Equal(a.loop, false)
    Check.Equal(mgr:PlaySound("sfx", "click", "SoundEffect", nil, nil, nil, true), -1, "unique, still playing")
    assert(mgr:StopSound(id), "the fade left out: at once")
    Check.Equal(Test.Agent(id).hasClip, false)
    Check.Equal(mgr:AddSoundGroup(), false)
    Check.Equal(Test.Warned("Sound group name is invalid"), 1)
    Check.Equal(mgr:HasSoundGroup(), false)
    Check.Fails("bad argument #2 to 'VAvivozozo.AudioMgr.PlaySound'", function() mgr:PlaySound({}, "x", "y") end)
end

function cases.StopPauseAndResumeBySerialId()
    local mgr = AudioMgr.Instance
    local music = mgr:PlaySound("bgm", "theme", "Music", 1, false, 0, false)
    local click = mgr:PlaySound("sfx", "click", "SoundEffect", 1, true, 0, false)
    Test.Step(8)
    assert(mgr:PauseSound(music, 0))
    local held = Test.Agent(music).time
    Check.Near(held, 0.125)
    Test.Step(300)
    local paused = Test.Agent(music)
    Check.Equal(paused.paused, true)
    Check.Equal(paused.time, held, "a paused sound holds its place")
    Check.Equal(paused.hasClip, true)
    assert(mgr:ResumeSound(music, 0))
    Test.Step(4)
    Check.Near(Test.Agent(music).time, held + 4 / 64)
    -- A fading stop: silent after a second of frames, reset at the next end of frame.
    assert(mgr:StopSound(music, 1))
    Test.Step(63)
    Check.Equal(Test.Agent(music).sourceVolume, 0)
    Check.Equal(Test.Agent(music).hasClip, true)
    Test.Step(1)
    Check.Equal(Test.Agent(music).hasClip, false)
    Check.Equal(mgr:StopSound(12345, 0), false)
    Check.Equal(mgr:PauseSound(12345, 0), false)
    Check.Equal(mgr:ResumeSound(12345, 0), false)
    mgr:StopSoundGroup("Nowhere", 0)
    Check.Equal(Test.Agent(click).playing, true)
    mgr:StopSoundGroup("SoundEffect", 0)
    Check.Equal(Test.Agent(click).playing, false)
    Check.Equal(Test.HandOuts(), 0, "every clip went back")
end

function cases.FadesInOverTheFrames()
    local mgr = AudioMgr.Instance
    local id = mgr:PlaySound("bgm", "theme", "Music", 0.8, true, 2, false)
    Check.Near(Test.Agent(id).sourceVolume, 0.8 / 128)
    Test.Step(63)
    Check.Near(Test.Agent(id).sourceVolume, 0.4)
    Test.Step(64)
    Check.Near(Test.Agent(id).sourceVolume, 0.8)
    mgr:StopAllSound(0.5)
    Test.Step(33)
    Check.Equal(Test.Agent(id).hasClip, false)
end

function cases.GroupsAndAgentsFromScripts()
    local mgr = AudioMgr.Instance
    Check.Equal(mgr:AddSoundGroup("UI", 2, true, 0.5), true)
    Check.Equal(mgr:AddSoundGroup("UI", 5, false, 1), false, "the name exists")
    Check.Equal(Test.AgentCount("UI"), 2)
    Check.Equal(mgr:HasSoundGroup("UI"), true)
    Check.Equal(mgr:AddSoundGroup("Silent", -3, false, 1), true)
    Check.Equal(Test.AgentCount("Silent"), 0)
    Check.Equal(mgr:PlaySound("sfx", "click", "Silent", 1, false, 0, false), -1)
    Check.Equal(Test.Warned("Sound group Silent is have no sound agent."), 1)
    local id = mgr:PlaySound("sfx", "click", "UI", 1, false, 0, false)
    Check.Equal(Test.Agent(id).mute, true, "the group's mute")
    Check.Near(Test.Agent(id).sourceVolume, 0.5, "the group's volume times the sound's")

    local agent = Test.NewAgent("Extra")
    Check.Equal(tostring(agent), "Extra (VAvivozozo.SoundAgent)")
    Check.Equal(mgr:AddSoundAgent("Silent", agent), true)
    Check.Equal(Test.AgentCount("Silent"), 1)
    Check.Equal(mgr:AddSoundAgent("Silent", agent), true, "listed once")
    Check.Equal(Test.AgentCount("Silent"), 1)
    Check.Equal(mgr:AddSoundAgent("Nowhere", agent), false)
    Check.Equal(mgr:RemoveSoundAgent("Nowhere", agent), false)
    Check.Equal(mgr:RemoveSoundAgent("Silent", agent), true)
    Check.Equal(Test.AgentCount("Silent"), 0)
    Check.Fails("bad argument #3 to 'VAvivozozo.AudioMgr.AddSoundAgent'", function() mgr:AddSoundAgent("Silent", nil) end)
    Test.DestroyNow(agent)
    assert(agent == nil, "a destroyed agent compares equal to nil")
    Check.Fails("bad argument #3 to 'VAvivozozo.AudioMgr.RemoveSoundAgent'", function()
        mgr:RemoveSoundAgent("Silent", agent)
    end)
end

function cases.VolumeMuteAndTheKeys()
    local mgr = AudioMgr.Instance
    local id = mgr:PlaySound("sfx", "click", "SoundEffect", 0.5, true, 0, false)
    mgr:ChangeVolume("SoundEffect", 0.6)
    Check.Near(Test.Agent(id).sourceVolume, 0.6, "the group volume replaces the sound's factor")
    Check.Near(Test.GroupVolume("Music"), 1)
    mgr:ChangeVolumeAll(0.3)
    Check.Near(Test.GroupVolume("Music"), 0.3)
    Check.Near(Test.Agent(id).volume, 0.3)
    mgr:Mute("Music", true)
    Check.Equal(Test.GroupMuted("Music"), true)
    Check.Equal(Test.GroupMuted("SoundEffect"), false)
    mgr:MuteAll(false)
    Check.Equal(Test.GroupMuted("Music"), false)
    Test.PressKey("P")
    Test.Step()
    Check.Equal(Test.GroupMuted("SoundEffect"), true)
    Check.Equal(Test.GroupMuted("Music"), true)
    Check.Equal(Test.Agent(id).mute, true)
    Test.ReleaseKey("P")
    Test.PressKey("O")
    Test.Step()
    Check.Equal(Test.GroupMuted("SoundEffect"), false)
    Check.Equal(Test.Agent(id).mute, false)
    mgr:MuteAll(true)
    Check.Equal(Test.GroupMuted("Music"), true)
end

function cases.SoundAgentRatesInTheNamedGroupOrAny()
    local mgr = AudioMgr.Instance
    local id = mgr:PlaySound("bgm", "theme", "Music", 0.8, true, 0, false)
    mgr:SetSoundAgentRate(id, 0.5)
    Check.Near(Test.Agent(id).sourceVolume, 0.4, "no group named: every group is asked")
    mgr:SetSoundAgentRate(id, 0, "SoundEffect")
    Check.Near(Test.Agent(id).rate, 0.5, "not in that group")
    mgr:SetSoundAgentRate(id, 2, "Music")
    Check.Equal(Test.Agent(id).rate, 1, "clamped")
end

function cases.ADestroyedManagerComparesEqualToNil()
    local mgr = AudioMgr.Instance
    assert(mgr ~= nil and not mgr:IsNull())
    Test.DestroyNow(mgr)
    assert(mgr == nil)
    assert(AudioMgr.Instance == nil)
    Check.Fails("has been destroyed", function() mgr:PlaySound("sfx", "click", "SoundEffect", 1, false, 0, false) end)
end

function cases.PositionalSoundsFollowTheScreen()
    Check.Equal(GameObject3DSound.SoundGroup, "SoundEffect")
    Test.MakeCamera()
    local s = Test.Make3DSound(0, 2.5, 10)  -- straight above the centre, a quarter of the screen height up
    s.path = "bgm"
    s.soundName = "theme"
    Check.Equal(s.path .. "/" .. s.soundName, "bgm/theme")
    Check.Equal(s.curve.length, 0)
    s.curve = engine.FloatCurve.Linear(0, 1, 1, 0)
    local copy = s.curve
    copy:AddKey(0.5, 0)
    Check.Equal(s.curve.length, 2, "the curve read is a copy")
    Test.Step()
    local id = Test.AudioIdOf(s)
    Check.Equal(id, 1)
    Check.Equal(Test.Agent(id).rate, 0, "starts silent")
    Check.Equal(Test.Agent(id).loop, true)
    Test.Step()
    Check.Near(Test.Agent(id).rate, 0.5)
    -- A curve that is nil has no keys and gives 0.
    s.curve = nil
    Test.Step()
    Check.Equal(Test.Agent(id).rate, 0)
    Check.Fails("bad argument", function() s.curve = 5 end)
    s:Stop()
    Check.Equal(Test.AudioIdOf(s), 0)
    Check.Equal(Test.Agent(id).playing, false)
    s:Play()
    Check.Equal(Test.AudioIdOf(s), 2)
    s:Stop(0.25)
    Test.Step(17)
    Check.Equal(Test.HandOuts(), 0)
    Test.DestroyNow(s)
    assert(s == nil, "a destroyed positional sound compares equal to nil")
end

return cases
