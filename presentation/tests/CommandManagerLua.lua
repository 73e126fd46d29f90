-- What the scripts see of the command console, run by CommandManagerLuaTest.cpp. The host defines
-- NetworkManager.SendToServer (recording into Sent) and calls the numbered steps in order; each step
-- raises a Lua error (with the failing check) when something is wrong.
local console

function Step1_TheConsoleAndItsFields()
    console = CommandManager.Instance
    assert(console ~= nil, "Instance is the live console")
    assert(console == CommandManager.Instance, "the same console is the same Lua value")
    assert(console.inputGO ~= nil and console.inputField ~= nil, "inputGO and inputField are set")
    assert(console.cmdTipsGO ~= nil and console.cmdTipsContainer ~= nil, "cmdTipsGO and cmdTipsContainer are set")
    -- Fields are writable: swap two objects and back.
    local input, rows = console.inputGO, console.cmdTipsGO
    console.inputGO = rows
    assert(console.inputGO == rows, "inputGO written")
    console.inputGO = input
    assert(console.inputGO == input, "inputGO restored")
    console:Open()
end

function Step2_ExecuteALine()
    console:SetCommand("SendToServer:giveme")
    console:Execute()
    assert(#Sent == 1 and Sent[1] == "giveme", "SendToServer received 'giveme'")
    -- Also through the class table, as an instance function.
    CommandManager.SetCommand(console, "  SendToServer:again  ")
    CommandManager.Execute(console)
    assert(Sent[2] == "again", "outer white space is removed")
end

function Step3_ErrorsAreLuaErrors()
    console:SetCommand("SendToServer")
    local ok, err = pcall(console.Execute, console)
    assert(not ok, "a wrong argument count is an error")
    assert(string.find(err, "Command SendToServer expects 1 argument, got 0", 1, true), err)
    local ok2, err2 = pcall(function() console:SetCommand() end)
    assert(not ok2 and string.find(err2, "SetCommand", 1, true), tostring(err2))
    local ok3, err3 = pcall(function() return console.noSuchField end)
    assert(not ok3 and string.find(err3, "noSuchField", 1, true), tostring(err3))
    assert(#Sent == 2, "nothing more was sent")
end

function Step4_AnUnsetFieldReadsNil()
    console.inputField = nil
    assert(console.inputField == nil, "inputField cleared")
    console:Execute()  -- logs and does nothing
    console:Close()
end

-- After the host destroyed the console.
function Step5_TheDestroyedConsoleIsNil()
    assert(console == nil, "a destroyed console compares equal to nil")
    assert(console:IsNull(), "IsNull")
    local ok, err = pcall(function() console:Open() end)
    assert(not ok and string.find(err, "destroyed", 1, true), tostring(err))
    assert(CommandManager.Instance == nil, "no console any more")
end
