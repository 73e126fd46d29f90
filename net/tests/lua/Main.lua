-- The game connection's tests start the Lua host on this script; the cases are the modules beside it.
GameConstant = {GATE = "127.0.0.1:17000"}
ArchiveManager = {}
function ArchiveManager.GetPlayerID()
    return PlayerId
end
PlayerId = 10001

function Main()
end
