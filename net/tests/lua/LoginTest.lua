-- The login as the game's scripts drive it, against the test game server's login scenario that the host
-- test describes in the global LoginRoad: connect, the hello answered by the host, the account once
-- connected, the role list and its summaries, a role login; then a dropped connection, a new network set-up
-- and a quick reconnect with the key the server handed out. No secret may reach the log.
local Check = require("Check")
local Steps = require("LoginSteps")

local cases = {}

local NetLogin = KVPublic.VL.Login.NetLogin

function cases.LogInThenQuickReconnect()
    local login = NetLogin.Instance
    local heard = {}
    KGWController.sToken = LoginRoad.token
    local Roles = Steps.LogInOnConnect(heard, LoginRoad.account, LoginRoad.password)
    Steps.Connect(heard, LoginRoad.ip, LoginRoad.port, LoginRoad.goalIp, LoginRoad.goalPort)
    Check.Equal(Steps.Heard(heard, "in 101"), true, "logged in")
    Check.Equal(table.concat(heard, "|"), "connected|roles 2|summary 101 {\"lv\":7}|summary 102 {\"lv\":3}|in 101",
        "the login's road")
    Check.Equal(Test.StepUntil(function() return NetLogin.QuickKey ~= 0 end, 5), true, "a quick key")
    Check.Equal(NetLogin.QuickKey, LoginRoad.quickKey, "the server's key")
    Check.Equal(login.Account, LoginRoad.account, "the stored login")

    Steps.Clear(heard)
    Test.ServerClose()
    Check.Equal(Steps.Heard(heard, "dropped"), true, "the drop is heard")
    Steps.QuickLogInOnConnect(heard, Roles()[1])
    Steps.Connect(heard, LoginRoad.ip, LoginRoad.port, LoginRoad.goalIp, LoginRoad.goalPort)
    Check.Equal(Steps.Heard(heard, "quick 3"), true, "the quick reconnect is accepted")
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
