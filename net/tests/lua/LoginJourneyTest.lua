-- The whole login journey as the game's scripts drive it, through the access gateway the host test set up
-- in the global LoginRoad: the token and its server list from the token service, the speed test through the
-- echo point, the access point, the hop with the goal's preamble, the hello answered with the token, the
-- account, the role list and its summaries, a role login; then a dropped connection and a quick reconnect
-- through the gateway again; then the game server is full: its queue positions, a ping answered and the
-- leave notice; at last the connect report and the end of the game.
local Check = require("Check")
local Steps = require("LoginSteps")

local cases = {}

local NetLogin = KVPublic.VL.Login.NetLogin
local Queue = KVPublic.VL.Queue.QueueProxy

function cases.LogInThroughTheGatewayReconnectAndQueue()
    local road = LoginRoad
    local heard = {}
    KVPublic.KGW.KGWProxy.Instance:SetLogPath(road.kgwLog, 2)
    KGWController.CopyKGW()

    -- The token and the server list.
    KGWController.OnToKenSucceedCallback = function() heard[#heard + 1] = "token" end
    KGWController.OnToKenFailedCallback = function() heard[#heard + 1] = "no token" end
    KGWController.GetToken(road.kgw.proid, road.kgw.bsid, road.kgw.port, road.kgw.cid)
    Check.Equal(Test.StepUntil(function() return #heard > 0 end, 5), true, "the token service answers")
    Check.Equal(heard[1], "token", "a token")
    Check.Equal(#KGWController.GetToken(), 32, "the token held for the hello answer")
    local entry = KGWController.oKgwInfo.ServerInfo[0]

    -- The speed test through the echo point names the fastest access point.
    KGWController.AccessDelay()
    local fastest = "K27：测速最快业务服结果：" .. entry.Ip .. " " .. entry.Port
    Check.Equal(Test.StepUntil(function() return Test.Logged(fastest) end, 10), true, "the speed test's result")

    -- The access point; a relay (real flag 0) is reached with the game server as its goal.
    local ip, port = KGWController.GetIpAndPort()
    Check.Equal(ip .. ":" .. port, entry.Ip .. ":" .. entry.Port, "the first access point")
    local goalIp, goalPort = "", 0
    if entry.IsReal == 0 then goalIp, goalPort = road.goalIp, road.goalPort end
    Check.Equal(goalPort, road.goalPort, "the entry is the gateway's relay")

    -- The login.
    Steps.Clear(heard)
    local Roles = Steps.LogInOnConnect(heard, road.account, road.password)
    Steps.Connect(heard, ip, port, goalIp, goalPort)
    Check.Equal(Steps.Heard(heard, "in 101"), true, "logged in through the gateway")
    Check.Equal(table.concat(heard, "|"), "connected|roles 2|summary 101 {\"lv\":7}|summary 102 {\"lv\":3}|in 101",
        "the login's road")
    Check.Equal(Test.StepUntil(function() return NetLogin.QuickKey ~= 0 end, 5), true, "a quick key")

    -- A dropped connection, and the quick reconnect through the same access point.
    Steps.Clear(heard)
    Test.ServerClose()
    Check.Equal(Steps.Heard(heard, "dropped"), true, "the drop reaches the client through the relay")
    Steps.QuickLogInOnConnect(heard, Roles()[1])
    Steps.Connect(heard, ip, port, goalIp, goalPort)
    Check.Equal(Steps.Heard(heard, "quick 3"), true, "the quick reconnect is accepted")
    Check.Equal(NetLogin.QuickKey, 0, "the key is used up")

    -- The server is full: positions, a ping after each (answered by the host), the leave notice.
    Steps.Clear(heard)
    Queue.Instance:Init()
    Queue.Instance:SetGetQueueInfoCallback(function(info)
        heard[#heard + 1] = string.format("%d %d %s", info.iPos, info.iSecond, info.sServerName)
    end)
    Queue.Instance:SetGS2CLeaveQueueCallback(function(info) heard[#heard + 1] = "left " .. info.iErr end)
    Test.QueueBegin(2)
    Check.Equal(Steps.Heard(heard, "left 0"), true, "the queue's leave notice")
    Check.Equal(table.concat(heard, ", "), "2 30 S1, 1 15 S1, left 0", "the queue's positions")
    Check.Equal(Test.StepUntil(function()
        local replies = Test.QueueReplies()
        return #replies == 2 and replies[0] == 1 and replies[1] == 1
    end, 5), true, "each ping answered once")

    -- The connect report, then the end of the game.
    KGWController.SendKgwResult(0, KGWController.GetToken(), { road.goalIp, tostring(road.goalPort) }, Roles()[1])
    Check.Equal(Test.StepUntil(function() return Test.Reports() == 1 end, 5), true, "the report reaches the service")
    KGWController.GameTerminate()
    KGWController.OnToKenSucceedCallback = nil
    KGWController.OnToKenFailedCallback = nil
end

return cases
