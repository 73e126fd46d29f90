-- The login as the game's scripts drive it, against the test game server's login scenario that the host
-- test describes in the global LoginRoad: connect, the hello answered by the host, the account once
-- connected, the role list and its summaries, a role login; then a dropped connection, a new network set-up
-- and a quick reconnect with the key the server handed out. No secret may reach the log.
local Check = require("Check")

local cases = {}

local NetLogin = KVPublic.VL.Login.NetLogin

-- A new network set-up whose packets of command 209 go to the public dispatch, then the hop.
local function Connect(heard)
    local manager = VAvivozozo.NetworkMgr.Instance
    manager:Init()
    manager.onServerCallback = function(cmd)
        if cmd == 209 then VLPublicProtocol.Instance:GS2CPublic(manager:GetNetClient()) end
    end
    manager.onDisconnectCallback = function() heard[#heard + 1] = "dropped" end
    NetLogin.Instance:Connect(LoginRoad.ip, LoginRoad.port, LoginRoad.goalIp, LoginRoad.goalPort)
end

local function Heard(heard, what)
    return Test.StepUntil(function()
        for _, h in ipairs(heard) do
            if h == what then return true end
        end
        return false
    end, 5)
end

function cases.LogInThenQuickReconnect()
    local login = NetLogin.Instance
    local heard = {}
    local roles, summaries = nil, 0
    KGWController.sToken = LoginRoad.token
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected"
        login:C2SLoginAccount(LoginRoad.account, LoginRoad.password, 1)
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

    Connect(heard)
    Check.Equal(Heard(heard, "in 101"), true, "logged in")
    Check.Equal(table.concat(heard, "|"), "connected|roles 2|summary 101 {\"lv\":7}|summary 102 {\"lv\":3}|in 101",
        "the login's road")
    Check.Equal(Test.StepUntil(function() return NetLogin.QuickKey ~= 0 end, 5), true, "a quick key")
    Check.Equal(NetLogin.QuickKey, LoginRoad.quickKey, "the server's key")
    Check.Equal(login.Account, LoginRoad.account, "the stored login")

    for k in pairs(heard) do heard[k] = nil end
    Test.ServerClose()
    Check.Equal(Heard(heard, "dropped"), true, "the drop is heard")
    NetLogin.OnConnectedGameServerHandler = function()
        heard[#heard + 1] = "connected again"
        login:C2SLoginQuick(roles[1])
    end
    NetLogin.OnQuickLoginSucceedCallback = function(logoutType) heard[#heard + 1] = "quick " .. logoutType end
    Connect(heard)
    Check.Equal(Heard(heard, "quick 3"), true, "the quick reconnect is accepted")
    Check.Equal(NetLogin.QuickKey, 0, "the key is used up")

    Check.Equal(Test.Logged(LoginRoad.password), false, "no password in the log")
    Check.Equal(Test.Logged(LoginRoad.token), false, "no token in the log")
    Check.Equal(Test.Logged(tostring(LoginRoad.quickKey)), false, "no quick key in the log")
    Check.Equal(Test.Logged("quick key: ****, type: 2"), true, "the key's line, masked")
end

function cases.FieldsAndRefusals()
    Check.Equal(NetLogin.C2GS_GAME_PUBLIC, 209, "a message number")
    NetLogin.C2GS_PUBLOGIN_ACCOUNT = 2
    Check.Equal(NetLogin.QuickLogin, false, "quick login off at start")
    NetLogin.Instance:SetQuickLogin(true)
    Check.Equal(NetLogin.QuickLogin, true, "SetQuickLogin")
    NetLogin.QuickLogin = false
    Check.Fails("", function() NetLogin.Instance:Connect("127.0.0.1", 1, "::1", 80) end)
    Check.Equal(#NetLogin.Instance:CompressMD5Pwd("abc"), 22, "the password field")
    Check.Equal(NetLogin.Instance:GetMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72", "the digest")
    KVPublic.Login.ErrorTipMgr.Instance:ShowErrorTipPanel(0)
end

return cases
