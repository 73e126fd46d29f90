-- The whole login journey as the game's scripts drive it, through the access gateway the host test set up
-- in the global LoginRoad: the token and its server list from the token service, the speed test through the
-- echo point, the access point, the hop with the goal's preamble, the hello answered with the token, the
-- account, the role list and its summaries, a role login; then a dropped connection and a quick reconnect
-- through the gateway again; then the game server is full: its queue positions, a ping answered and the
-- leave notice; at last the connect report and the end of the game.
local Check = require("Check")

local cases = {}

local NetLogin = KVPublic.VL.Login.NetLogin
local Queue = KVPublic.VL.Queue.QueueProxy

local function Heard(heard, what, seconds)
    return Test.StepUntil(function()
        for _, h in ipairs(heard) do
            if h == what then return true end
        end
        return false
    end, seconds or 5)
end

-- Empties the list in place (the callbacks hold it).
local function Clear(list)
    for k in pairs(list) do list[k] = nil end
end

-- A new network set-up whose packets of command 209 go to the public dispatch, then the hop.
local function Connect(heard, ip, port, goalIp, goalPort)
    local manager = VAvivozozo.NetworkMgr.Instance
    manager:Init()
    manager.onServerCallback = function(cmd)
        if cmd == 209 then VLPublicProtocol.Instance:GS2CPublic(manager:GetNetClient()) end
    end
    manager.onDisconnectCallback = function() heard[#heard + 1] = "dropped" end
    NetLogin.Instance:Connect(ip, port, goalIp, goalPort)
end

function cases.LogInThroughTheGatewayReconnectAndQueue()
    local road = LoginRoad
    local login = NetLogin.Instance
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
    local roles, summaries = nil, 0
    Clear(heard)
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected"
        login:C2SLoginAccount(road.account, road.password, 1)
    end
    NetLogin.OnGetBriefListCallback = function(list)
        roles = list:ToTable()
        heard[#heard + 1] = "roles " .. #list
    end
    NetLogin.OnBriefInfoCallback = function(id, info)
        summaries = summaries + 1
        heard[#heard + 1] = "summary " .. id .. " " .. info
        if summaries == #roles then login:C2SAccountLogin(roles[1]) end
    end
    NetLogin.OnLoginSucceedCallback = function(value) heard[#heard + 1] = "in " .. value end
    NetLogin.OnLoginFailCallback = function(code) heard[#heard + 1] = "error " .. code end
    Connect(heard, ip, port, goalIp, goalPort)
    Check.Equal(Heard(heard, "in 101"), true, "logged in through the gateway")
    Check.Equal(table.concat(heard, "|"), "connected|roles 2|summary 101 {\"lv\":7}|summary 102 {\"lv\":3}|in 101",
        "the login's road")
    Check.Equal(Test.StepUntil(function() return NetLogin.QuickKey ~= 0 end, 5), true, "a quick key")

    -- A dropped connection, and the quick reconnect through the same access point.
    Clear(heard)
    Test.ServerClose()
    Check.Equal(Heard(heard, "dropped"), true, "the drop reaches the client through the relay")
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected again"
        login:C2SLoginQuick(roles[1])
    end
    NetLogin.OnQuickLoginSucceedCallback = function(logoutType) heard[#heard + 1] = "quick " .. logoutType end
    Connect(heard, ip, port, goalIp, goalPort)
    Check.Equal(Heard(heard, "quick 3"), true, "the quick reconnect is accepted")
    Check.Equal(NetLogin.QuickKey, 0, "the key is used up")

    -- The server is full: positions, a ping after each (answered by the host), the leave notice.
    Clear(heard)
    Queue.Instance:Init()
    Queue.Instance:SetGetQueueInfoCallback(function(info)
        heard[#heard + 1] = string.format("%d %d %s", info.iPos, info.iSecond, info.sServerName)
    end)
    Queue.Instance:SetGS2CLeaveQueueCallback(function(info) heard[#heard + 1] = "left " .. info.iErr end)
    Test.QueueBegin(2)
    Check.Equal(Heard(heard, "left 0"), true, "the queue's leave notice")
    Check.Equal(table.concat(heard, ", "), "2 30 S1, 1 15 S1, left 0", "the queue's positions")
    Check.Equal(Test.StepUntil(function()
        local replies = Test.QueueReplies()
        return #replies == 2 and replies[0] == 1 and replies[1] == 1
    end, 5), true, "each ping answered once")

    -- The connect report, then the end of the game.
    KGWController.SendKgwResult(0, KGWController.GetToken(), { road.goalIp, tostring(road.goalPort) }, roles[1])
    Check.Equal(Test.StepUntil(function() return Test.Reports() == 1 end, 5), true, "the report reaches the service")
    KGWController.GameTerminate()
    KGWController.OnToKenSucceedCallback = nil
    KGWController.OnToKenFailedCallback = nil
end

return cases
