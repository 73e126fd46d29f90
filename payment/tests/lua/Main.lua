-- The payment's tests start the Lua host on this script: the game's functions that the purchase manager
-- calls, each recording its call through Test.Record ("SDKBuyResult(true)"). LoginManager.Online is the
-- answer of LoginManager.IsOnlineLogin.
local function Recorder(name)
    return function(arg)
        Test.Record(name .. "(" .. (arg == nil and "" or tostring(arg)) .. ")")
    end
end

Nexo2UITool = {OpenLoadingUI = Recorder("OpenLoadingUI"), CloseLoadingUI = Recorder("CloseLoadingUI")}
PayManager = {
    SDKBuyResult = Recorder("SDKBuyResult"),
    PopupCommonBubbleForm = Recorder("PopupCommonBubbleForm"),
    PopupCommonConfirmForm = Recorder("PopupCommonConfirmForm"),
}
LoginManager = {Online = true}
function LoginManager.IsOnlineLogin()
    Test.Record("IsOnlineLogin()")
    return LoginManager.Online
end
EventDefine = {INIT_PRODUCT_SUCCESS = "INIT_PRODUCT_SUCCESS"}
EventManager = {Dispatch = Recorder("Dispatch")}

function Main()
end
