/*
 * Drives the client's half of the login conversation. Incoming packets arrive through the two
 * handlers that Init registers; each reads a type byte, takes that type's fields in wire order and
 * passes them to a script callback. Outgoing messages start in Begin, which writes the command,
 * sub id and type; the sender then appends its fields and ends with PacketSend. On a new
 * connection, Connect comes first and schedules the goal preamble. The server's hello is then
 * answered, with the stored account login behind it when quick login is on. The stored account
 * fields and the quick key are the state carried from one connection to the next.
 */
#include "net/login/NetLogin.h"

#include "native/knet/GoalAddressPreamble.h"

#include <charconv>
#include <optional>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Network.h"
#include "engine/text/Text.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/TimerManager.h"
#include "net/IPHelper.h"
#include "net/PseudoRandom.h"
#include "net/VLPublicProtocol.h"
#include "net/login/ErrorTipMgr.h"
#include "net/vl/NetClientMgr.h"

namespace KVPublic::VL::Login {

namespace {

// Fixed field widths in bytes; these texts travel without a length in front. kLoginKeyWidth is
// used for reading the key of a skip message and for sending one in C2SSkipLogin, so both
// directions change with it.
constexpr int32_t kAccountWidth = 53;
constexpr int32_t kPasswordWidth = 22;
constexpr int32_t kLoginKeyWidth = 20;
constexpr float kHopDelaySeconds = 1.0f;

// Quick-reconnect message types, both directions.
constexpr int32_t kQuickKey = 1, kQuickAccepted = 2, kQuickRefused = 3, kQuickNotNeeded = 4;
// The client's types under its quick-reconnect sub id. They overlap the server's numbers: 2 is
// kQuickAccepted when received and kLoginQuick when sent, so the two sets are not interchangeable.
constexpr int32_t kQuitGame = 1, kLoginQuick = 2;

// Throws in place of returning null, so callers use the reference unchecked. The interface is
// fetched anew on each call and not cached here.
KVPublic::IPubInterface& Host() {
    KVPublic::IPubInterface* host = KVPublic::PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!host) throw engine::InvalidOperation("no host interface: the network set-up has not run");
    return *host;
}

// A text's byte count for a length field of `width` bytes; an engine::ArgumentError naming `what` (never the
// text, which may be a credential) when it does not fit.
int32_t LengthFor(std::string_view text, int width, std::string_view what) {
    // Width 1 gives 255 and width 2 gives 65535. The shift is only defined while 8 * width stays
    // below the bit count of size_t; callers here pass 1 or 2.
    const size_t largest = (size_t{1} << (8 * width)) - 1;
    if (text.size() > largest)
        throw engine::ArgumentError(std::string(what) + " has " + std::to_string(text.size()) +
                                    " bytes, more than its length field of " + std::to_string(width) +
                                    (width == 1 ? " byte" : " bytes") + " holds; nothing was sent");
    return static_cast<int32_t>(text.size());
}

// Holds parts already checked by ParseVersion; AddVersion relies on those ranges when it writes
// one, one and two bytes.
struct Version {
    int32_t a = 0, b = 0, c = 0;
};

// "a.b.c" (further parts ignored) with a and b within a byte and c within two.
Version ParseVersion(std::string_view text, std::string_view what) {
    int32_t parts[3] = {};
    std::string_view rest = text;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        const size_t dot = rest.find('.');
        ok = i == 2 || dot != std::string_view::npos;
        const std::string_view part = rest.substr(0, dot);
        const char* end = part.data() + part.size();
        auto [stop, ec] = std::from_chars(part.data(), end, parts[i]);
        // The number must fill its part completely: "3a" stops early and is refused, as are an
        // empty part, a leading space and a value too large for int32. "-1" does parse and falls
        // to the range test, as does 256 in either of the first two parts.
        ok = ok && !part.empty() && ec == std::errc() && stop == end && parts[i] >= 0 &&
             parts[i] <= (i < 2 ? 0xFF : 0xFFFF);
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    if (!ok)
        throw engine::ArgumentError(std::string(what) + " \"" + std::string(text) +
                                    "\" is not three dot-separated decimal numbers within 255.255.65535; "
                                    "the account login was not sent");
    return {parts[0], parts[1], parts[2]};
}

void AddVersion(KVPublic::VL::NetInterface& net, const Version& v) {
    net.PacketAddI(v.a, 1);
    net.PacketAddI(v.b, 1);
    net.PacketAddI(v.c, 2);
}

// An absent address and an unreadable one are different cases: the first becomes zeros, the second
// throws before C2SLoginAccount has begun its packet.
std::array<uint8_t, 4> DeviceAddress() {
    const std::string text = IPHelper::GetIPAddress(IPHelper::ADDRESSFAM::IPv4).value_or(std::string());
    if (text.empty()) return {0, 0, 0, 0};  // no qualifying address: the login still goes out
    std::optional<std::array<uint8_t, 4>> bytes = engine::net::ParseIPv4(text);
    if (!bytes)
        throw engine::ArgumentError("the device address \"" + text +
                                    "\" is not four dot-separated numbers; the account login was not sent");
    return *bytes;
}

}  // namespace

// The lambdas capture nothing and look the singleton up for each message. The null check on the
// connection is left to the handlers.
void NetLogin::Init() {
    VLPublicProtocol& table = VLPublicProtocol::GetInstance();
    table.RegisterMsgHandler(VLPublicMsgType::GS2C_PUBLOGIN,
                             [](KVPublic::VL::NetInterface* n) { NetLogin::GetInstance().GS2CLogin(n); });
    table.RegisterMsgHandler(VLPublicMsgType::GS2C_PUBLOGIN_QUICK_KEY,
                             [](KVPublic::VL::NetInterface* n) { NetLogin::GetInstance().GS2CQuickKey(n); });
}

// Writes msg as it is given, so a caller must mask credentials before passing them in, as
// GS2CQuickKey does with the key.
void NetLogin::ColorLog(std::string_view color, std::string_view msg) {
    engine::log::Info("<color=" + std::string(color) + ">" + std::string(msg) + "</color>");
}

// The reference is borrowed from the shared pointer NetClientMgr holds. Use it within the current
// call and don't store it, since the manager may be given another connection later.
KVPublic::VL::NetInterface& NetLogin::Connection() {
    const std::shared_ptr<NetInterface>& net = NetClientMgr::GetInstance().GetNetInstance();
    if (!net) throw engine::InvalidOperation("no game connection");
    return *net;
}

// Opens the packet; the caller appends its fields in order and must finish with PacketSend. Both
// numbers go out as one byte each. Checks that can throw belong before this call, so that a
// refusal doesn't leave an open packet behind.
NetInterface& NetLogin::Begin(int32_t sub, int32_t type) {
    NetInterface& net = Connection();
    net.PacketPrepare(C2GS_GAME_PUBLIC);
    net.PacketAddI(sub, 1);
    net.PacketAddI(type, 1);
    return net;
}

// ---- the gateway hop

std::array<uint8_t, 8> NetLogin::GoalAddressPreamble(std::string_view goalIp, int32_t goalPort) {
    std::optional<engine::net::IpAddress> address = engine::net::IpAddress::Parse(goalIp);
    if (!address)
        throw engine::ArgumentError("the goal address \"" + std::string(goalIp) + "\" is not an IP address");
    if (address->family != engine::net::IpAddress::Family::V4)
        throw engine::ArgumentError("the goal address \"" + std::string(goalIp) +
                                    "\" is IPv6; the gateway's preamble carries IPv4 goals only");
    if (goalPort < 0 || goalPort > 0xFFFF)
        throw engine::ArgumentError("the goal port " + std::to_string(goalPort) + " is outside 0 to 65535");
    knet::GoalAddressPreamble preamble;
    for (int i = 0; i < 4; ++i)
        preamble.address[i] = address->bytes[i];
    // The port is already known to fit 0..65535, so the upper two of its four bytes are zero: 8080
    // is 0x1F90 and is laid out as 90 1F 00 00.
    preamble.port = goalPort;
    return preamble.Encode();
}

void NetLogin::Connect(const std::string& directIp, int32_t directPort, const std::string& goalIp,
                       int32_t goalPort) {
    NetInterface& net = Connection();
    // Called only for its exceptions; the bytes are dropped and DelayConnect builds them again.
    // Since this and Connection() run first, a refused call leaves an earlier hop's timer in
    // place.
    if (!goalIp.empty()) GoalAddressPreamble(goalIp, goalPort);  // refuses a bad goal before anything opens
    if (m_hopTimer) {
        if (auto* timers = KVPublic::TimerManager::Instance()) timers->RemoveTimer(m_hopTimer);
        m_hopTimer = nullptr;
    }
    net.Connect(directIp, directPort);
    engine::log::Info("连接中");
    // A weak pointer, so that a waiting timer does not keep a replaced connection alive.
    std::weak_ptr<NetInterface> hopConnection = NetClientMgr::GetInstance().GetNetInstance();
    KVPublic::TimerManager* timers = KVPublic::TimerManager::Instance();
    // Without a timer manager the connection stays open but no preamble follows.
    if (!timers) return;
    // The texts are captured by value because the caller's strings may be gone when the timer
    // fires.
    m_hopTimer = timers->AddTimer(kHopDelaySeconds, false,
                                  [this, hopConnection, directIp, directPort, goalIp, goalPort] {
                                      // Cleared before anything else, so a later Connect does not
                                      // try to remove a timer that has already fired.
                                      m_hopTimer = nullptr;
                                      std::shared_ptr<NetInterface> started = hopConnection.lock();
                                      if (!started || started != NetClientMgr::GetInstance().GetNetInstance())
                                          return;  // set up anew since
                                      DelayConnect(directIp, directPort, goalIp, goalPort);
                                  });
}

// Scripts can call this directly as well, without Connect's check, so the goal is validated again
// here and a bad one throws before any byte is sent.
void NetLogin::DelayConnect(const std::string&, int32_t, const std::string& goalIp, int32_t goalPort) {
    if (goalIp.empty()) return;
    const std::array<uint8_t, 8> preamble = GoalAddressPreamble(goalIp, goalPort);
    NetInterface& net = Connection();
    net.NakedSendBinaryS(engine::ByteView(preamble.data(), preamble.size()),
                         static_cast<int32_t>(preamble.size()));
    net.ProcessServerCommand();
}

// ---- server messages

void NetLogin::GS2CLogin(NetInterface* netObj) {
    if (!netObj) return;
    NetInterface& net = *netObj;
    // An if chain because the type numbers are variables, which case labels can't be; if a script
    // makes two of them equal, the earlier branch wins. Each branch must unpack its fields in
    // exactly this order and width, since every read moves the position for the next. An unknown
    // type is ignored after its type byte.
    const int32_t type = net.UnpackInt(1);
    if (type == GS2C_PUBLOGIN_HELLO) {
        const int32_t seed = net.UnpackInt(4);
        // The seed is sent back and set on the connection before C2SAnswerHello builds its packet;
        // keep this order.
        net.NakeSendSeed(seed);
        net.SetSeed(seed);
        C2SAnswerHello(seed);
        // The flag is set only by C2SLoginAccount. A script that merely fills in Account and
        // Password does not cause a resend.
        if (QuickLogin && m_hasStoredLogin) {
            // Local copies, because C2SLoginAccount assigns its parameters to these same members.
            const std::string acc = Account, pass = Password, result = Result;
            C2SLoginAccount(acc, pass, EncryptVer, result);
        }
    } else if (type == GS2C_PUBLOGIN_EXTRA) {
        // Both values are unused but still have to be unpacked to move past them.
        net.UnpackInt(4);
        const int32_t n = net.UnpackInt(2);
        net.UnpackBinaryString(n);
        // The callback is copied before the call, here and in the other branches, so a script may
        // replace or clear the field from inside the running callback.
        if (auto callback = OnConnectedGameServerHandler) callback();
    } else if (type == GS2C_PUBLOGIN_BRIEF_LIST) {
        OnRoleList(net);
    } else if (type == GS2C_PUBLOGIN_BRIEF_INFO) {
        const int32_t id = net.UnpackInt(4);
        const int32_t n = net.UnpackInt(2);
        const std::string info = net.UnpackString(n);
        ColorLog("yellow", "player id: " + std::to_string(id) + ", info: " + info);
        if (auto callback = OnBriefInfoCallback) callback(id, info);
    } else if (type == GS2C_PUBLOGIN_lOGIN_SUCCESS) {
        const int32_t value = net.UnpackInt(4);
        ColorLog("cyan", "登陆成功");
        if (auto callback = OnLoginSucceedCallback) callback(value);
    } else if (type == GS2C_PUBLOGIN_SKIP) {
        // The key has a fixed width, the server text a one-byte length before it. The callback
        // receives the values in another order than the wire: server, b, a, key.
        const int32_t a = net.UnpackInt(4);
        const std::string key = net.UnpackString(kLoginKeyWidth);
        const int32_t n = net.UnpackInt(1);
        const std::string server = net.UnpackString(n);
        const int32_t b = net.UnpackInt(4);
        net.UnpackInt(4);
        ColorLog("cyan", "登录切服");
        if (auto callback = OnLoginSkipCallback) callback(server, b, a, key);
    } else if (type == GS2C_PUBLOGIN_ERR) {
        // The tip is shown before the callback runs, so a script need not show it itself. Code 0
        // shows no tip but still reaches the callback.
        const int32_t code = net.UnpackInt(2);
        ColorLog("cyan", "登陆错误：" + std::to_string(code));
        KVPublic::Login::ErrorTipMgr::GetInstance().ShowErrorTipPanel(code);
        if (auto callback = OnLoginFailCallback) callback(code);
    }
}

void NetLogin::OnRoleList(NetInterface& net) {
    engine::log::Info("得到一份角色列表");
    const int32_t n = net.UnpackInt(1);
    std::vector<int32_t> roles;
    roles.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        roles.push_back(net.UnpackInt(4));
    // The inner call reads the two-byte length, the outer one skips that many bytes.
    net.UnpackBinaryString(net.UnpackInt(2));
    // The scripts get the ids before the summaries are requested. The vector is local, so a
    // callback that wants the ids later must copy them. Each summary comes back as its own
    // GS2C_PUBLOGIN_BRIEF_INFO message.
    if (auto callback = OnGetBriefListCallback) callback(roles);
    for (int32_t id : roles) {
        C2SRequestPlayerInfo(id);
        ColorLog("white", "player id: " + std::to_string(id));
    }
}

void NetLogin::GS2CQuickKey(NetInterface* netObj) {
    if (!netObj) return;
    NetInterface& net = *netObj;
    const int32_t type = net.UnpackInt(1);
    if (type == kQuickKey) {
        QuickKey = net.UnpackInt(4);
        const int32_t keyType = net.UnpackInt(1);
        ColorLog("yellow", "quick key: ****, type: " + std::to_string(keyType));  // the key resumes a login
    } else if (type == kQuickAccepted) {
        const int32_t logoutType = net.UnpackInt(1);
        ColorLog("yellow", "logout type: " + std::to_string(logoutType));
        // The key is spent before the callback runs, so a C2SLoginQuick from inside it sends
        // nothing. A refusal leaves the key in place.
        QuickKey = 0;
        if (auto callback = OnQuickLoginSucceedCallback) callback(logoutType);
    } else if (type == kQuickRefused) {
        ColorLog("yellow", "瞬连失败");
        if (auto callback = OnQuickLoginFailCallback) callback();
    } else if (type == kQuickNotNeeded) {
        ColorLog("yellow", "无需瞬连");
        if (auto callback = OnWithoutQuickLoginCallback) callback();
    }
}

// ---- senders

void NetLogin::C2SAnswerHello(int32_t iSeed) {
    // The token is fetched and measured before Begin, so a missing host interface or an overlong
    // token throws with no packet open.
    const std::string token = Host().GetKGWToken();
    const int32_t t = LengthFor(token, 1, "the gateway token");
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_ANSWERHELLO);
    net.PacketAddI(KVPublic::PseudoRandom::HelloAnswer(iSeed), 4);
    net.PacketAddI(t, 1);
    net.PacketAddS(token, t);
    net.PacketSend();
}

void NetLogin::C2SLoginAccount(const std::string& acc, const std::string& pass, int32_t ver,
                               const std::string& result) {
    // Stored ahead of the checks, so a login refused further down is still the one resent after
    // the next hello.
    Account = acc;
    Password = pass;
    EncryptVer = ver;
    Result = result;
    m_hasStoredLogin = true;

    // Everything is computed and checked before the packet is begun: a refusal leaves nothing half-built.
    KVPublic::IPubInterface& host = Host();
    const std::string uid = host.GetUID();
    // Starts as 22 zero bytes, so a short password is padded: with ver 0, "abc" gives three bytes
    // and 19 zeros. Only ver 1 sends the transformed digest.
    engine::Bytes password(kPasswordWidth, 0);
    if (ver == 1) {
        password = CompressMD5Pwd(engine::ToBytes(pass));
    } else {
        const size_t n = std::min(pass.size(), password.size());  // cut at the server's field width
        std::copy_n(reinterpret_cast<const uint8_t*>(pass.data()), n, password.begin());
    }
    const Version script = ParseVersion(host.GetScriptVersion(), "the script version");
    const Version patch = ParseVersion(host.GetPatchVersion(), "the patch version");
    const Version app = ParseVersion(host.GetAppVersion(), "the application version");
    const std::array<uint8_t, 4> device = DeviceAddress();
    const int32_t platform = host.GetPlatForm();
    const int32_t u = LengthFor(uid, 1, "the device identifier");
    const int32_t r = LengthFor(result, 2, "the result text");

    // Order and widths are the message layout. The widths add up to 96 + u + r bytes after the
    // type: 53 + 22 + 1 + 12 + 4 + 1 fixed, then 1 + u and 2 + r. With a 36-byte uid and the
    // result "{}" that is 134.
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_ACCOUNT);
    net.PacketAddS(acc, kAccountWidth);
    net.PacketAddBinaryS(password, kPasswordWidth);
    net.PacketAddI(ver, 1);
    AddVersion(net, script);
    AddVersion(net, patch);
    AddVersion(net, app);
    for (uint8_t b : device)
        net.PacketAddI(b, 1);
    net.PacketAddI(platform, 1);
    net.PacketAddI(u, 1);
    net.PacketAddS(uid, u);
    net.PacketAddI(r, 2);
    net.PacketAddS(result, r);
    net.PacketSend();
}

// The two directions are numbered separately: by default this request is type 3 and its reply type
// 4.
void NetLogin::C2SRequestPlayerInfo(int32_t playerID) {
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_BRIEF_INFO);
    net.PacketAddI(playerID, 4);
    net.PacketSend();
}

void NetLogin::C2SAccountAdd(const std::string& Name) {
    const int32_t n = LengthFor(Name, 2, "the role name");
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_PLAYER_ADD);
    net.PacketAddI(n, 2);
    net.PacketAddS(Name, n);
    net.PacketSend();
}

void NetLogin::C2SAccountLogin(int32_t PlayerID) {
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_PLAYER_LOGIN);
    net.PacketAddI(PlayerID, 4);
    net.PacketSend();
}

void NetLogin::C2SSkipLogin(int32_t loginIndex, const std::string& loginkey) {
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_SKIP_LOGIN);
    net.PacketAddI(loginIndex, 4);
    net.PacketAddS(loginkey, kLoginKeyWidth);
    net.PacketSend();
}

// Consists of the sub id and type alone. C2SQuitGame is a different message, under the
// quick-reconnect sub id and carrying the key.
void NetLogin::C2SLoginQuit() {
    NetInterface& net = Begin(C2GS_PUBLOGIN, C2GS_PUBLOGIN_SUB_QUITGAME);
    net.PacketSend();
}

// Does not clear the key; GS2CQuickKey does so once the server accepts, which leaves the key
// usable for another try after a refusal.
void NetLogin::C2SLoginQuick(int32_t playerID) {
    if (QuickKey == 0) return;  // no key: nothing to present
    NetInterface& net = Begin(C2GS_PUBLOGIN_QUICK_LOGIN, kLoginQuick);
    net.PacketAddI(QuickKey, 4);
    net.PacketAddI(playerID, 4);
    net.PacketSend();
}

// Unlike C2SLoginQuick this is sent without a key too; the field is then 0.
void NetLogin::C2SQuitGame() {
    NetInterface& net = Begin(C2GS_PUBLOGIN_QUICK_LOGIN, kQuitGame);
    net.PacketAddI(QuickKey, 4);
    net.PacketSend();
}

// ---- the password transformation

std::string NetLogin::GetMD5Hash(engine::ByteView bytes) {
    // Whatever std::exception the hashing or formatting throws leaves as engine::Error with the
    // cause appended, so callers meet one type.
    try {
        const engine::crypto::Md5Digest digest = engine::crypto::Md5(bytes);
        return engine::text::HexLower(engine::ByteView(digest.data(), digest.size()));
    } catch (const std::exception& e) {
        throw engine::Error(std::string("GetMD5HashFromFile() fail, error:") + e.what());
    }
}

engine::Bytes NetLogin::CompressMD5Pwd(engine::ByteView bytes) {
    const std::string hex = GetMD5Hash(bytes);
    // Valid for 0-9 and a-f only, which is what HexLower delivers; upper-case digits would come
    // out wrong.
    auto digit = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    engine::Bytes out(kPasswordWidth, 0);
    // The second digit of each pair becomes the high half: "a3" turns into 0x3A. The 32 digits
    // fill bytes 0 to 15, and bytes 16 to 21 keep their zeros.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out[i / 2] = static_cast<uint8_t>(digit(hex[i + 1]) << 4 | digit(hex[i]));
    return out;
}

}  // namespace KVPublic::VL::Login
