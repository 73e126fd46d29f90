/*
 * Builds the purchasing requests as packets of the game connection and decodes the server's
 * replies. Short requests are checked, begun by BeginRequest, filled field by field and sent at
 * once. A receipt can outgrow one packet, so it is first gathered in byteBuff and then cut into
 * chunks by SplitPacketSend. Replies are read strictly in wire order by S2CGamePublic, which
 * passes refusals, order notices and full order data to NetHelper and only logs the others.
 */
#include "payment/public/VLNetWrapper.h"

#include <algorithm>
#include <variant>

#include "engine/text/Text.h"
#include "framework/sdk/Log.h"
#include "payment/PaymentProbe.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::Public {

namespace {

// The largest lengths that a one-byte and a two-byte length prefix can hold; a wider limit needs a
// wider prefix in the packet too.
constexpr size_t kMaxText = 255;
constexpr size_t kMaxReceipt = 65535;

std::string ValueText(const DictValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    return std::get<std::string>(v);
}

// The entry's text; "" when absent or not a text.
std::string TextEntry(const Dict& dict, std::string_view key) {
    // An integer entry also gives "", so a price stored as a number would go out as an empty text.
    const DictValue* v = Find(dict, key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

// Empties the split buffer on every way out.
struct EmptyOnExit {
    // Held by reference, so the guard must not outlive the buffer.
    engine::Bytes& buffer;
    ~EmptyOnExit() { buffer.clear(); }
};

}  // namespace

// Leaves the packet open: the caller adds its fields in the order of the protocol and must then
// call PacketSend.
void VLNetWrapper::BeginRequest(int32_t index) {
    NetObj->PacketPrepare(C2GS_GAME_PUBLIC);
    NetObj->PacketAddI(C2GS_SUB_PURCHASING, 1);
    NetObj->PacketAddI(index, 1);
}

void VLNetWrapper::AddLengthAndText(const std::string& text, int32_t lengthWidth) {
    // The length is size() in bytes, and the caller has already checked that it fits the prefix.
    // "TWD" with width 1 gives the byte 3 and then the three letters; an empty text is the single
    // byte 0.
    NetObj->PacketAddI(static_cast<int32_t>(text.size()), lengthWidth);
    if (!text.empty()) NetObj->PacketAddS(text, static_cast<int32_t>(text.size()));
}

std::optional<BrokerError> VLNetWrapper::C2SGetOrder(int32_t storeType, int32_t buyType, const Dict& dict) {
    Logger.Logf("C2SGetOrder(Index_6): storeType={0}, buyType={1} dict.len={2}----", storeType, buyType,
                dict.size());
    for (const auto& [key, value] : dict)
        Logger.Logf("dict.key={0}, dict.value={1}", key, ValueText(value));
    if (!Connected()) {
        engine::log::Warning("Payment order request not sent: no game connection");
        return BrokerError::NoConnection;
    }
    const DictValue* platform = Find(dict, "platform");
    const auto* device = platform ? std::get_if<int32_t>(platform) : nullptr;
    const std::string price = TextEntry(dict, "price"), currency = TextEntry(dict, "currency"),
                      wxtype = TextEntry(dict, "wxtype");
    // Every field is checked before BeginRequest, so a refused order leaves no half-written packet
    // behind. The test for a missing device comes first because the ones after it dereference the
    // pointer.
    if (!device || *device < 0 || *device > 255 || storeType < 0 || storeType > 255 || buyType < 0 ||
        buyType > 65535 || price.size() > kMaxText || currency.size() > kMaxText ||
        wxtype.size() > kMaxText) {
        engine::log::Error("Payment order request out of the protocol's limits: not sent");
        return BrokerError::BadRequest;
    }
    // Index 6 carries the store (1 byte), product id (2), device (1) and then the three texts,
    // each behind a one-byte length.
    BeginRequest(6);
    NetObj->PacketAddI(storeType, 1);
    NetObj->PacketAddI(buyType, 2);
    NetObj->PacketAddI(*device, 1);
    AddLengthAndText(price, 1);
    AddLengthAndText(currency, 1);
    AddLengthAndText(wxtype, 1);
    NetObj->PacketSend();
    PaymentProbe::Hit("pay.req6.sent");
    return std::nullopt;
}

bool VLNetWrapper::C2SSendPayResult(int32_t storeType, const std::string& receipt,
                                    const std::string& orderID) {
    Logger.Logf("C2SSendPayResult(Index 3): StoreType={0}, Receipt={1}, OrderID={2}", storeType,
                LogUtil::Redacted(receipt), LogUtil::Redacted(orderID));
    // Covers the early returns below, which leave before SplitPacketSend and its own guard are
    // reached.
    EmptyOnExit empty{byteBuff};
    SplitPacketBegin();
    if (!Connected()) {
        engine::log::Warning("Payment receipt not sent: no game connection");
        return false;
    }
    const std::string receiptBytes = engine::text::AsciiEncode(receipt),
                      idBytes = engine::text::AsciiEncode(orderID);
    // The encoded sizes are tested, since these are the bytes that the prefixes below count.
    if (storeType < 0 || storeType > 255 || receiptBytes.size() > kMaxReceipt || idBytes.size() > kMaxText) {
        engine::log::Error("Payment receipt out of the protocol's limits: not sent");
        return false;
    }
    // The gathered message starts with the sub id and index that BeginRequest would write. With a
    // 400-byte receipt and a 10-byte order id it is 1+1+1+2+400+1+10 = 416 bytes long.
    SplitPacketAddI(C2GS_SUB_PURCHASING, 1);
    SplitPacketAddI(3, 1);
    SplitPacketAddI(storeType, 1);
    SplitPacketAddI(static_cast<int32_t>(receiptBytes.size()), 2);
    SplitPacketAddBinaryS(engine::AsBytes(receiptBytes), 0);
    SplitPacketAddI(static_cast<int32_t>(idBytes.size()), 1);
    SplitPacketAddBinaryS(engine::AsBytes(idBytes), 0);
    return SplitPacketSend(C2GS_GAME_PUBLIC);
}

void VLNetWrapper::C2SSendFailedLog(int32_t storeType, const std::string& orderID, int32_t errorCode,
                                    const std::string& errorMsg) {
    Logger.Logf("C2SSendFailedLog(Index 4): storeType={0}, orderID={1}, errorCode={2}, errorMsg={3}",
                storeType, LogUtil::Redacted(orderID), errorCode, errorMsg);
    // A report is dropped without a connection, and the caller gets no sign of it.
    if (!Connected()) return;
    if (storeType < 0 || storeType > 255 || orderID.size() > kMaxText || errorMsg.size() > kMaxText) {
        engine::log::Error("Payment failure report out of the protocol's limits: not sent");
        return;
    }
    BeginRequest(4);
    NetObj->PacketAddI(storeType, 1);
    AddLengthAndText(orderID, 1);
    NetObj->PacketAddI(errorCode, 2);
    AddLengthAndText(errorMsg, 1);
    NetObj->PacketSend();
}

void VLNetWrapper::C2SSendOrderError(int32_t storeType, const std::string& orderID) {
    Logger.Logf("C2SSendOrderError(Index_5):storeType={0}, orderID={1}", storeType,
                LogUtil::Redacted(orderID));
    if (!Connected()) return;
    if (storeType < 0 || storeType > 255 || orderID.size() > kMaxText) {
        engine::log::Error("Payment order error out of the protocol's limits: not sent");
        return;
    }
    BeginRequest(5);
    NetObj->PacketAddI(storeType, 1);
    AddLengthAndText(orderID, 1);
    NetObj->PacketSend();
}

void VLNetWrapper::C2SFinishTransaction() {
    Logger.Log("C2SFinishTransaction(Index 2)");
    if (!Connected()) return;
    // This request has no fields: the index alone is the message.
    BeginRequest(2);
    NetObj->PacketSend();
}

void VLNetWrapper::Release() {
    byteBuff.clear();
    // The adapter is only let go, not deleted. From here on Connected() is false and S2CGamePublic
    // returns at once, until SetNetClient gives another adapter.
    NetObj = nullptr;
}

void VLNetWrapper::SplitPacketAddI(int32_t data, int32_t len) {
    // Any other width appends nothing, which would shift all later fields, so callers must pass 1,
    // 2 or 4.
    if (len != 1 && len != 2 && len != 4) return;
    // Low byte first, on the unsigned value so that negative numbers shift cleanly: 300 in two
    // bytes becomes 0x2C, 0x01.
    const auto v = static_cast<uint32_t>(data);
    for (int32_t i = 0; i < len; ++i)
        byteBuff.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The second parameter is ignored and no length is written; a caller that needs a prefix adds it
// first with SplitPacketAddI.
void VLNetWrapper::SplitPacketAddS(std::string_view data, int32_t) {
    byteBuff.insert(byteBuff.end(), data.begin(), data.end());
}

void VLNetWrapper::SplitPacketAddBinaryS(engine::ByteView s, int32_t) {
    byteBuff.insert(byteBuff.end(), s.begin(), s.end());
}

bool VLNetWrapper::SplitPacketSend(int32_t cmd) {
    EmptyOnExit empty{byteBuff};
    if (!Connected()) return false;
    const engine::ByteView all(byteBuff);
    size_t offset = 0;
    bool first = true;
    // A 416-byte buffer goes out as chunks of 200, 200 and 16 bytes. The loop runs at least once,
    // so even an empty buffer sends a first packet, with length 0.
    do {
        const size_t n = std::min(kChunk, all.size() - offset);
        NetObj->PacketPrepare(C2GS_GAME_PUBLIC);
        NetObj->PacketAddI(C2GS_SUB_SPLIT, 1);
        // The stage byte: 0 opens the transfer, 1 continues it and 2, sent after the loop, closes
        // it.
        NetObj->PacketAddI(first ? 0 : 1, 1);
        // Only the opening packet names the inner command; the packets themselves all go out under
        // 209.
        if (first) NetObj->PacketAddI(cmd, 1);
        NetObj->PacketAddI(static_cast<int32_t>(n), 1);
        if (n > 0) NetObj->PacketAddBinaryS(all.subspan(offset, n), static_cast<int32_t>(n));
        NetObj->PacketSend();
        offset += n;
        PaymentProbe::Hit(first ? "pay.split.first.sent" : "pay.split.chunk.sent");
        first = false;
    } while (offset < all.size());
    // The closing packet carries no data. A 400-byte buffer ends the loop after two full chunks,
    // so the end is told by this packet and not by a short chunk.
    NetObj->PacketPrepare(C2GS_GAME_PUBLIC);
    NetObj->PacketAddI(C2GS_SUB_SPLIT, 1);
    NetObj->PacketAddI(2, 1);
    NetObj->PacketSend();
    PaymentProbe::Hit("pay.split.last.sent");
    // True means that the packets were handed to the connection, not that the server has confirmed
    // them.
    return true;
}

std::string VLNetWrapper::ReadLengthAndText(int32_t lengthWidth) {
    const int32_t length = NetObj->UnpackInt(lengthWidth);
    // A length of 0 must not reach UnpackString, where width 0 means all the bytes left and would
    // swallow the fields that follow.
    return length > 0 ? NetObj->UnpackString(length) : std::string();
}

void VLNetWrapper::ReadRefusal() {
    // Separate declarators are evaluated left to right, so the store is read before the code. As
    // arguments of one call the two reads would have no fixed order.
    const int32_t store = NetObj->UnpackInt(1), code = NetObj->UnpackInt(1);
    Logger.Logf("S2CPurchaseFailed: payType={0}, errorCode={1}", store, code);
    NetHelper::OnS2CGetOrderFailed(store, code);
}

void VLNetWrapper::S2CGamePublic() {
    if (!NetObj) return;
    PaymentProbe::Hit("pay.reply.received");
    // The sub-protocol id must already have been read from the packet: the first byte taken here
    // is the reply's index.
    const int32_t index = NetObj->UnpackInt(1);
    Logger.Logf("S2CGamePublic: SubIndex={0}", index);
    using R = LogUtil;
    switch (index) {
        case 2:
            ReadRefusal();
            break;
        case 3:
            Logger.Logf("S2CGetPayResult: szfCode={0}", NetObj->UnpackInt(2));
            break;
        case 4: {
            const int32_t store = NetObj->UnpackInt(1), code = NetObj->UnpackInt(1);
            const std::string id = NetObj->UnpackString(0);
            Logger.Logf("S2CGetOrderResult: payType={0},retCode={1},orderID={2}", store, code,
                        R::Redacted(id));
            break;
        }
        case 5: {
            const int32_t store = NetObj->UnpackInt(1);
            // Width 0 takes the rest of the packet, so the order id has to be the last field of
            // this reply.
            const std::string id = NetObj->UnpackString(0);
            Logger.Logf("S2CNoticeOrderReceived: payType={0},orderID={1}", store, R::Redacted(id));
            NetHelper::OnS2CGetReply(store, id);
            break;
        }
        case 6: {
            const int32_t store = NetObj->UnpackInt(1), code = NetObj->UnpackInt(1);
            Logger.Logf("S2CNoticeUnfinishedOrderReceived: payType={0},retCode={1}", store, code);
            break;
        }
        case 10: {
            const int32_t store = NetObj->UnpackInt(1);
            // Here more fields follow the order id, so it comes with its own length.
            const std::string id = ReadLengthAndText(1);
            // The order is the wire order, and the numbers are the widths of the length prefixes.
            // The log call below picks entries by position (0 is Msg, 8 is MyCardAutoCode), so a
            // change here must be carried over there.
            static constexpr std::pair<const char*, int32_t> kFields[] = {
                {"Msg", 2},   {"AliPay", 2},    {"Stamp", 1},   {"PrepayID", 1},      {"Sign", 1},
                {"Nonce", 1}, {"WXPartner", 1}, {"WXAppID", 1}, {"MyCardAutoCode", 1}};
            Dict reply;
            for (const auto& [key, width] : kFields)
                reply.emplace_back(key, ReadLengthAndText(width));
            // Every value in reply was added as a string, so the get cannot meet an integer.
            auto text = [&reply](size_t i) { return std::get<std::string>(reply[i].second); };
            Logger.Logf(
                "S2CGetOrderInfoNew: payType={0},orderID={1},msg={2},stamp={3},prePayID={4},signIn={5},"
                "noonceSter={6},alipay={7},wxPartner={8},wxAppID={9},mycardAutoCode={10}",
                store, R::Redacted(id), text(0), text(2), text(3), R::Redacted(text(4)), R::Redacted(text(5)),
                R::Redacted(text(1)), R::Redacted(text(6)), text(7), R::Redacted(text(8)));
            NetHelper::OnS2CGetOrderSucceed(store, id, reply);
            break;
        }
        default:
            KVPublic::Log::Error("SubIndex = {0} is unknow", index);
            // An unknown index is read as a refusal, a store byte and a code byte, so the broker
            // still hears of a failure.
            ReadRefusal();
            break;
    }
}

}  // namespace KVPublic::Purchasing::Public
