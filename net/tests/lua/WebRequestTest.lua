-- The scripts' web requests: a form built from Lua posted through the pooled agents with the outcome by id,
-- the network zone with its callback, and a platform request polled by the script (against the loopback HTTP
-- server, through the Test helpers).
local Check = require("Check")

local Mgr = VAvivozozo.WebRequestMgr
local Zone = KVPublic.KVNetZone

local cases = {}

function cases.AFormIsPostedAndItsOutcomeComesBackById()
    local heard = {}
    local m = Mgr.Instance
    m.onRequestError = function(id, text) heard[#heard + 1] = id .. " " .. text end
    local form = engine.WebForm()
    form:AddField("who", "lua")
    form:AddField("n", "3")
    Check.Equal(form.isMultipart, false, "a form of text fields is URL-encoded")
    local first = m:AddWebRequest(Test.Url("/late"), form)
    local second = m:AddWebRequest(Test.Url("/fail"), form)
    Check.Equal(first, 0, "the first agent")
    Check.Equal(second, 1, "the second agent")
    Check.Equal(Test.StepUntil(function() return #heard == 2 end, 5), true, "both outcomes")
    Check.Equal(table.concat(heard, ", "), "1 broken inside, 0 late", "bodies, whatever the status")
    Check.Equal(Test.Posted("/late", "who"), "lua", "the form's field")
    m.onRequestError = nil
    Check.Equal(m.onRequestError, nil, "the callback cleared")
end

function cases.TheZoneIsAskedAndItsCallbackRunsOnce()
    Check.Equal(Zone.GetCurNetZone(), "Unknown", "before any answer")
    Test.SetZoneUrl(Test.Url("/zone"))
    local calls = 0
    Zone.Update(KVPublic.KVNetZone.NetZoneCallBack(function() calls = calls + 1 end))
    Check.Equal(Test.StepUntil(function() return calls > 0 end, 5), true, "the callback ran")
    Check.Equal(Zone.GetCurNetZone(), "loopback", "the test server's view")
    Zone.Update(function() calls = calls + 10 end)
    Check.Equal(Test.StepUntil(function() return calls > 1 end, 5), true, "a plain function serves too")
    Check.Equal(calls, 11, "each callback once")
end

function cases.AScriptPollsARequestOfThePlatform()
    local r = engine.WebRequest.Get(Test.Url("/ok"))
    r.timeout = 3
    Check.Equal(r.timeout, 3, "the time-out")
    Check.Equal(r.method, "GET", "the method")
    r:Send()
    Check.Equal(Test.StepUntil(function() return r.isDone end, 5), true, "done")
    Check.Equal(r.responseCode, 200, "the status")
    Check.Equal(r.text, "fine", "the body")
    Check.Equal(r.isNetworkError, false, "no network error")
    Check.Equal(r.error, "", "no error text")

    local form = engine.WebForm()
    form:AddBinary("file", "abc", "a.bin")
    Check.Equal(form.isMultipart, true, "a binary part makes it multipart")
    local post = engine.WebRequest.Post(Test.Url("/fail"), form)
    post:Send()
    Check.Equal(Test.StepUntil(function() return post.isDone end, 5), true, "the post is done")
    Check.Equal(post.isHttpError, true, "status 500 is an HTTP error")
    Check.Equal(post.text, "broken inside", "its body")
end

function cases.OpenWebOpensTheWebBoard()
    Test.Boards()
    VAvivozozo.ConnectURL.OpenWeb("https://board.invalid/a")
    VAvivozozo.ConnectURL.OpenWeb("https://board.invalid/b", false)
    Check.Equal(Test.Boards(), "https://board.invalid/a other;https://board.invalid/b own;", "both forms")
end

return cases
