-- VAvivozozo.BuglyMgr from Lua: the scripts initialise the bridge, engine errors reach the proxy, exceptions
-- and asserts do not, and a failing proxy inside the log listener loses nothing and does not recurse. Run by
-- framework/tests/BuglyLuaTest.cpp (versions 1.2.3 and patch 12; a scripted proxy before every case).
local Check = require("Check")
local BuglyMgr = VAvivozozo.BuglyMgr

local cases = {}

local function InitAsTheGame()
    BuglyMgr.Init("1", "https://e.example", "https://c.example", "7")
end

function cases.InitSendsTheArgumentsInTheRequestsOrder()
    InitAsTheGame()
    local sent = Test.Sent("init")
    Check.Equal(#sent, 1, "init calls")
    -- The arguments come as (LogType, BuglyErrorHost, CrashHost_n, ServerId); the request puts the crash
    -- host first.
    Check.Equal(sent[1], '{"log_type":"1","bugly_crash_host":"https://c.example","bugly_error_host":' ..
        '"https://e.example","server":"7","script_version":"12","engine_version":"1.2.3","inside":"1"}')
    Check.Equal(Test.Lines("Log")[1], "初始化Bugly完成", "the plain line of a finished Init")
    Check.Equal(Test.Listening(), true, "listening")
end

function cases.NilAndMissingArgumentsAreNull()
    BuglyMgr.Init("1", nil, "c")
    Check.Equal(Test.Sent("init")[1], '{"log_type":"1","bugly_crash_host":"c","bugly_error_host":null,' ..
        '"server":null,"script_version":"12","engine_version":"1.2.3","inside":"1"}')
    BuglyMgr.Init("1", "e", "c", "")
    Check.Equal(Test.Sent("init")[2]:find('"server":""', 1, true) ~= nil, true, "an empty server id stays")
end

function cases.EngineErrorsReachTheProxy()
    Test.Write("Error", "before Init", "S")
    Check.Equal(#Test.Sent("uploadError"), 0, "nothing is forwarded before Init")
    InitAsTheGame()
    Test.Write("Error", "E", "S")
    Test.Write("Error", "E", "")
    local sent = Test.Sent("uploadError")
    Check.Equal(sent[1], '{"error_name":"1","stack_content":"E\\nS"}')
    Check.Equal(sent[2], '{"error_name":"1","stack_content":"E\\n"}', "an empty stack leaves the newline")

    -- A Lua error in a function the host calls is an engine error line, and so a report.
    Check.Equal(Test.CallLua(function() error("boom in a callback") end), false, "the call failed")
    sent = Test.Sent("uploadError")
    Check.Equal(#sent, 3, "the Lua error was uploaded")
    Check.Equal(sent[3]:find("boom in a callback", 1, true) ~= nil, true, "its message")
    Check.Equal(sent[3]:find("stack traceback", 1, true) ~= nil, true, "its traceback")
end

function cases.ExceptionsAssertsWarningsAndPlainLinesAreNotUploaded()
    InitAsTheGame()
    for _, kind in ipairs({"Exception", "Assert", "Warning", "Log"}) do
        Test.Write(kind, kind .. " line", "S")
    end
    Check.Equal(#Test.Sent("uploadError"), 0, "uploads")
    Test.Write("Error", "only this", nil)
    Check.Equal(#Test.Sent("uploadError"), 1, "the error line")
end

function cases.ASecondInitDoesNotUploadTwice()
    InitAsTheGame()
    InitAsTheGame()
    Test.Write("Error", "once", "")
    Check.Equal(#Test.Sent("init"), 2, "init is sent again")
    Check.Equal(#Test.Sent("uploadError"), 1, "one upload per error line")
end

function cases.UpdateInfoAndSendToBugly()
    BuglyMgr.UpdateInfo("", "")
    BuglyMgr.UpdateInfo("a", "")
    BuglyMgr.UpdateInfo(nil, "r")
    BuglyMgr.UpdateInfo("a", "r")
    local sent = Test.Sent("updateAccount")
    Check.Equal(sent[1], "{}")
    Check.Equal(sent[2], '{"uid":"a"}')
    Check.Equal(sent[3], '{"role_id":"r"}')
    Check.Equal(sent[4], '{"uid":"a","role_id":"r"}')

    BuglyMgr.SendToBugly(5, 'quote " backslash \\ tab \t 中文')
    BuglyMgr.SendToBugly(-1)
    sent = Test.Sent("uploadError")
    Check.Equal(sent[1], '{"error_name":"5","stack_content":"quote \\" backslash \\\\ tab \\t 中文"}')
    Check.Equal(sent[2], '{"error_name":"-1","stack_content":null}')
    Check.Fails("bad argument #1 to 'VAvivozozo.BuglyMgr.SendToBugly' (number expected, got table)",
        BuglyMgr.SendToBugly, {}, "x")
end

function cases.AFailingProxyInsideTheListenerLosesNothingAndDoesNotRecurse()
    InitAsTheGame()
    Test.ProxyComplainsAndFails()
    -- The line is written without a Lua error: the failure stays inside the listener.
    Test.Write("Error", "E2", "")
    Check.Equal(#Test.Sent("uploadError"), 1, "one upload attempt, not one per nested line")
    Check.Equal(Test.Dropped(), 2, "the nested line and the failed upload are counted")
    local fileLog = Test.FileLog()
    Check.Equal(#fileLog, 2, "the other listener got both error lines")
    Check.Equal(fileLog[1], "E2")
    Check.Equal(fileLog[2], "the proxy complains")
    Check.Equal(#Test.Lines("Warning"), 1, "one warning for the first dropped report")
    Check.Equal(#Test.Lines("Error"), 2, "the bridge adds no error line")

    -- Once the service answers again, errors are uploaded again.
    Test.ProxyFails("none")
    Test.Write("Error", "E3", "")
    Check.Equal(Test.Sent("uploadError")[1], '{"error_name":"1","stack_content":"E3\\n"}')
end

function cases.FailingCallsFromLuaAreLuaErrors()
    Test.ProxyFails("uploadError")
    Check.Fails("java.lang.RuntimeException: service down", BuglyMgr.SendToBugly, 1, "x")
    Test.BareProxy()
    Check.Fails("java.lang.NoSuchMethodError", BuglyMgr.UpdateInfo, "a", "b")
    Test.RemoveProxy()
    Check.Fails("java.lang.ClassNotFoundException", BuglyMgr.Init, "1", "e", "c", "7")
    Check.Equal(Test.Listening(), false, "a failed Init attaches nothing")
end

return cases
