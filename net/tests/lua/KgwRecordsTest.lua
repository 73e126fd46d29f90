-- The access-gateway records as the scripts build and read them: defaults, both constructor orders (Delay
-- last in KgwServerInfo, third in KgwDelayInfo) and the server list as a 0-based host list.
local Check = require("Check")

local cases = {}

function cases.ParamDefaults()
    local p = KVPublic.KGW.KgwParam()
    Check.Equal(p.proid, 0, "proid")
    Check.Equal(p.cid, "", "cid")
    Check.Equal(p.echo_real, 1, "echo_real")
    Check.Equal(p.switch_limit, 20, "switch_limit")
    Check.Equal(p.switch_open, 1, "switch_open")
    Check.Equal(p.conf:sub(-#"/PubData/kgw/kgw.ini"), "/PubData/kgw/kgw.ini", "conf in the persistent folder")
    p.cid = "c"
    p.bsid = 8
    Check.Equal(p.cid .. p.bsid, "c8", "written fields read back")
    Check.Equal(#p.conf_data, 0, "conf_data empty")
end

function cases.ResultsInConstructorOrder()
    local s = KVPublic.KGW.KgwServerInfo("10.1.1.1", 7001, 7002, 1, 2.5)
    Check.Equal(s.Ip, "10.1.1.1", "Ip")
    Check.Equal(s.UdpPort, 7002, "UdpPort")
    Check.Equal(s.IsReal, 1, "IsReal")
    Check.Equal(s.Delay, 2.5, "Delay last")
    local d = KVPublic.KGW.KgwDelayInfo("10.1.1.2", 7003, 35, 7004, 1)
    Check.Equal(d.Delay, 35, "Delay third")
    Check.Equal(d.UdpPort, 7004, "UdpPort fourth")
    Check.Equal(d.IsReal, 1, "IsReal")
    local failed = KVPublic.KGW.KgwInfo()
    Check.Equal(failed.Success, false, "a new result has failed")
    Check.Equal(failed.Token, "", "no token")
end

function cases.ServerListIsAHostList()
    local s = KVPublic.KGW.KgwServerInfo("10.1.1.1", 7001, 7002, 1, 0)
    local info = KVPublic.KGW.KgwInfo(true, "tok", 8, 9, { s, KVPublic.KGW.KgwServerInfo("10.1.1.2", 7003, 7004, 0, 0) })
    Check.Equal(info.Success, true, "Success")
    Check.Equal(info.BsID, 8, "BsID")
    Check.Equal(#info.ServerInfo, 2, "two servers")
    Check.Equal(info.ServerInfo[0].Ip, "10.1.1.1", "first server at 0")
    Check.Equal(info.ServerInfo[1].Port, 7003, "second server at 1")
end

return cases
