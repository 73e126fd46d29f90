-- The access-gateway client as the scripts use it, against our library and the token service the host test
-- set up (its settings file in place): the token and its servers, both GetToken forms, the read-only fields,
-- the speed test, the connect report and the proxy's members.
local Check = require("Check")

local cases = {}

function cases.TokenServersAndReport()
    local heard = {}
    KGWController.OnToKenSucceedCallback = function() heard[#heard + 1] = "succeeded" end
    KGWController.OnToKenFailedCallback = function() heard[#heard + 1] = "failed" end
    Check.Equal(type(KGWController.OnToKenSucceedCallback), "function", "a callback reads back as set")
    Check.Equal(KGWController.oKgwInfo, nil, "no result yet")
    Check.Equal(select("#", KGWController.GetIpAndPort()), 2, "two results")

    KGWController.GetToken(7, 8, 9, "c")
    Check.Equal(Test.StepUntil(function() return #heard > 0 end, 5), true, "answered")
    Check.Equal(heard[1], "succeeded", "the success callback")
    Check.Equal(KGWController.GetToken(), Test.IssuedToken(), "the token the service issued")
    Check.Equal(KGWController.oKgwInfo.ServerInfo[0].IsReal, 1, "the server list")

    local ip, port = KGWController.GetIpAndPort()
    Check.Equal(ip, "127.0.0.1", "the first server's address")
    Check.Equal(port, Test.RefusedPort(), "the first server's port")
    ip, port = KGWController.GetIpAndPort()
    Check.Equal(ip .. ":" .. port, ":0", "past the end")
    Check.Equal(KGWController.ChoiceTime, 1, "the cursor")
    Check.Fails("", function() KGWController.ChoiceTime = 0 end)
    Check.Fails("", function() KGWController.oKgwInfo = nil end)

    KGWController.sToken = "from a script"
    Check.Equal(KGWController.GetToken(), "from a script", "sToken is writable")

    KGWController.SendKgwResult(0, "tok", { "127.0.0.1", "7101" }, 12)
    Check.Equal(Test.Logged("KGW连接结果反馈返回值1"), true, "the report is queued")
    KGWController.AccessDelay()
    Check.Equal(Test.Logged("请求测速成功"), true, "the speed test starts")
    KGWController.CopyKGW()  -- the file is in place: nothing happens
    KGWController.GameTerminate()
    Check.Equal(Test.Logged("K27：结束游戏清理KGW"), true, "the end of the game")
    KGWController.OnToKenSucceedCallback = nil
    KGWController.OnToKenFailedCallback = nil
end

function cases.ProxyMembers()
    local proxy = KVPublic.KGW.KGWProxy.Instance
    Check.Equal(proxy.KgwManager ~= nil, true, "the receiver's manager")
    Check.Equal(proxy:GetKGWSDKVersion(), "kgw 1.0", "the library's version")
    proxy:SetLogPath(Test.LogFolder(), 0)
    Check.Equal(Test.Logged("设置KGW log路径:" .. Test.LogFolder()), true, "the log path line")
    local got
    local param = KVPublic.KGW.KgwParam()
    param.cid = "c"
    Check.Equal(proxy:AccessToken(param, function(info) got = info end) > 0, true, "accepted")
    Check.Equal(Test.StepUntil(function() return got ~= nil end, 5), true, "answered")
    Check.Equal(got.Success, true, "a KgwInfo reaches the script")
    local delay = "unset"
    Check.Equal(proxy:AccessDelay(function(d) delay = d end) > 0, true, "the speed test starts")
    Check.Equal(Test.StepUntil(function() return delay ~= "unset" end, 10), true, "the speed test answers")
    Check.Equal(delay, nil, "no server answered: no result")
    proxy:SendKgwResult(0, "tok", {}, 1)
    Check.Equal(proxy:GameTerminate() >= 0, true, "GameTerminate")
end

return cases
