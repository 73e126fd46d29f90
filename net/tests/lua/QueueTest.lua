-- The login queue as a script follows it: the facade's callbacks get each position and the leave notice as a
-- table of named values, every ping of the full server is answered once, and a cancel ends the episode (the
-- test game server's queue, driven through the Test helpers).
local Check = require("Check")

local Proxy = KVPublic.VL.Queue.QueueProxy

local function allOnes(list, n)
    if #list ~= n then return false end
    for i = 0, n - 1 do
        if list[i] ~= 1 then return false end
    end
    return true
end

local cases = {}

function cases.PositionsPingsAndTheLeaveReachTheScript()
    local heard = {}
    Proxy.Instance:Init()
    Proxy.Instance:SetGetQueueInfoCallback(function(info)
        heard[#heard + 1] = string.format("%d %d %d %s", info.iType, info.iPos, info.iSecond, info.sServerName)
    end)
    Proxy.Instance:SetGS2CLeaveQueueCallback(function(info) heard[#heard + 1] = "left " .. info.iErr end)
    Test.QueueBegin(2, 1)
    Check.Equal(Test.StepUntil(function() return not Test.QueueRunning() and #heard == 3 end, 5), true,
                "the episode ran to its leave notice")
    Check.Equal(table.concat(heard, ", "), "1 2 30 S1, 1 1 15 S1, left 0", "what the callbacks heard")
    Check.Equal(Test.StepUntil(function() return allOnes(Test.QueueReplies(), 2) end, 5), true,
                "each ping answered once")
end

function cases.TheScriptCancelsTheQueue()
    local positions = 0
    Proxy.Instance:SetGetQueueInfoCallback(function() positions = positions + 1 end)
    Test.QueueBegin(100, 0)
    Check.Equal(Test.StepUntil(function() return positions >= 2 end, 5), true, "positions arrive")
    Proxy.Instance:CancelQueue()
    Check.Equal(Test.StepUntil(function() return Test.QueueCancelled() and not Test.QueueRunning() end, 5), true,
                "the cancel ended the episode")
    Check.Equal(positions < 100, true, "the episode stopped early")
end

return cases
