-- The host interface as the scripts see it: every operation of KVPublic.IPubInterface on the registered
-- implementation (here the test's stand-in, published as the global `pub`).
local function check(got, want, what)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end

check(type(KVPublic.IPubInterface), "table", "the class table")
check(pub:GetGameGate(), "gate-27", "GetGameGate")
check(pub:GetRoleName(), "DefaultRoleName", "GetRoleName")
check(pub:GetRoleID(), 4242, "GetRoleID")
check(pub:GetAccountID(), pub:GetRoleID(), "GetAccountID")
check(pub:IsInnerNet(), false, "IsInnerNet")
check(pub:IsOutTest(), false, "IsOutTest before SetOutTest")
pub:SetOutTest(true)
check(pub:IsOutTest(), true, "IsOutTest after SetOutTest")
check(pub:IsOverseas(), true, "IsOverseas")
check(pub:GetLanguage(), "zh_CN", "GetLanguage")
pub:ShowPrompt("from Lua")
check(pub:GetServerName(), "4540914", "GetServerName")
check(pub:GetPlatForm(), 2, "GetPlatForm")
check(pub:GetAppVersion(), "1.4.2", "GetAppVersion")
check(pub:GetScriptVersion(), "1.0.0", "GetScriptVersion")
check(pub:GetPatchVersion(), "0.0.17", "GetPatchVersion")
check(pub:GetClientName(), "Quillby", "GetClientName")
check(pub:GetJQID(), "1", "GetJQID")
check(pub:GetGSID(), 1, "GetGSID")
pub:ChangeGSID(9)
check(pub:GetGSID(), 9, "GetGSID after ChangeGSID")
check(pub:GetKGWToken(), "", "GetKGWToken")
check(pub:GetUID(), "device-uid", "GetUID")
check(pub:GetLan("确定"), "[确定]", "GetLan")
check(KVPublic.IPubInterface.GetJQID(pub), "1", "the class table reaches the instance functions")

-- A gate that is not text comes back as nil; misuse is a Lua error the script can catch.
check(noGate:GetGameGate(), nil, "GetGameGate without a gate")
local ok, err = pcall(function() return pub:GetLan() end)
check(ok, false, "GetLan without a key")
check(string.find(err, "GetLan", 1, true) ~= nil, true, "the error names the function: " .. tostring(err))
ok, err = pcall(function() return pub.NoSuchMember end)
check(ok, false, "an unknown member")
return "done"
