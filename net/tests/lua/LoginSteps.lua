-- The steps of a login as the game's scripts take them, shared by the login's Lua tests: a new network set-up
-- and the hop, waiting for what the callbacks heard, and the callbacks of a whole login (the account once
-- connected, the role list and its summaries, the first role's login; a quick login once connected again).
local NetLogin = KVPublic.VL.Login.NetLogin

local steps = {}

-- Steps frames until `heard` holds `what`; false after `seconds` (5 when not given).
function steps.Heard(heard, what, seconds)
    return Test.StepUntil(function()
        for _, h in ipairs(heard) do
            if h == what then return true end
        end
        return false
    end, seconds or 5)
end

-- Empties the list in place (the callbacks hold it).
function steps.Clear(list)
    for k in pairs(list) do list[k] = nil end
end

-- A new network set-up whose packets of command 209 go to the public dispatch, then the hop; a drop is heard
-- as "dropped".
function steps.Connect(heard, ip, port, goalIp, goalPort)
    local manager = VAvivozozo.NetworkMgr.Instance
    manager:Init()
    manager.onServerCallback = function(cmd)
        if cmd == 209 then VLPublicProtocol.Instance:GS2CPublic(manager:GetNetClient()) end
    end
    manager.onDisconnectCallback = function() heard[#heard + 1] = "dropped" end
    NetLogin.Instance:Connect(ip, port, goalIp, goalPort)
end

-- The login's callbacks: the account (`ver` 1) once connected, the role list and each summary, and once every
-- summary is in, the first role's login; each heard in `heard` ("connected", "roles N", "summary ID TEXT",
-- "in VALUE", "error CODE"). Returns a function that gives the role list heard (a table, 1-based).
function steps.LogInOnConnect(heard, account, password)
    local login = NetLogin.Instance
    local roles, summaries = nil, 0
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected"
        login:C2SLoginAccount(account, password, 1)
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
    return function() return roles end
end

-- The quick login's callbacks: the key presented for `playerId` once connected ("connected again"), its
-- acceptance heard as "quick LOGOUTTYPE".
function steps.QuickLogInOnConnect(heard, playerId)
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected again"
        NetLogin.Instance:C2SLoginQuick(playerId)
    end
    NetLogin.OnQuickLoginSucceedCallback = function(logoutType) heard[#heard + 1] = "quick " .. logoutType end
end

return steps
