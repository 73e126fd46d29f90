#pragma once
// KVPublic::VL::Login::NetLogin: the client's side of the game server's login, spoken on the public command
// 209 under the sub id 224, and of its quick reconnect (server sub id 72, client sub id 66 right after the
// command). It builds every client message, reads every server message, answers the server's hello by itself
// (the first draw of PseudoRandom seeded with the hello's seed, and the access gateway's token), requests
// one summary per role of a received role list, and hands everything else to the scripts through the
// callbacks they store in its static fields. It also makes the gateway hop that comes first: Connect opens
// the connection to the access gateway and, one second later (TimerManager, scaled time), sends the goal
// server's address raw as the 8-byte GoalAddressPreamble.
//
// Init (run once, at creation) registers GS2CLogin for VLPublicMsgType::GS2C_PUBLOGIN and GS2CQuickKey for
// VLPublicMsgType::GS2C_PUBLOGIN_QUICK_KEY; the message-type fields are read at every message, so a script
// changing one changes the wire. A callback not set is skipped. Senders take the connection NetClientMgr
// holds at the moment they run and fail with engine::InvalidOperation("no game connection") without one.
// The stored login (Account .. Result) is kept for the quick-login resend after every hello.
//
// Changes against the protocol as the game describes it, each closing a fault:
// - The hop's timer belongs to the connection it was started for: it sends only while NetClientMgr still
//   holds that connection, and a new Connect cancels the previous hop's timer (a stale preamble would
//   otherwise reach a newer connection first).
// - Connect checks the goal before it opens anything: "" means no preamble; otherwise an IPv4 text and a port
//   0..65535, else an engine::ArgumentError (an IPv6 goal too: the 8-byte preamble names no family).
// - The account message is computed and checked whole before the packet is begun; a version part wider
//   than its field is refused like a malformed version; a device without a qualifying IPv4 address sends
//   0.0.0.0.
// - The token's, the identifier's and the name's lengths are UTF-8 byte counts; a text too long for its
//   length field is refused (engine::ArgumentError) and nothing is sent.
// - The quick key's log line shows the key as "****"; no password, password field, key or token reaches a
//   log line.
// - Quick login on with no account login stored yet: the hello answer alone goes out.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"
#include "framework/sdk/Singleton.h"
#include "net/vl/NetInterface.h"

namespace KVPublic {
class PubTimer;
}

namespace KVPublic::VL::Login {

class NetLogin : public KVPublic::Singleton<NetLogin> {
public:
    // ---- the message numbers (all read and written by the scripts)
    static inline int32_t GS2C_GAME_PUBLIC = 209;  // not read here
    static inline int32_t C2GS_GAME_PUBLIC = 209;
    static inline int32_t GS2C_PUBLOGIN = 224;  // not read here: Init registers the enumeration member
    static inline int32_t GS2C_PUBLOGIN_HELLO = 1;
    static inline int32_t GS2C_PUBLOGIN_EXTRA = 2;
    static inline int32_t GS2C_PUBLOGIN_BRIEF_LIST = 3;
    static inline int32_t GS2C_PUBLOGIN_BRIEF_INFO = 4;
    static inline int32_t GS2C_PUBLOGIN_lOGIN_SUCCESS = 5;
    static inline int32_t GS2C_PUBLOGIN_SKIP = 6;
    static inline int32_t GS2C_PUBLOGIN_ERR = 7;
    static inline int32_t C2GS_PUBLOGIN = 224;
    static inline int32_t C2GS_PUBLOGIN_ANSWERHELLO = 1;
    static inline int32_t C2GS_PUBLOGIN_ACCOUNT = 2;
    static inline int32_t C2GS_PUBLOGIN_BRIEF_INFO = 3;
    static inline int32_t C2GS_PUBLOGIN_PLAYER_ADD = 4;
    static inline int32_t C2GS_PUBLOGIN_PLAYER_LOGIN = 5;
    static inline int32_t C2GS_PUBLOGIN_SKIP_LOGIN = 6;
    static inline int32_t C2GS_PUBLOGIN_SUB_QUITGAME = 7;
    static inline int32_t GS2C_PUBLOGIN_QUICK_KEY = 72;
    static inline int32_t C2GS_PUBLOGIN_QUICK_LOGIN = 66;

    // ---- the scripts' callbacks
    static inline std::function<void(const std::vector<int32_t>&)> OnGetBriefListCallback;
    static inline std::function<void(int32_t, const std::string&)> OnBriefInfoCallback;
    static inline std::function<void(int32_t)> OnLoginSucceedCallback;
    static inline std::function<void(int32_t)> OnLoginFailCallback;
    static inline std::function<void(int32_t)> OnQuickLoginSucceedCallback;
    static inline std::function<void()> OnQuickLoginFailCallback;
    static inline std::function<void()> OnWithoutQuickLoginCallback;
    static inline std::function<void()> OnConnectedGameServerHandler;
    // (server text, second integer, first integer, key)
    static inline std::function<void(const std::string&, int32_t, int32_t, const std::string&)>
        OnLoginSkipCallback;

    // ---- quick reconnect
    static inline int32_t QuickKey = 0;     // the last key the server handed out; 0: none
    static inline bool QuickLogin = false;  // resend the stored account login after every hello

    // ---- the last account login, for the resend (kept in memory only, never logged)
    std::string Account;
    std::string Password;
    int32_t EncryptVer = 0;
    std::string Result;

    void Init() override;

    // Handlers of sub ids 224 and 72: the connection, positioned after the sub id.
    void GS2CLogin(KVPublic::VL::NetInterface* netObj);
    void GS2CQuickKey(KVPublic::VL::NetInterface* netObj);

    // The gateway hop (above). An empty goal opens the connection and sends no preamble.
    void Connect(const std::string& directIp, int32_t directPort, const std::string& goalIp,
                 int32_t goalPort);
    // The preamble for the goal on the registered connection (the direct address is not used); nothing for an
    // empty goal.
    void DelayConnect(const std::string& directIp, int32_t directPort, const std::string& goalIp,
                      int32_t goalPort);

    // ---- senders of sub id 224
    void C2SAnswerHello(int32_t iSeed);
    void C2SLoginAccount(const std::string& acc, const std::string& pass, int32_t ver,
                         const std::string& result = "{}");
    void C2SRequestPlayerInfo(int32_t playerID);
    void C2SAccountAdd(const std::string& Name);
    void C2SAccountLogin(int32_t PlayerID);
    void C2SSkipLogin(int32_t loginIndex, const std::string& loginkey);
    void C2SLoginQuit();

    // ---- quick reconnect, sub id 66
    void SetQuickLogin(bool enable) { QuickLogin = enable; }
    // Sent only while QuickKey is not 0.
    void C2SLoginQuick(int32_t playerID);
    void C2SQuitGame();

    // The MD5 digest's bytes with their two halves swapped, then 6 zero bytes (22 in all).
    static engine::Bytes CompressMD5Pwd(engine::ByteView bytes);
    // The MD5 digest as 32 lower-case hexadecimal digits.
    static std::string GetMD5Hash(engine::ByteView bytes);

    // The preamble's 8 bytes: the IPv4 address in network order, then the port as a little-endian int32.
    // An engine::ArgumentError for anything but an IPv4 text and a port 0..65535.
    static std::array<uint8_t, 8> GoalAddressPreamble(std::string_view goalIp, int32_t goalPort);

private:
    static void ColorLog(std::string_view color, std::string_view msg);
    static KVPublic::VL::NetInterface& Connection();
    // A packet of C2GS_GAME_PUBLIC begun on the registered connection with the sub id and the type.
    static KVPublic::VL::NetInterface& Begin(int32_t sub, int32_t type);

    void OnRoleList(KVPublic::VL::NetInterface& netObj);

    std::shared_ptr<KVPublic::PubTimer> m_hopTimer;
    bool m_hasStoredLogin = false;
};

}  // namespace KVPublic::VL::Login
