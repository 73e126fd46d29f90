-- The share tests start the Lua host on this script: the game's UI functions that the share dialog and the
-- share manager call, over the dialog objects the test makes (Test.MakeDialog) and closes (Test.CloseDialog).
Nexo2UITool = {}
local opened

function Nexo2UITool.OpenShareForm(template)
    if template ~= nil then
        Test.Record("open " .. template)
        opened = Test.MakeDialog(template)
        return nil
    end
    Test.Record("open")
    return opened
end

function Nexo2UITool.CloseShareForm()
    Test.Record("close")
    Test.CloseDialog()
    opened = nil
end

function Nexo2UITool.CheckShare(message)
    Test.Record("CheckShare " .. tostring(message))
end

function Nexo2UITool.CheckFaceBookShare(success)
    Test.Record("CheckFaceBookShare " .. tostring(success))
end

function Main()
end
