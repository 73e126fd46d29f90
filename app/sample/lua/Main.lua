-- The sample game: the least a game needs to show the host working. It loads its modules from nested
-- folders, answers the application's events, does a few frames of work on the looper's events, reads the
-- host's resources and settings, and quits cleanly after a number of frames.
--
-- Everything it sees and does is counted in the global table Trace, which the host and the tests read.

local state = require "game.state"
local ui = require "UI.Main"

Trace = {
    main = 0, update = 0, late = 0, fixed = 0,
    levels = {}, focus = {}, pause = {},
    quit = 0, sceneDestroyed = {},
    sent = {},
    version = state.version,
    ui = ui.name,
    -- Frames of play after Main before the game quits by itself (a host may raise it before they are up).
    quitAfter = 30,
}

-- What other parts of the host call in the game's scripts.
NetworkManager = NetworkManager or {}
function NetworkManager.SendToServer(cmd)
    Trace.sent[#Trace.sent + 1] = cmd
    Trace.lastSent = cmd
end

GameConstant = GameConstant or {}
GameConstant.GATE = "127.0.0.1:17000"

ArchiveManager = ArchiveManager or {}
function ArchiveManager.GetPlayerID()
    return 10001
end

local function log(text)
    VAvivozozo.Utility.LogInfo("[sample] " .. text)
end

-- A call into the host's settings and resources: the current language and its table from the bundle
-- "multilanguage", when that bundle is installed.
local function readHost()
    local language = VAvivozozo.LanguageMgr.CurrentLanguage
    if language == nil or language == "" then language = "zh-CN" end
    Trace.language = language
    local ok, asset = pcall(function()
        return VAvivozozo.ResourceMgr.Instance:LoadTextAsset("multilanguage", language)
    end)
    if ok and asset then
        Trace.languageTable = #asset.text
    else
        Trace.languageError = tostring(asset)
    end
    Trace.assetsPath = VAvivozozo.ResourceMgr.AssetsPath
end

-- The game connection: with a game server named by the environment ("GH_GAME_SERVER", host:port, which
-- ./dev run sets), the network is set up, one packet goes to the server and its echo is read back; without one
-- the sample makes no connection.
local function connect()
    local address = os.getenv("GH_GAME_SERVER")
    if address == nil or address == "" then return end
    local host, port = address:match("^([^:]+):(%d+)$")
    local mgr = VAvivozozo.NetworkMgr.Instance
    if host == nil or mgr == nil then
        log("no game connection: " .. (mgr == nil and "no network manager" or "GH_GAME_SERVER is not host:port"))
        return
    end
    mgr.onServerCallback = function(cmd)
        local net = mgr:GetNetClient()
        Trace.echo = {cmd = cmd, id = net:UnpackInt(4), text = net:UnpackSL()}
        log("game server echoed command " .. cmd .. ": " .. Trace.echo.id .. ", " .. Trace.echo.text)
        net:Disconnect()
    end
    mgr.onConnectFailCallback = function() log("game server not reached at " .. address) end
    mgr.onDisconnectCallback = function() Trace.disconnected = true end
    mgr:Init()
    local net = mgr:GetNetClient()
    net:Connect(host, tonumber(port))
    net:PacketPrepare(1000)  -- queued until the connection is up
    net:PacketAddI(ArchiveManager.GetPlayerID(), 4)
    net:PacketAddSL("hello from the sample")
    net:PacketSend()
end

local function onUpdate(dt, udt)
    Trace.update = Trace.update + 1
    state.Advance(dt)
    if Trace.update == Trace.quitAfter then
        log("played " .. Trace.update .. " frames, score " .. state.score .. ", quitting")
        engine.Application.Quit()
    end
end

-- What the host gives every game before it starts: the HTTP helper's keep-alive object, and the keychain,
-- whose values are also backed up in the shared storage.
local function useHostServices()
    Trace.httpRoot = engine.GameObject.Find("HttpRoot") ~= nil
    log("HttpRoot " .. (Trace.httpRoot and "found" or "missing"))
    KVPublic.Keychain.Keychain.SaveUserData("sample_player", tostring(ArchiveManager.GetPlayerID()))
end

function Main()
    Trace.main = Trace.main + 1
    readHost()
    useHostServices()
    ui.Open(state)
    connect()
    UpdateBeat:Add(onUpdate)
    LateUpdateBeat:Add(function() Trace.late = Trace.late + 1 end)
    FixedUpdateBeat:Add(function() Trace.fixed = Trace.fixed + 1 end)
    log("Main: game version " .. tostring(state.version) .. ", language " .. tostring(Trace.language))
end

function OnLevelWasLoaded(level)
    Trace.levels[#Trace.levels + 1] = level
end

function OnApplicationFocus(focused)
    Trace.focus[#Trace.focus + 1] = focused
end

function OnApplicationPause(paused)
    Trace.pause[#Trace.pause + 1] = paused
end

function OnApplicationQuit()
    Trace.quit = Trace.quit + 1
    log("OnApplicationQuit after " .. Trace.update .. " frames")
end

function OnSceneDestroy(name)
    Trace.sceneDestroyed[#Trace.sceneDestroyed + 1] = name
end
