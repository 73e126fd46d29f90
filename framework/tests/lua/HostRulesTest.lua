-- The rules between Lua and the host that every Lua-facing member follows: a host error is a Lua error that
-- pcall catches, with the caller's position; a Lua function the host calls back that fails is logged and the
-- host carries on.
local Check = require("Check")

local cases = {}

function cases.HostErrorsAreCatchableLuaErrors()
    local ok, err = pcall(function() VAvivozozo.FileHelper.ReadFile("../x") end)
    Check.Equal(ok, false)
    assert(err:find("HostRulesTest.lua:%d+: the file path cannot leave the data folder: ../x"), err)
    -- Called directly by pcall there is no Lua caller to name.
    local ok2, err2 = pcall(KVPublic.Keychain.Keychain.SaveUserData, "k")
    Check.Equal(ok2, false)
    Check.Equal(err2, "Value cannot be null. (Parameter 'value')")
    -- error() and the host's errors travel the same road through nested calls.
    local ok3, err3 = pcall(function()
        local ok4, err4 = pcall(VAvivozozo.Utility.ToObject, "[")
        assert(not ok4)
        error("outer: " .. err4, 0)
    end)
    Check.Equal(ok3, false)
    assert(err3:find("^outer: "), err3)
end

function cases.AFailingCallbackIsLoggedAndTheHostCarriesOn()
    local order = {}
    Test.Schedule(function() order[#order + 1] = "first"; error("callback failed on purpose") end, 0)
    Test.Schedule(function() order[#order + 1] = "second" end, 0)
    Test.Step(2)
    Check.Equal(table.concat(order, ","), "first,second")
    Check.Equal(Test.ReturnedCalls(), 2, "the host's own step after the failing call ran")
    assert(Test.Logged("Error", "callback failed on purpose"))
    -- The state is usable afterwards, with nothing left on its stack.
    Check.Equal(VAvivozozo.Utility.ToJson({1}), "[1]")
end

function cases.ACallbackErrorInsideAHostCallDoesNotReachTheCaller()
    -- The host steps frames inside this call; the failing callback runs inside it and is contained there.
    Test.Schedule(function() error("contained") end, 1 / 64)
    local ok = pcall(Test.Step, 3)
    Check.Equal(ok, true)
    assert(Test.Logged("Error", "contained"))
end

return cases
