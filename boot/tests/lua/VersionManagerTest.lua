-- Drives every Lua-facing member of VersionManager. Run by boot/tests/VersionManagerTest.cpp with a local copy
-- (1.2.0, patch 6, digest "AAAA" for "lua") and a packaged copy (1.3.0, common 4, patch 2) in place. Sets
-- Result.done at the end; Result.failures lists the checks that failed.
Result = { done = false, failures = "" }

local function check(ok, what)
    if not ok then Result.failures = Result.failures .. what .. "\n" end
end

WrapLuaCoroutine(function()
    local vm = VersionManager.Instance
    check(vm == VersionManager.Instance, "Instance is one object")
    check(vm.AppVersion == "0.0.1", "initial AppVersion")
    check(vm.CommonVersion == 0 and vm.PatchVersion == 0, "initial numbers")
    check(vm.Ini == nil, "no document before a load")
    check(vm:IsTheLastestCommonVersion(), "initial common versions are equal")

    vm:LoadLocalVersion()
    check(vm.AppVersion == "1.2.0" and vm.PatchVersion == 6, "local versions")
    check(vm.Ini:GetFileMD5("lua") == "AAAA", "the local document")

    local op = vm:LoadEngineVersion()
    Yield(op)
    check(op.isDone, "the step is done")
    check(vm.AppVersion == "1.3.0" and vm.CommonVersion == 4 and vm.PatchVersion == 2, "packaged versions")
    check(vm.Ini:GetFileMD5("lua") == "AAAA", "the merged document keeps the local digests")
    check(vm.Ini:GetBundleVersion() == "1.3.0", "the merged document has the packaged settings")

    vm:SetRemoteCommonVersion(5)
    check(not vm:IsTheLastestCommonVersion(), "a remote common version that differs")
    vm:SetRemoteCommonVersion(4)
    check(vm:IsTheLastestCommonVersion(), "an equal remote common version")

    check(vm.firstTimeRun == false and vm.overInstallRun == false, "the flags start false")
    vm.firstTimeRun = true
    vm.overInstallRun = true
    check(vm.firstTimeRun and vm.overInstallRun, "the flags are written")
    vm.overInstallRun = false
    check(not VersionManager.Instance.overInstallRun, "the flags belong to the shared instance")

    local other = VersionManager()
    check(other ~= vm, "a constructed manager is not the shared one")
    check(other.AppVersion == "0.0.1", "a new manager starts from the initial values")
    Yield(other:MoveEngineIniToLocal())
    other:LoadLocalVersion()
    check(other.AppVersion == "1.3.0" and other.PatchVersion == 2, "the packaged copy became the local one")
    check(vm.AppVersion == "1.3.0" and vm.PatchVersion == 2, "the shared instance is unchanged")

    check(not pcall(function() vm.AppVersion = "9" end), "AppVersion is read-only")
    check(not pcall(function() vm.Ini = nil end), "Ini is read-only")
    Result.done = true
end)
