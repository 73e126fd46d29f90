-- The game connection as a script uses it: set-up, connection, packets of every field kind and width both
-- ways, the public command's handler table, and the three callbacks, against the test game server (helpers
-- under Test step frames and drive the server).
local Check = require("Check")

local function mgr()
    return VAvivozozo.NetworkMgr.Instance
end

-- A fresh set-up with callbacks that record what reaches them; the connection.
local Heard
local function setUp()
    local m = mgr()
    m.onServerCallback = nil
    m.onDisconnectCallback = nil
    m.onConnectFailCallback = nil
    m:Init()
    Heard = {}
    m.onServerCallback = function(cmd) Heard[#Heard + 1] = "cmd " .. cmd end
    m.onDisconnectCallback = function() Heard[#Heard + 1] = "disconnect" end
    m.onConnectFailCallback = function() Heard[#Heard + 1] = "connect failed" end
    return m:GetNetClient()
end

local function connected(mode)
    Test.Echo(mode or "frames")
    local net = setUp()
    net:Connect("127.0.0.1", Test.Port())
    Check.Equal(Test.StepUntil(function() return net:IsConnected() end, 5), true, "connected")
    return net
end

local function stepUntilHeard(n)
    return Test.StepUntil(function() return #Heard >= n end, 5)
end

local function bytesOf(array)
    local out = {}
    for i = 0, array.Length - 1 do out[#out + 1] = array[i] end
    return table.concat(out, " ")
end

local cases = {}

function cases.EveryFieldKindGoesThereAndBack()
    local net = connected("frames")
    local m = mgr()
    local got
    m.onServerCallback = function(cmd)
        Check.Equal(cmd, 1000, "the echoed command")
        got = {
            net:UnpackInt(1), net:UnpackInt(2), net:UnpackInt(4),
            bytesOf(net:UnpackBinaryString(8)), bytesOf(net:UnpackBinaryString(4)),
            net:UnpackInt(1), net:UnpackString(6), net:UnpackInt(4),
        }
    end
    -- The command-1000 frame of the transport's fixtures, built from Lua.
    net:PacketPrepare(1000)
    net:PacketAddI(1, 1)
    net:PacketAddI(300, 2)
    net:PacketAddI(-5, 4)
    net:PacketAddLong(-1, 8)
    net:PacketAddS("ab", 4)
    net:PacketAddSL("h\195\169llo", 1)
    net:PacketSend()
    Check.Equal(Test.StepUntil(function() return got ~= nil end, 5), true, "the echo arrived")
    Check.Equal(got[1], 1, "1-byte integer")
    Check.Equal(got[2], 300, "2-byte integer")
    Check.Equal(got[3], -5, "4-byte integer")
    Check.Equal(got[4], "255 255 255 255 255 255 255 255", "8-byte long")
    Check.Equal(got[5], "97 98 0 0", "a fixed-width text keeps its padding")
    Check.Equal(got[6], 6, "the prefix counts bytes")
    Check.Equal(got[7], "h\195\169llo", "the prefixed text")
    Check.Equal(got[8], 0, "nothing left")
end

function cases.TheOtherWritersAndReaders()
    local net = connected("frames")
    local m = mgr()
    local got = {}
    m.onServerCallback = function()
        got.sl = net:UnpackSL()
        got.sl2 = net:UnpackSL(2)
        got.lua = net:UnPacketLuaBinaryS()
        got.json = net:UnPacketJson(2)
        got.luaS = net:UnpackString(2)
        got.bin = net:UnpackBinaryString(3)
        got.whole = net:UnpackBinaryString(0)
        got.after = net:UnpackBinaryString(2)
        got.done = true
    end
    net:PacketPrepare(2000)
    net:PacketAddSL("short")
    net:PacketAddSL("two", 2)
    net:PacketAddLuaBinaryS("lua text")
    net:PacketJson('{"a":1}', 2)
    net:PacketAddLuaS("\228\184\173\230\150\135")  -- two characters, six bytes: a field two bytes wide
    net:PacketAddBinaryS("xyz\0", 3)               -- a Lua string in, cut at the width
    net:PacketAddBinaryS("rest", 0)                -- width 0: the whole string
    net:PacketSend()
    Check.Equal(Test.StepUntil(function() return got.done end, 5), true, "the echo arrived")
    Check.Equal(got.sl, "short", "UnpackSL")
    Check.Equal(got.sl2, "two", "UnpackSL with a 2-byte prefix")
    Check.Equal(got.lua, "lua text", "UnPacketLuaBinaryS")
    Check.Equal(got.json, '{"a":1}', "UnPacketJson")
    Check.Equal(got.luaS, "\228\184", "PacketAddLuaS cuts at the character count")
    Check.Equal(got.bin:ToString(), "xyz", "a byte array comes back")
    Check.Equal(got.whole:ToString(), "rest", "width 0 reads the rest of the packet")
    Check.Equal(got.after.Length, 0, "an empty byte array at the end of the packet")
end

function cases.RefusedAndCheckedArguments()
    local net = connected("frames")
    -- A text whose byte count does not fit its prefix is refused, and nothing is added.
    net:PacketPrepare(3000)
    Check.Fails("a text of 300 bytes does not fit a length prefix of 1 bytes", function()
        net:PacketAddLuaBinaryS(string.rep("x", 300))
    end)
    Check.Fails("does not fit a length prefix of 0 bytes", function() net:PacketJson("x", 0) end)
    net:PacketAddSL(string.rep("y", 300))  -- left out, with a warning
    net:PacketAddI(7, 1)
    local field
    mgr().onServerCallback = function() field = {net:UnpackInt(1), net:UnpackInt(1)} end
    net:PacketSend()
    Check.Equal(Test.StepUntil(function() return field ~= nil end, 5), true, "the echo arrived")
    Check.Equal(field[1], 7, "only the integer was added")
    Check.Equal(field[2], 0, "and nothing after it")
    -- Numbers are checked: NaN, infinities and values out of range are errors; fractions are cut.
    Check.Fails("bad argument", function() net:PacketAddI(0 / 0, 1) end)
    Check.Fails("bad argument", function() net:PacketAddI(2 ^ 31, 4) end)
    Check.Fails("bad argument", function() net:PacketAddLong(2 ^ 63, 8) end)
    Check.Fails("bad argument", function() net:UnpackInt(math.huge) end)
    Check.Fails("bad argument", function() net:Connect(nil, 1) end)
    net:PacketPrepare(3001)
    net:PacketAddI(1.9, 1)
    net:PacketAddI("2", 1)
    mgr().onServerCallback = function() field = {net:UnpackInt(1), net:UnpackInt(1)} end
    field = nil
    net:PacketSend()
    Check.Equal(Test.StepUntil(function() return field ~= nil end, 5), true, "the echo arrived")
    Check.Equal(field[1], 1, "1.9 is cut toward zero")
    Check.Equal(field[2], 2, "a numeric string is a number")
end

function cases.TheServersCloseEndsInTheDisconnectCallbackAfterItsLastPackets()
    local net = connected("none")
    Test.ServerSend(Test.Frame(5, "\1") .. Test.Frame(6, "\2") .. Test.Frame(7, "\3"))
    Test.ServerClose()
    Check.Equal(stepUntilHeard(4), true, "everything arrived")
    Check.Equal(table.concat(Heard, ","), "cmd 5,cmd 6,cmd 7,disconnect", "in order")
    Check.Equal(net:IsConnected(), false, "disconnected")
    Check.Equal(net:UnpackBinaryString(1), nil, "no transport object: nil")
    Check.Equal(net:UnpackInt(1), 0, "no transport object: 0")
end

function cases.AFailedConnectionEndsInTheConnectFailCallback()
    local net = setUp()
    net:Connect("not an address", Test.Port())
    Check.Equal(stepUntilHeard(1), true, "an answer")
    Check.Equal(Heard[1], "connect failed", "the callback")
    Test.Step(3)
    Check.Equal(#Heard, 1, "once")
end

function cases.AnErrorInTheCommandCallbackDoesNotStopTheDrain()
    connected("none")
    mgr().onServerCallback = function(cmd)
        Heard[#Heard + 1] = "cmd " .. cmd
        if cmd == 8 then error("the game's script failed") end
    end
    Test.ServerSend(Test.Frame(8, "") .. Test.Frame(9, ""))
    Check.Equal(stepUntilHeard(2), true, "both packets")
    Check.Equal(table.concat(Heard, ","), "cmd 8,cmd 9", "the second after the failing one")
    Check.Equal(Test.Logged("the game's script failed"), true, "the error is logged")
end

function cases.CallbacksReadBackAsTheFunctionsSet()
    local m = mgr()
    local f = function() end
    m.onServerCallback = f
    Check.Equal(m.onServerCallback, f, "the same function")
    m.onServerCallback = nil
    Check.Equal(m.onServerCallback, nil, "cleared")
end

function cases.TheRegistriesHoldTheLatestSetUp()
    local net = setUp()
    local client = mgr():GetNetClientInstance()
    Check.Equal(KVPublic.VL.VLInterfaceMgr.GetInstance():GetNetInstance(), client, "the client")
    Check.Equal(KVPublic.VL.NetClientMgr.GetInstance():GetNetInstance(), net, "the connection")
    Check.Equal(RPInterface.Instance:GetNetObj(), net, "the adapter gives the same connection")
    -- A connection the script makes works on the client registered at that moment.
    local mine = KVNetClient()
    Check.Equal(mine:IsConnected(), false, "not connected yet")
    KVPublic.VL.NetClientMgr.GetInstance():SetNetInstance(mine)
    Check.Equal(KVPublic.VL.NetClientMgr.GetInstance():GetNetInstance(), mine, "registered")
    -- Something that is not a network client gives a connection without a client.
    KVPublic.VL.VLInterfaceMgr.GetInstance():SetNetInstance(client.gameObject)
    local stray = KVNetClient()
    stray:Connect("127.0.0.1", Test.Port())
    Check.Equal(stray:UnpackBinaryString(1), nil, "inert")
    Check.Fails("bad argument", function() KVPublic.VL.NetClientMgr.GetInstance():SetNetInstance({}) end)
end

function cases.ThePublicCommandReachesLuaHandlers()
    local net = connected("none")
    local P = VLPublicProtocol.GetInstance()
    local got = {}
    P:RegisterMsgHandler(VLPublicMsgType.GS2C_PUBLOGIN, function(netObj) got[#got + 1] = "login " .. netObj:UnpackInt(1) end)
    P:RegisterMsgHandler(13, NetMsgDelegate(function(netObj) got[#got + 1] = "payment " .. netObj:UnpackInt(2) end))
    P:RegisterMsgHandler(VLPublicMsgType.GS2C_PUBLOGIN, function() got[#got + 1] = "second" end)
    Check.Equal(Test.Logged("重复的网络事件监听, id=GS2C_PUBLOGIN"), true, "the duplicate line")
    mgr().onServerCallback = function(cmd)
        if cmd == 209 then P:GS2CPublic(net) end
    end
    Test.ServerSend(Test.Frame(209, "\224\5") .. Test.Frame(209, "\13\1\1") .. Test.Frame(209, "\34"))
    Check.Equal(Test.StepUntil(function() return #got >= 2 end, 5), true, "dispatched")
    Test.Step(2)
    Check.Equal(table.concat(got, ","), "login 5,payment 257", "each to its own handler")
    Check.Equal(Test.Logged("GS2C：0x22"), true, "an id without a handler is only logged")
    Check.Fails("bad argument", function() P:GS2CPublic(nil) end)
    P:UnRegisterMsgHandler(VLPublicMsgType.GS2C_PUBLOGIN)
    P:UnRegisterMsgHandler(13)
end

function cases.TheHostInterfaceFromTheScripts()
    local rp = RPInterface.Instance
    Check.Equal(rp:GetGameGate(), "127.0.0.1:17000", "the gate")
    GameConstant.GATE = 17000
    Check.Equal(rp:GetGameGate(), nil, "a number is not the gate")
    GameConstant.GATE = "127.0.0.1:17000"
    PlayerId = 12.9
    Check.Equal(rp:GetRoleID(), 12, "cut toward zero")
    Check.Equal(rp:GetAccountID(), 12, "the same id")
    PlayerId = -3.7
    Check.Equal(rp:GetRoleID(), -3, "negative ids too")
    PlayerId = 2 ^ 40
    Check.Fails("not a player id", function() return rp:GetRoleID() end)
    PlayerId = 0 / 0
    Check.Fails("not a player id", function() return rp:GetRoleID() end)
    PlayerId = "twelve"
    Check.Fails("ArchiveManager.GetPlayerID", function() return rp:GetRoleID() end)
    PlayerId = 10001
    Check.Equal(rp.bOutTest, false, "bOutTest at first")
    Check.Equal(rp:IsOutTest(), false, "IsOutTest")
    rp:SetOutTest(true)
    Check.Equal(rp.bOutTest, true, "SetOutTest stores it")
    rp.bOutTest = false
    Check.Equal(rp:IsOutTest(), false, "the field is the flag")
    Check.Equal(rp:IsInnerNet(), false, "IsInnerNet")
    Check.Equal(rp:IsOverseas(), true, "IsOverseas")
    Check.Equal(rp:GetServerName(), "4540914", "GetServerName")
    Check.Equal(rp:GetServerID(), 4540914, "GetServerID")
    Check.Equal(rp:GetRoleName(), "DefaultRoleName", "GetRoleName")
    Check.Equal(rp:GetPlatForm(), 2, "GetPlatForm")
    Check.Equal(rp:GetScriptVersion(), "1.0.0", "GetScriptVersion")
    Check.Equal(rp:GetClientName(), "Quillby", "GetClientName")
    Check.Equal(rp:GetJQID(), "1", "GetJQID")
    Check.Equal(rp:GetGSID(), 1, "GetGSID")
    rp:ChangeGSID(5)
    Check.Equal(rp:GetGSID(), 1, "ChangeGSID does nothing")
    Check.Equal(rp:GetKGWToken(), "", "no token yet")
    Check.Equal(#rp:GetUID(), 12, "the device identifier")
    rp:ShowPrompt("a prompt from Lua")
    Check.Equal(Test.Logged("a prompt from Lua"), true, "a warning")
end

return cases
