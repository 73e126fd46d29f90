/*
 * Makes the networking classes callable from Lua. BindNet is the entry point: it registers the
 * engine and host bindings, then the connection classes and their managers, and ends with one
 * helper per area (gateway, queue, web requests, login). Most entries lead straight to a C++
 * member; lambdas adapt those whose overloads or parameter types need it. Callback fields go
 * through View and Assign, which store a Lua function inside a std::function and give that same
 * function back when the script reads the field. The name strings are what scripts write, so
 * renaming one breaks its callers.
 */
#include "net/lua/NetLua.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "framework/lua/PubInterfaceLua.h"
#include "framework/lua/SingletonLua.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "net/KVNetClient.h"
#include "net/NetworkMgr.h"
#include "net/RPInterface.h"
#include "net/VLPublicProtocol.h"
#include "net/kgw/KGWController.h"
#include "net/kgw/KGWManager.h"
#include "net/kgw/KGWProxy.h"
#include "net/kgw/KgwDelayInfo.h"
#include "net/kgw/KgwInfo.h"
#include "net/kgw/KgwParam.h"
#include "net/kvnet/NetClient.h"
#include "net/login/ErrorTipMgr.h"
#include "net/login/NetLogin.h"
#include "net/queue/QueueProxy.h"
#include "net/vl/NetClientMgr.h"
#include "net/vl/NetInterface.h"
#include "net/vl/VLInterfaceMgr.h"
#include "net/web/ConnectURL.h"
#include "net/web/KVNetZone.h"
#include "net/web/WebRequestAgent.h"
#include "net/web/WebRequestMgr.h"

namespace {

// A Lua function stored as one of the manager's callbacks. A named type, so that reading the field gives back
// the Lua function itself rather than a host wrapper of it.
template <class... A>
struct LuaCallback {
    // The Lua function itself; Value<CallbackView>::Push reads it back out of the std::function
    // that holds this object.
    lua::Function fn;
    void operator()(A... args) const {
        // Runs on a local copy: the script may assign the field anew during the call, which
        // destroys this object while its function is still running.
        lua::Function call = fn;
        call.Call(args...);
    }
};

// A callback field as Lua reads it.
template <class... A>
struct CallbackView {
    // Points at the field and does not copy it, so a view must not outlive the field. It is a type
    // of its own so that the Value specialization below is chosen over the one for std::function.
    const std::function<void(A...)>* callback;
};

// Deduces the argument types from the field, so a binding need not spell out the callback's
// signature.
template <class... A>
CallbackView<A...> View(const std::function<void(A...)>& f) {
    return {&f};
}

// An empty function has to clear the field. Wrapped in a LuaCallback it would make the
// std::function non-empty, and tests such as NetLogin's "if (auto callback = ...)" would pass with
// nothing to call. The argument types come from the field, which keeps the stored type identical
// to the one Push looks for.
template <class... A>
void Assign(std::function<void(A...)>& field, lua::Function fn) {
    if (fn.Empty())
        field = nullptr;
    else
        field = LuaCallback<A...>{std::move(fn)};
}

}  // namespace

namespace lua {

// Placed in namespace lua because a specialization must be declared in a namespace enclosing its
// primary template; the unnamed namespace is closed before it and reopened afterwards for that
// reason.
template <class... A>
struct Value<CallbackView<A...>> {
    using LuaType = std::function<void(A...)>;  // the name docs/lua.md gives it
    static void Push(lua_State* L, const CallbackView<A...>& v) {
        // target() yields a pointer only when the stored callable is exactly LuaCallback with
        // these argument types. A callback set from C++, or an unset field, gives null and takes
        // the ordinary std::function conversion instead.
        if (const auto* fromLua = v.callback->template target<LuaCallback<A...>>())
            fromLua->fn.PushTo(L);
        else
            Value<std::function<void(A...)>>::Push(L, *v.callback);
    }
};

}  // namespace lua

namespace {

// The access-gateway records the scripts see: the request parameters and the host-side results.
void BindKgwRecords(lua::State& state) {
    using namespace KVPublic::KGW;
    // A script creates an empty record and fills in the request by field name; there is no
    // constructor with arguments here. AccessToken of KGWProxy takes this type.
    lua::Class<KgwParam>(state, "KVPublic.KGW.KgwParam")
        .Constructor<>()
        .Field("proid", &KgwParam::proid)
        .Field("bsid", &KgwParam::bsid)
        .Field("port", &KgwParam::port)
        .Field("cid", &KgwParam::cid)
        .Field("client_use", &KgwParam::client_use)
        .Field("conf", &KgwParam::conf)
        .Field("conf_data", &KgwParam::conf_data)
        .Field("echo_real", &KgwParam::echo_real)
        .Field("switch_limit", &KgwParam::switch_limit)
        .Field("switch_open", &KgwParam::switch_open);
    // Can be built empty or from five values: a text, three integers and a float. It is registered
    // ahead of KgwInfo, which carries a list of these records.
    lua::Class<KgwServerInfo>(state, "KVPublic.KGW.KgwServerInfo")
        .Constructor<>()
        .Constructor<std::string, int32_t, int32_t, int32_t, float>()
        .Field("Ip", &KgwServerInfo::Ip)
        .Field("Port", &KgwServerInfo::Port)
        .Field("UdpPort", &KgwServerInfo::UdpPort)
        .Field("IsReal", &KgwServerInfo::IsReal)
        .Field("Delay", &KgwServerInfo::Delay);
    // The result handed to the AccessToken callback. The second constructor takes the success
    // flag, a text, two integers and the list of server records, so a script can also make such a
    // result itself.
    lua::Class<KgwInfo>(state, "KVPublic.KGW.KgwInfo")
        .Constructor<>()
        .Constructor<bool, std::string, int32_t, int32_t, std::vector<KgwServerInfo>>()
        .Field("Success", &KgwInfo::Success)
        .Field("Token", &KgwInfo::Token)
        .Field("BsID", &KgwInfo::BsID)
        .Field("Port", &KgwInfo::Port)
        .Field("ServerInfo", &KgwInfo::ServerInfo);
    // The result of AccessDelay. Its five-value constructor takes a text and four integers, unlike
    // KgwServerInfo's, which ends in a float; the two records are not interchangeable although
    // their field names are the same.
    lua::Class<KgwDelayInfo>(state, "KVPublic.KGW.KgwDelayInfo")
        .Constructor<>()
        .Constructor<std::string, int32_t, int32_t, int32_t, int32_t>()
        .Field("Ip", &KgwDelayInfo::Ip)
        .Field("Port", &KgwDelayInfo::Port)
        .Field("Delay", &KgwDelayInfo::Delay)
        .Field("UdpPort", &KgwDelayInfo::UdpPort)
        .Field("IsReal", &KgwDelayInfo::IsReal);
}

// The access-gateway client: the scripts' controller and the SDK's proxy with its receiver.
void BindKgwClient(lua::State& state) {
    using namespace KVPublic::KGW;
    // Registered without constructor or members of its own: a script can hold the object that
    // KGWProxy's KgwManager property returns, but not create one through this binding.
    lua::Class<KGWManager, engine::Component>(state, "KVPublic.KGW.KGWManager");
    KVPublic::BindSingleton<KGWProxy>(state, "KVPublic.KGW.KGWProxy")
        .Property("KgwManager", [](KGWProxy& p) { return p.KgwManager(); })
        .Method("AccessToken",
                [](KGWProxy& p, const KgwParam& param, std::function<void(const KgwInfo&)> cb) {
                    // The parameters are borrowed for the length of this call, while the callback
                    // is taken by value and moved on, so ownership of it passes to the proxy.
                    return p.AccessToken(param, std::move(cb));
                })
        .Method("AccessDelay",
                [](KGWProxy& p, std::function<void(const std::optional<KgwDelayInfo>&)> cb) {
                    // The callback's argument is an optional, so a script must be ready for a call
                    // that brings no delay record.
                    return p.AccessDelay(std::move(cb));
                })
        .Function<&KGWProxy::SendKgwResult>("SendKgwResult")
        .Function<&KGWProxy::GameTerminate>("GameTerminate")
        .Function<&KGWProxy::SetLogPath>("SetLogPath")
        .Function<&KGWProxy::GetKGWSDKVersion>("GetKGWSDKVersion");
    // GetToken is registered twice under one name: with four arguments it starts a request and
    // returns nothing, with none it returns a value. Lambdas select the C++ overload, since the
    // address of an overloaded function is ambiguous without a cast. The two callback fields use
    // View and Assign. oKgwInfo and ChoiceTime have a getter and no setter, and are read afresh at
    // each access.
    lua::Class<KGWController>(state, "KGWController")
        .Static("GetToken", [](int32_t proid, int32_t bsid, int32_t port,
                               std::string cid) { KGWController::GetToken(proid, bsid, port, cid); })
        .Static("GetToken", [] { return KGWController::GetToken(); })
        .Static("GetIpAndPort", [] { return KGWController::GetIpAndPort(); })
        .Static("SendKgwResult", &KGWController::SendKgwResult)
        .Static("AccessDelay", &KGWController::AccessDelay)
        .Static("GameTerminate", &KGWController::GameTerminate)
        .Static("CopyKGW", &KGWController::CopyKGW)
        .StaticField("sToken", &KGWController::sToken)
        .StaticProperty(
            "OnToKenSucceedCallback", [] { return View(KGWController::OnToKenSucceedCallback); },
            [](lua::Function fn) { Assign(KGWController::OnToKenSucceedCallback, std::move(fn)); })
        .StaticProperty(
            "OnToKenFailedCallback", [] { return View(KGWController::OnToKenFailedCallback); },
            [](lua::Function fn) { Assign(KGWController::OnToKenFailedCallback, std::move(fn)); })
        .StaticProperty("oKgwInfo", [] { return KGWController::oKgwInfo; })
        .StaticProperty("ChoiceTime", [] { return KGWController::ChoiceTime; });
}

// The login queue's facade (its Init is the singleton's). A queue message reaches a Lua callback as a table
// of its named values.
void BindQueue(lua::State& state) {
    using namespace KVPublic::VL::Queue;
    // Queue callbacks are set through the proxy's own setter functions, not through View and
    // Assign, so this binding offers scripts no way to read them back.
    KVPublic::BindSingleton<QueueProxy>(state, "KVPublic.VL.Queue.QueueProxy")
        .Function<&QueueProxy::SetGetQueueInfoCallback>("SetGetQueueInfoCallback")
        .Function<&QueueProxy::SetGS2CLeaveQueueCallback>("SetGS2CLeaveQueueCallback")
        .Function<&QueueProxy::CancelQueue>("CancelQueue");
}

// The scripts' web requests and the network zone.
void BindWebRequests(lua::State& state) {
    using VAvivozozo::WebRequestAgent;
    using VAvivozozo::WebRequestMgr;
    // The id has a getter only. Agents are engine components, hence the base class, and no
    // constructor is offered for them here.
    lua::Class<WebRequestAgent, engine::Component>(state, "VAvivozozo.WebRequestAgent")
        .Property("ID", [](WebRequestAgent& a) { return a.ID(); });
    // Lua names are case-sensitive, and this class relies on it: OnRequestError and
    // OnRequestComplete are the manager's methods, while onRequestError and onRequestComplete are
    // the callback fields a script assigns. Keep both spellings.
    VAvivozozo::BindMonoSingleton<WebRequestMgr>(state)
        .Method("AddWebRequest",
                [](WebRequestMgr& m, std::string url, const engine::WebForm& form) {
                    // The address text is this call's own copy and is moved on; the form is only
                    // borrowed until the call returns.
                    return m.AddWebRequest(std::move(url), form);
                })
        .Function<&WebRequestMgr::OnRequestError>("OnRequestError")
        .Function<&WebRequestMgr::OnRequestComplete>("OnRequestComplete")
        .Function<&WebRequestMgr::AddWebRequestAgent>("AddWebRequestAgent")
        .Property(
            "onRequestError", [](WebRequestMgr& m) { return View(m.onRequestError); },
            [](WebRequestMgr& m, lua::Function fn) { Assign(m.onRequestError, std::move(fn)); })
        .Property(
            "onRequestComplete", [](WebRequestMgr& m) { return View(m.onRequestComplete); },
            [](WebRequestMgr& m, lua::Function fn) { Assign(m.onRequestComplete, std::move(fn)); });

    using KVPublic::KVNetZone;
    // Update takes its callback by value and moves it on, so the script need not keep the function
    // itself for the sake of the call.
    lua::Class<KVNetZone>(state, "KVPublic.KVNetZone")
        .Static("GetCurNetZone", [] { return KVNetZone::GetCurNetZone(); })
        .Static("Update", [](KVNetZone::NetZoneCallBack cb) { KVNetZone::Update(std::move(cb)); })
        // The callback type: a handler made from a Lua function (Update takes the function itself too).
        .Static("NetZoneCallBack", [](KVNetZone::NetZoneCallBack cb) { return cb; });

    using VAvivozozo::ConnectURL;
    // OpenWeb is registered once per argument count. With one argument the C++ side decides what
    // applies for isOther; with two the script does.
    lua::Class<ConnectURL>(state, "VAvivozozo.ConnectURL")
        .Static("OpenWeb", [](std::string url) { ConnectURL::OpenWeb(url); })
        .Static("OpenWeb", [](std::string url, bool isOther) { ConnectURL::OpenWeb(url, isOther); });
}

// The game server's login and quick reconnect, and the login error prompt.
void BindLogin(lua::State& state) {
    using KVPublic::Login::ErrorTipMgr;
    using KVPublic::VL::NetInterface;
    using KVPublic::VL::Login::NetLogin;
    // Kept in a variable because the message numbers and the callbacks are added to the same class
    // further down.
    auto login = KVPublic::BindSingleton<NetLogin>(state, "KVPublic.VL.Login.NetLogin");
    // The handlers take a pointer, the scripts pass an object, so the lambdas take the address; a
    // call from here never reaches the handlers' null check. The "{}" for C2SLoginAccount repeats
    // the header's default argument, since a member pointer carries no defaults: change both
    // together. CompressMD5Pwd and GetMD5Hash are static in C++ but bound as methods, so scripts
    // call them on the instance, which the lambdas ignore.
    login.Method("GS2CLogin", [](NetLogin& l, NetInterface& netObj) { l.GS2CLogin(&netObj); })
        .Method("GS2CQuickKey", [](NetLogin& l, NetInterface& netObj) { l.GS2CQuickKey(&netObj); })
        .Function<&NetLogin::Connect>("Connect")
        .Function<&NetLogin::DelayConnect>("DelayConnect")
        .Function<&NetLogin::C2SAnswerHello>("C2SAnswerHello")
        .Function<&NetLogin::C2SLoginAccount>("C2SLoginAccount", lua::Defaults{std::string("{}")})
        .Function<&NetLogin::C2SRequestPlayerInfo>("C2SRequestPlayerInfo")
        .Function<&NetLogin::C2SAccountAdd>("C2SAccountAdd")
        .Function<&NetLogin::C2SAccountLogin>("C2SAccountLogin")
        .Function<&NetLogin::C2SSkipLogin>("C2SSkipLogin")
        .Function<&NetLogin::C2SLoginQuit>("C2SLoginQuit")
        .Function<&NetLogin::SetQuickLogin>("SetQuickLogin")
        .Function<&NetLogin::C2SLoginQuick>("C2SLoginQuick")
        .Function<&NetLogin::C2SQuitGame>("C2SQuitGame")
        .Method("CompressMD5Pwd", [](NetLogin&, engine::Bytes b) { return NetLogin::CompressMD5Pwd(b); })
        .Method("GetMD5Hash", [](NetLogin&, engine::Bytes b) { return NetLogin::GetMD5Hash(b); })
        .Field("Account", &NetLogin::Account)
        .Field("Password", &NetLogin::Password)
        .Field("EncryptVer", &NetLogin::EncryptVer)
        .Field("Result", &NetLogin::Result);
    // Pairs each Lua name with the address of its static integer, so a value written by a script
    // is the one NetLogin reads at its next message. A number added to NetLogin.h needs a row here
    // to be visible to scripts. The names must match what scripts already use, including the odd
    // capitals of GS2C_PUBLOGIN_lOGIN_SUCCESS.
    for (auto [name, field] : std::initializer_list<std::pair<const char*, int32_t*>>{
             {"GS2C_GAME_PUBLIC", &NetLogin::GS2C_GAME_PUBLIC},
             {"C2GS_GAME_PUBLIC", &NetLogin::C2GS_GAME_PUBLIC},
             {"GS2C_PUBLOGIN", &NetLogin::GS2C_PUBLOGIN},
             {"GS2C_PUBLOGIN_HELLO", &NetLogin::GS2C_PUBLOGIN_HELLO},
             {"GS2C_PUBLOGIN_EXTRA", &NetLogin::GS2C_PUBLOGIN_EXTRA},
             {"GS2C_PUBLOGIN_BRIEF_LIST", &NetLogin::GS2C_PUBLOGIN_BRIEF_LIST},
             {"GS2C_PUBLOGIN_BRIEF_INFO", &NetLogin::GS2C_PUBLOGIN_BRIEF_INFO},
             {"GS2C_PUBLOGIN_lOGIN_SUCCESS", &NetLogin::GS2C_PUBLOGIN_lOGIN_SUCCESS},
             {"GS2C_PUBLOGIN_SKIP", &NetLogin::GS2C_PUBLOGIN_SKIP},
             {"GS2C_PUBLOGIN_ERR", &NetLogin::GS2C_PUBLOGIN_ERR},
             {"C2GS_PUBLOGIN", &NetLogin::C2GS_PUBLOGIN},
             {"C2GS_PUBLOGIN_ANSWERHELLO", &NetLogin::C2GS_PUBLOGIN_ANSWERHELLO},
             {"C2GS_PUBLOGIN_ACCOUNT", &NetLogin::C2GS_PUBLOGIN_ACCOUNT},
             {"C2GS_PUBLOGIN_BRIEF_INFO", &NetLogin::C2GS_PUBLOGIN_BRIEF_INFO},
             {"C2GS_PUBLOGIN_PLAYER_ADD", &NetLogin::C2GS_PUBLOGIN_PLAYER_ADD},
             {"C2GS_PUBLOGIN_PLAYER_LOGIN", &NetLogin::C2GS_PUBLOGIN_PLAYER_LOGIN},
             {"C2GS_PUBLOGIN_SKIP_LOGIN", &NetLogin::C2GS_PUBLOGIN_SKIP_LOGIN},
             {"C2GS_PUBLOGIN_SUB_QUITGAME", &NetLogin::C2GS_PUBLOGIN_SUB_QUITGAME},
             {"GS2C_PUBLOGIN_QUICK_KEY", &NetLogin::GS2C_PUBLOGIN_QUICK_KEY},
             {"C2GS_PUBLOGIN_QUICK_LOGIN", &NetLogin::C2GS_PUBLOGIN_QUICK_LOGIN},
             {"QuickKey", &NetLogin::QuickKey},
         })
        login.StaticField(name, field);
    // Apart from the table above because it is a bool and the table holds pointers to int32_t.
    login.StaticField("QuickLogin", &NetLogin::QuickLogin);
    // Adds one callback field as a property. The parameter is auto& because each field has its own
    // signature, which View and Assign then deduce. The getter and setter keep a reference to the
    // field and run long after this function has returned; that holds only because the fields
    // passed in are static members. The reference to login is used only while binding.
    auto callback = [&login](const char* name, auto& field) {
        login.StaticProperty(
            name, [&field] { return View(field); },
            [&field](lua::Function fn) { Assign(field, std::move(fn)); });
    };
    // NetLogin's nine callback fields are all listed from here on. One that is added to the class
    // without a line here can't be set from Lua, and its event would then be skipped.
    callback("OnGetBriefListCallback", NetLogin::OnGetBriefListCallback);
    callback("OnBriefInfoCallback", NetLogin::OnBriefInfoCallback);
    callback("OnLoginSucceedCallback", NetLogin::OnLoginSucceedCallback);
    callback("OnLoginFailCallback", NetLogin::OnLoginFailCallback);
    callback("OnQuickLoginSucceedCallback", NetLogin::OnQuickLoginSucceedCallback);
    callback("OnQuickLoginFailCallback", NetLogin::OnQuickLoginFailCallback);
    callback("OnWithoutQuickLoginCallback", NetLogin::OnWithoutQuickLoginCallback);
    callback("OnConnectedGameServerHandler", NetLogin::OnConnectedGameServerHandler);
    callback("OnLoginSkipCallback", NetLogin::OnLoginSkipCallback);

    // Only the call that shows the tip is offered to scripts; TipText and the code table stay on
    // the C++ side.
    KVPublic::BindSingleton<ErrorTipMgr>(state, "KVPublic.Login.ErrorTipMgr")
        .Function<&ErrorTipMgr::ShowErrorTipPanel>("ShowErrorTipPanel");
}

}  // namespace

// Binds everything for one Lua state. The order matters where one class names another as its base,
// so add a derived class after its base.
void BindNet(lua::State& state) {
    using KVPublic::KVNet::NetClient;
    using KVPublic::VL::NetClientMgr;
    using KVPublic::VL::NetInterface;
    using KVPublic::VL::VLInterfaceMgr;
    using VAvivozozo::NetworkMgr;
    // NetworkMgr serves as the mark that this state has been bound already, so a second call
    // returns before registering anything. The test is made per state: a new state gets the full
    // set. Nothing else should register NetworkMgr in a state ahead of this function, or the rest
    // would be left out.
    if (state.FindClass(lua::detail::TypeId<NetworkMgr>())) return;
    // Comes first because classes below, starting with NetClient, name engine::Component as their
    // base.
    lua::BindEngine(state);
    BindPubInterface(state);

    lua::Class<NetClient, engine::Component>(state, "KVPublic.KVNet.NetClient");

    // Gives scripts the same packet steps the C++ senders use: PacketPrepare, then the PacketAdd
    // calls in wire order, then PacketSend. The Unpack calls read an incoming message in sequence,
    // so a script handler has to follow the layout exactly. No constructor is offered; the
    // connection a script can create is KVNetClient, which inherits these functions.
    lua::Class<NetInterface>(state, "KVPublic.VL.NetInterface")
        .Function<&NetInterface::SetServerCommandHandler>("SetServerCommandHandler")
        .Function<&NetInterface::SetConnectFailHandler>("SetConnectFailHandler")
        .Function<&NetInterface::SetDisconnectHandler>("SetDisconnectHandler")
        .Function<&NetInterface::SetSeed>("SetSeed")
        .Function<&NetInterface::NakeSendSeed>("NakeSendSeed")
        .Function<&NetInterface::PacketPrepare>("PacketPrepare")
        .Function<&NetInterface::PacketAddI>("PacketAddI")
        .Function<&NetInterface::PacketAddS>("PacketAddS")
        .Function<&NetInterface::PacketAddBinaryS>("PacketAddBinaryS")
        .Function<&NetInterface::PacketSend>("PacketSend")
        .Function<&NetInterface::NakedSendBinaryS>("NakedSendBinaryS")
        .Function<&NetInterface::UnpackInt>("UnpackInt")
        .Function<&NetInterface::UnpackString>("UnpackString")
        .Function<&NetInterface::UnpackBinaryString>("UnpackBinaryString")
        .Function<&NetInterface::Connect>("Connect")
        .Function<&NetInterface::Disconnect>("Disconnect")
        .Function<&NetInterface::IsConnected>("IsConnected")
        .Function<&NetInterface::ProcessServerCommand>("ProcessServerCommand");

    // Created through make_shared because the managers share ownership: NetClientMgr's
    // SetNetInstance takes a shared_ptr, and NetLogin's hop timer watches the connection through a
    // weak_ptr. Defaults{1} fills in the last argument when a script leaves it out.
    lua::Class<KVNetClient, NetInterface>(state, "KVNetClient")
        .Factory([] { return std::make_shared<KVNetClient>(); })
        .Function<&KVNetClient::PacketAddLong>("PacketAddLong")
        .Function<&KVNetClient::PacketAddSL>("PacketAddSL", lua::Defaults{1})
        .Function<&KVNetClient::UnpackSL>("UnpackSL", lua::Defaults{1})
        .Function<&KVNetClient::PacketAddLuaBinaryS>("PacketAddLuaBinaryS", lua::Defaults{1})
        .Function<&KVNetClient::UnPacketLuaBinaryS>("UnPacketLuaBinaryS", lua::Defaults{1})
        .Function<&KVNetClient::PacketJson>("PacketJson", lua::Defaults{1})
        .Function<&KVNetClient::UnPacketJson>("UnPacketJson", lua::Defaults{1})
        .Function<&KVNetClient::PacketAddLuaS>("PacketAddLuaS");

    // The three callback fields belong to the manager object, so their accessors receive the
    // instance, unlike the static ones of NetLogin. Assigning an empty function clears a field.
    VAvivozozo::BindMonoSingleton<NetworkMgr>(state)
        .Function<&NetworkMgr::Init>("Init")
        .Function<&NetworkMgr::GetNetClient>("GetNetClient")
        .Function<&NetworkMgr::GetNetClientInstance>("GetNetClientInstance")
        .Property(
            "onServerCallback", [](NetworkMgr& m) { return View(m.onServerCallback); },
            [](NetworkMgr& m, lua::Function fn) { Assign(m.onServerCallback, std::move(fn)); })
        .Property(
            "onDisconnectCallback", [](NetworkMgr& m) { return View(m.onDisconnectCallback); },
            [](NetworkMgr& m, lua::Function fn) { Assign(m.onDisconnectCallback, std::move(fn)); })
        .Property(
            "onConnectFailCallback", [](NetworkMgr& m) { return View(m.onConnectFailCallback); },
            [](NetworkMgr& m, lua::Function fn) { Assign(m.onConnectFailCallback, std::move(fn)); });

    KVPublic::BindSingleton<VLInterfaceMgr>(state)
        .Function<&VLInterfaceMgr::SetNetInstance>("SetNetInstance")
        .Function<&VLInterfaceMgr::GetNetInstance>("GetNetInstance");
    // The connection set here is the one NetLogin's senders use from then on; replacing it while a
    // gateway hop is waiting makes that hop send nothing. GetNetInstance goes through a lambda
    // whose deduced return type is a value, so Lua receives a shared_ptr of its own and not a
    // reference into the manager.
    KVPublic::BindSingleton<NetClientMgr>(state)
        .Method("SetNetInstance",
                [](NetClientMgr& m, std::shared_ptr<NetInterface> c) { m.SetNetInstance(std::move(c)); })
        .Method("GetNetInstance", [](NetClientMgr& m) { return m.GetNetInstance(); });

    // The sub ids a script can name when registering handlers. NetLogin::Init takes GS2C_PUBLOGIN
    // and GS2C_PUBLOGIN_QUICK_KEY for itself. These members are separate from NetLogin's static
    // integers of the same names: changing one of those leaves the enumeration, and the handlers
    // registered by it, as they were.
    lua::Enum<VLPublicMsgType>(state, "VLPublicMsgType",
                               {
                                   {"GS2C_SUB_MACCOUNT", VLPublicMsgType::GS2C_SUB_MACCOUNT},
                                   {"GS2C_SUB_CHAT", VLPublicMsgType::GS2C_SUB_CHAT},
                                   {"GS2C_SUB_REPORT", VLPublicMsgType::GS2C_SUB_REPORT},
                                   {"GS2C_PROMPT_BOX", VLPublicMsgType::GS2C_PROMPT_BOX},
                                   {"GS2C_PUBLOGIN_QUICK_KEY", VLPublicMsgType::GS2C_PUBLOGIN_QUICK_KEY},
                                   {"GS2C_SUB_SUICIDESRV", VLPublicMsgType::GS2C_SUB_SUICIDESRV},
                                   {"GS2C_RESTORESRV", VLPublicMsgType::GS2C_RESTORESRV},
                                   {"GS2C_RENAME", VLPublicMsgType::GS2C_RENAME},
                                   {"GS2C_SUB_FORUM", VLPublicMsgType::GS2C_SUB_FORUM},
                                   {"GS2C_SUB_IDENTITY_AUTH", VLPublicMsgType::GS2C_SUB_IDENTITY_AUTH},
                                   {"GS2C_SUB_PUNISH", VLPublicMsgType::GS2C_SUB_PUNISH},
                                   {"GS2C_MAIL", VLPublicMsgType::GS2C_MAIL},
                                   {"GS2C_QUEUE", VLPublicMsgType::GS2C_QUEUE},
                                   {"GS2C_PUBLOGIN", VLPublicMsgType::GS2C_PUBLOGIN},
                               });
    // Returns its argument; the work lies in the conversion on the way in, which turns a Lua
    // function into a NetMsgDelegate that the script can keep as a value.
    lua::GlobalFunction(state, "NetMsgDelegate", [](NetMsgDelegate handler) { return handler; });
    // GS2CPublic takes a pointer in C++, so the lambda passes the address of the object the script
    // hands over, as the NetLogin handlers' bindings do.
    KVPublic::BindSingleton<VLPublicProtocol>(state, "VLPublicProtocol")
        .Function<&VLPublicProtocol::RegisterMsgHandler>("RegisterMsgHandler")
        .Function<&VLPublicProtocol::UnRegisterMsgHandler>("UnRegisterMsgHandler")
        .Method("GS2CPublic", [](VLPublicProtocol& p, NetInterface& netObj) { p.GS2CPublic(&netObj); });

    // Uses the BindSingleton of VAvivozozo, not the one of KVPublic used for the classes above;
    // the two are separate templates for separate singleton bases. The bOutTest field is bound
    // next to IsOutTest and SetOutTest, so scripts can also reach it without those calls.
    VAvivozozo::BindSingleton<RPInterface>(state, "RPInterface")
        .Function<&RPInterface::GetGameGate>("GetGameGate")
        .Function<&RPInterface::GetRoleName>("GetRoleName")
        .Function<&RPInterface::GetRoleID>("GetRoleID")
        .Function<&RPInterface::GetAccountID>("GetAccountID")
        .Function<&RPInterface::IsInnerNet>("IsInnerNet")
        .Function<&RPInterface::IsOutTest>("IsOutTest")
        .Function<&RPInterface::SetOutTest>("SetOutTest")
        .Function<&RPInterface::IsOverseas>("IsOverseas")
        .Function<&RPInterface::GetLanguage>("GetLanguage")
        .Function<&RPInterface::ShowPrompt>("ShowPrompt")
        .Function<&RPInterface::GetServerName>("GetServerName")
        .Function<&RPInterface::GetPlatForm>("GetPlatForm")
        .Function<&RPInterface::GetAppVersion>("GetAppVersion")
        .Function<&RPInterface::GetScriptVersion>("GetScriptVersion")
        .Function<&RPInterface::GetPatchVersion>("GetPatchVersion")
        .Function<&RPInterface::GetClientName>("GetClientName")
        .Function<&RPInterface::GetJQID>("GetJQID")
        .Function<&RPInterface::GetGSID>("GetGSID")
        .Function<&RPInterface::GetKGWToken>("GetKGWToken")
        .Function<&RPInterface::GetUID>("GetUID")
        .Function<&RPInterface::GetLan>("GetLan")
        .Function<&RPInterface::ChangeGSID>("ChangeGSID")
        .Function<&RPInterface::GetNetObj>("GetNetObj")
        .Function<&RPInterface::GetServerID>("GetServerID")
        .Field("bOutTest", &RPInterface::bOutTest);

    // The gateway records go before the client whose functions take and return them. BindLogin's
    // handlers take a NetInterface, which is registered further up.
    BindKgwRecords(state);
    BindKgwClient(state);
    BindQueue(state);
    BindWebRequests(state);
    BindLogin(state);
}
