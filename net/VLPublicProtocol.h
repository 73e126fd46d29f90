#pragma once
// VLPublicProtocol: the handler table of the public command 209, which carries the traffic of the SDK's
// modules (login, quick reconnect, login queue, account operations, payment) behind a one-byte sub id. Each
// module registers one handler for its sub id; the scripts hand every packet of command 209 to GS2CPublic,
// which reads the sub id, writes "GS2C：0x<sub in lower-case hexadecimal>" to the engine log (built only when
// the SDK's log level lets it through) and calls the handler with the connection, positioned after the sub
// id.
//
// A second registration of an id keeps the first handler and writes "重复的网络事件监听, id=<name>", the
// name being the member of VLPublicMsgType when the id names one, else its decimal value. The table lives for
// the whole run; handlers take the connection at each call, so they work across network set-ups.
//
// Changes against the table as the game describes it, each closing a fault:
// - Ids outside 0..255 are refused with one warning (the sub id is one byte on the wire; a wider id cut to 16
//   bits would take the place of another id).
// - The handler is copied out of the table before it is called, so it may register or unregister ids; an
//   exception escaping it is one engine exception line and the dispatch returns normally.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "framework/sdk/Singleton.h"
#include "net/vl/NetInterface.h"

// The sub ids the game knows; the registration takes any other value unchanged.
enum class VLPublicMsgType : int32_t {
    GS2C_SUB_MACCOUNT = 7,
    GS2C_SUB_CHAT = 34,
    GS2C_SUB_REPORT = 64,
    GS2C_PROMPT_BOX = 68,
    GS2C_PUBLOGIN_QUICK_KEY = 72,
    GS2C_SUB_SUICIDESRV = 73,
    GS2C_RESTORESRV = 80,
    GS2C_RENAME = 84,
    GS2C_SUB_FORUM = 85,
    GS2C_SUB_IDENTITY_AUTH = 86,
    GS2C_SUB_PUNISH = 89,
    GS2C_MAIL = 90,
    GS2C_QUEUE = 92,
    GS2C_PUBLOGIN = 224,
};

// The member's name, none for a value the enumeration does not name.
std::optional<std::string_view> MemberName(VLPublicMsgType id);

// A handler of one sub id: the connection, positioned after the sub id.
using NetMsgDelegate = std::function<void(KVPublic::VL::NetInterface* netObj)>;

class VLPublicProtocol : public KVPublic::Singleton<VLPublicProtocol> {
public:
    void RegisterMsgHandler(VLPublicMsgType cmdID, NetMsgDelegate handler);
    void UnRegisterMsgHandler(VLPublicMsgType cmdID);
    // Dispatches one received packet of command 209 (nothing for a null connection).
    void GS2CPublic(KVPublic::VL::NetInterface* netObj);

    bool IsRegistered(VLPublicMsgType cmdID) const;

private:
    std::map<uint16_t, NetMsgDelegate> _netMsgHandlers;
};
