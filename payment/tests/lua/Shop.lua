-- The game's shop as its scripts drive it: the network set-up whose packets of command 209 go to the public
-- dispatch, the connection to the game server, the payment's set-up, purchases and the commit of what is
-- pending. The outcomes reach the game's functions of Main.lua.
local Shop = {}

-- The purchase manager first (as the game starts it), then the network set-up and the connection.
function Shop.Start(port)
    VAvivozozo.IAPMgr.Instance:Init()
    Shop.Connect(port)
end

function Shop.Connect(port)
    local network = VAvivozozo.NetworkMgr.Instance
    network:Init()
    network.onServerCallback = function(cmd)
        if cmd == 209 then VLPublicProtocol.Instance:GS2CPublic(network:GetNetClient()) end
    end
    network:GetNetClient():Connect("127.0.0.1", port)
end

function Shop.Connected()
    local client = VAvivozozo.NetworkMgr.Instance:GetNetClient()
    return client ~= nil and client:IsConnected()
end

function Shop.Buy(productId)
    VAvivozozo.IAPMgr.Instance:Purchase(productId)
end

function Shop.CommitPending()
    VAvivozozo.IAPMgr.Instance:ResetPay()
end

return Shop
