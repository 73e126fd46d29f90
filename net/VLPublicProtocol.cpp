/*
 * Dispatches public messages by a one-byte sub id to handlers kept in a map. Registration fills
 * the map with at most one handler per id, and GS2CPublic reads the id from the connection, looks
 * it up and passes the same connection on, so the handler continues reading right after the id.
 * Handler exceptions are logged and go no further.
 */
#include "net/VLPublicProtocol.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "framework/sdk/Log.h"

namespace {

constexpr int32_t kLargestSubId = 255;

// The enum can hold values cast from arbitrary integers, so the range is checked on the number
// itself and not on the named members.
bool InRange(VLPublicMsgType id) {
    const auto v = static_cast<int32_t>(id);
    return v >= 0 && v <= kLargestSubId;
}

}  // namespace

// An id may be valid without having a name, and callers then fall back to its number. The views
// point at string literals and stay valid for the whole run.
std::optional<std::string_view> MemberName(VLPublicMsgType id) {
    switch (id) {
        case VLPublicMsgType::GS2C_SUB_MACCOUNT:
            return "GS2C_SUB_MACCOUNT";
        case VLPublicMsgType::GS2C_SUB_CHAT:
            return "GS2C_SUB_CHAT";
        case VLPublicMsgType::GS2C_SUB_REPORT:
            return "GS2C_SUB_REPORT";
        case VLPublicMsgType::GS2C_PROMPT_BOX:
            return "GS2C_PROMPT_BOX";
        case VLPublicMsgType::GS2C_PUBLOGIN_QUICK_KEY:
            return "GS2C_PUBLOGIN_QUICK_KEY";
        case VLPublicMsgType::GS2C_SUB_SUICIDESRV:
            return "GS2C_SUB_SUICIDESRV";
        case VLPublicMsgType::GS2C_RESTORESRV:
            return "GS2C_RESTORESRV";
        case VLPublicMsgType::GS2C_RENAME:
            return "GS2C_RENAME";
        case VLPublicMsgType::GS2C_SUB_FORUM:
            return "GS2C_SUB_FORUM";
        case VLPublicMsgType::GS2C_SUB_IDENTITY_AUTH:
            return "GS2C_SUB_IDENTITY_AUTH";
        case VLPublicMsgType::GS2C_SUB_PUNISH:
            return "GS2C_SUB_PUNISH";
        case VLPublicMsgType::GS2C_MAIL:
            return "GS2C_MAIL";
        case VLPublicMsgType::GS2C_QUEUE:
            return "GS2C_QUEUE";
        case VLPublicMsgType::GS2C_PUBLOGIN:
            return "GS2C_PUBLOGIN";
    }
    return std::nullopt;
}

void VLPublicProtocol::RegisterMsgHandler(VLPublicMsgType cmdID, NetMsgDelegate handler) {
    if (!InRange(cmdID)) {
        engine::log::Warning("VLPublicProtocol.RegisterMsgHandler: id " +
                             std::to_string(static_cast<int32_t>(cmdID)) +
                             " is not a sub id (0 to 255); not registered");
        return;
    }
    const auto key = static_cast<uint16_t>(static_cast<int32_t>(cmdID) & 0xFFFF);
    // The first registration wins: a second one for the same id is logged and dropped. To replace
    // a handler, unregister the old one first.
    if (_netMsgHandlers.count(key)) {
        std::optional<std::string_view> name = MemberName(cmdID);
        engine::log::Info("重复的网络事件监听, id=" +
                          (name ? std::string(*name) : std::to_string(static_cast<int32_t>(cmdID))));
        return;
    }
    _netMsgHandlers.emplace(key, std::move(handler));
}

void VLPublicProtocol::UnRegisterMsgHandler(VLPublicMsgType cmdID) {
    // The range test guards the narrowing cast: 65536 would otherwise become key 0 and remove the
    // handler of id 0.
    if (InRange(cmdID)) _netMsgHandlers.erase(static_cast<uint16_t>(static_cast<int32_t>(cmdID)));
}

bool VLPublicProtocol::IsRegistered(VLPublicMsgType cmdID) const {
    // An empty delegate that was registered counts as registered here, though GS2CPublic skips it.
    return InRange(cmdID) && _netMsgHandlers.count(static_cast<uint16_t>(static_cast<int32_t>(cmdID))) > 0;
}

void VLPublicProtocol::GS2CPublic(KVPublic::VL::NetInterface* netObj) {
    if (!netObj) return;
    // The id is consumed before the lookup, so for an unknown id the remaining fields are left
    // unread.
    const int32_t sub = netObj->UnpackInt(1);
    KVPublic::Log::Info("GS2C：0x{0:x}", sub);
    auto it = _netMsgHandlers.find(static_cast<uint16_t>(sub & 0xFFFF));
    if (it == _netMsgHandlers.end() || !it->second) return;
    // Works on a copy because a handler may unregister itself while it runs, which would destroy
    // the function stored in the map.
    NetMsgDelegate handler = it->second;
    try {
        handler(netObj);
    } catch (const std::exception& e) {
        engine::log::Exception(std::string("VLPublicProtocol.GS2CPublic: the handler of sub id ") +
                               std::to_string(sub) + ": " + e.what());
    } catch (...) {
        engine::log::Exception("VLPublicProtocol.GS2CPublic: the handler of sub id " + std::to_string(sub) +
                               " threw");
    }
}
