/*
 * Translates between the broker's calls and protocol-buffer messages. Going out, each request
 * method logs its arguments, checks their range and encoding, fills a message and passes it to
 * Send, the one place that uses the channel. Coming in, OnMessage picks the message type by id,
 * Dispatch parses the bytes, and the matching handler logs the fields and, for most replies,
 * forwards them to NetHelper. Nothing is remembered between a request and its reply, so a reply is
 * passed on purely by the store and order id it carries itself.
 */
#include "payment/proto/TKNetWrapper.h"

#include <variant>

#include "engine/Log.h"
#include "engine/text/Text.h"
#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::Public {

namespace {

using R = LogUtil;

// The entry's text; "" when absent or not a text.
std::string TextEntry(const Dict& dict, std::string_view key) {
    const DictValue* v = Find(dict, key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

// Callers run this before they create a message, so one bad text stops the whole request and not
// just its field.
bool AllUtf8(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts)
        if (!engine::text::IsValidUtf8(t)) return false;
    return true;
}

// Decodes `bytes` into a fresh message and hands it on; false when it does not decode.
template <class T, class Handler>
bool Dispatch(std::string_view bytes, Handler&& handler) {
    T msg = TKNetInterface::CreateMsg<T>();
    // A failed parse can leave the message partly filled, so the handler is not called with it.
    if (!msg.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return false;
    handler(msg);
    // True says only that the bytes decoded; what the handler made of the message is not reported.
    return true;
}

}  // namespace

// A missing channel and a refusing one look alike to the callers: C2SGetOrder turns either into
// NoConnection, C2SSendPayResult returns false, and C2SSendFailedLog ignores it.
bool TKNetWrapper::Send(uint16_t id, const google::protobuf::Message& message, bool reclaim) {
    if (!NetObj) {
        engine::log::Warning("Payment message not sent: no message channel");
        return false;
    }
    if (!NetObj->SendMsg(id, message, reclaim)) {
        engine::log::Warning(
            engine::text::Format("Payment message {0} not sent: the channel refused it", id));
        return false;
    }
    return true;
}

std::optional<BrokerError> TKNetWrapper::C2SGetOrder(int32_t storeType, int32_t productID, const Dict& dict) {
    // The two pointers tell absent from mistyped: no entry is sent as 0, while an entry that is
    // not an int32_t, or is negative, gives BadRequest.
    const DictValue* platform = Find(dict, "platform");
    const auto* device = platform ? std::get_if<int32_t>(platform) : nullptr;
    const std::string price = TextEntry(dict, "price"), currency = TextEntry(dict, "currency"),
                      tradetype = TextEntry(dict, "wxtype");
    Logger.Logf("C2SGetOrder: StoreType={0},ProductID={1},Platform={2},Price={3},Currency={4},TradeType={5}",
                storeType, productID, device ? *device : 0, price, currency, tradetype);
    // The message fields are unsigned, so without the sign tests a store of -1 would go out as
    // 4294967295.
    if (storeType < 0 || productID < 0 || (platform && (!device || *device < 0)) ||
        !AllUtf8({price, currency, tradetype})) {
        engine::log::Error("Payment order request out of the message's range: not sent");
        return BrokerError::BadRequest;
    }
    auto msg = TKNetInterface::CreateMsg<Payment::C2S_GetOrderID>();
    msg.set_paytype(static_cast<uint32_t>(storeType));
    msg.set_buytype(static_cast<uint32_t>(productID));
    msg.set_devicetype(device ? static_cast<uint32_t>(*device) : 0);
    msg.set_price(price);
    msg.set_currency(currency);
    msg.set_tradetype(tradetype);
    if (!Send(Payment::msg_GetOrderID, msg, true)) return BrokerError::NoConnection;
    // No error means the channel took the request. The order itself comes later, through
    // OnMessage.
    return std::nullopt;
}

bool TKNetWrapper::C2SSendPayResult(int32_t storeType, const std::string& receipt,
                                    const std::string& orderID) {
    Logger.Logf("C2SSendPayResult: StoreType={0}, Receipt={1}, OrderID={2}", storeType, R::Redacted(receipt),
                R::Redacted(orderID));
    if (storeType < 0 || !AllUtf8({receipt, orderID})) {
        engine::log::Error("Payment receipt out of the message's range: not sent");
        return false;
    }
    auto msg = TKNetInterface::CreateMsg<Payment::C2S_CommitPay>();
    msg.set_paytype(static_cast<uint32_t>(storeType));
    msg.set_receipt(receipt);
    msg.set_orderid(orderID);
    // True means handed to the channel, not accepted by the server; that answer arrives later in
    // OnS2CCommitPay.
    return Send(Payment::msg_CommitPay, msg, false);
}

// Returns nothing, so a report that is refused here or by the channel leaves only a log line.
void TKNetWrapper::C2SSendFailedLog(int32_t storeType, const std::string& orderID, int32_t errorCode,
                                    const std::string& errorMsg) {
    Logger.Logf("C2SSendFailedLog: StoreType={0}, OrderID={1}, ErrorCode={2}, ErrorMsg={3}", storeType,
                R::Redacted(orderID), errorCode, errorMsg);
    if (storeType < 0 || !AllUtf8({orderID, errorMsg})) {
        engine::log::Error("Payment failure report out of the message's range: not sent");
        return;
    }
    auto msg = TKNetInterface::CreateMsg<Payment::C2S_CommitFailLog>();
    msg.set_paytype(static_cast<uint32_t>(storeType));
    msg.set_orderid(orderID);
    // The sign is deliberately not tested here: -1 travels as 4294967295, and reading the same 32
    // bits as signed gives -1 back.
    msg.set_ret(static_cast<uint32_t>(errorCode));
    msg.set_msg(errorMsg);
    Send(Payment::msg_CommitFailLog, msg, false);
}

// Requests and replies share ids, so the same number stands for the C2S type when sent and the S2C
// type here. msg_CommitFailLog is sent but has no case, so it lands in the default branch, which
// returns before the decode error below could be logged as well.
void TKNetWrapper::OnMessage(uint16_t id, std::string_view bytes) {
    bool decoded = false;
    switch (id) {
        case Payment::msg_GetOrderID:
            decoded = Dispatch<Payment::S2C_GetOrderID>(bytes, [this](const auto& m) { OnS2CGetOrderID(m); });
            break;
        case Payment::msg_CommitSZFPay:
            decoded =
                Dispatch<Payment::S2C_CommitSZFPay>(bytes, [this](const auto& m) { OnS2CCommitSZFPay(m); });
            break;
        case Payment::msg_CommitPay:
            decoded = Dispatch<Payment::S2C_CommitPay>(bytes, [this](const auto& m) { OnS2CCommitPay(m); });
            break;
        case Payment::msg_StopPay:
            decoded = Dispatch<Payment::S2C_StopPay>(bytes, [this](const auto& m) { OnS2SStopPay(m); });
            break;
        default:
            engine::log::Error(engine::text::Format("Payment message {0} carries no reply: dropped", id));
            return;
    }
    if (!decoded)
        engine::log::Error(engine::text::Format("Payment message {0} ({1} bytes) does not decode: dropped",
                                                id, bytes.size()));
}

void TKNetWrapper::OnS2CGetOrderID(const Payment::S2C_GetOrderID& msg) {
    Logger.Logf(
        "S2CGetOrderInfoNew: "
        "payType={0},orderID={1},msg={2},stamp={3},prePayID={4},signIn={5},noonceSter={6},"
        "alipay={7},wxPartner={8},wxAppID={9}",
        msg.paytype(), R::Redacted(msg.orderid()), msg.msg(), msg.stamp(), msg.prepayid(),
        R::Redacted(msg.sign()), R::Redacted(msg.noonce()), R::Redacted(msg.params()),
        R::Redacted(msg.mchid()), msg.appid());
    // Each key is entered whether or not the server set the field, so an unset one arrives as its
    // default. A reader must test the value; the key's presence proves nothing.
    const Dict reply = {{"Msg", msg.msg()},       {"Stamp", msg.stamp()},  {"PrepayID", msg.prepayid()},
                        {"Sign", msg.sign()},     {"Nonce", msg.noonce()}, {"WXPartner", msg.mchid()},
                        {"WXAppID", msg.appid()}, {"AliPay", msg.params()}};
    NetHelper::OnS2CGetOrderSucceed(static_cast<int32_t>(msg.paytype()), msg.orderid(), reply);
}

void TKNetWrapper::OnS2CCommitSZFPay(const Payment::S2C_CommitSZFPay& msg) {
    Logger.Logf("OnS2CCommitSZFPay:Ret = {0}", msg.ret());
}

void TKNetWrapper::OnS2CCommitPay(const Payment::S2C_CommitPay& msg) {
    Logger.Logf("OnS2CCommitPay:StoreType = {0}, ret={1}, orderID={2}", msg.paytype(), msg.ret(),
                R::Redacted(msg.orderid()));
    // Returning here keeps the refusal from the broker, which would otherwise treat the order as
    // acknowledged.
    if (msg.ret() != 0) {
        engine::log::Warning(engine::text::Format(
            "Payment receipt of store {0} not taken by the server (ret {1}): it stays pending", msg.paytype(),
            msg.ret()));
        return;
    }
    // The order id is the one the server names, not the last one sent, so acknowledgements may
    // arrive in another order than the receipts went out.
    NetHelper::OnS2CGetReply(static_cast<int32_t>(msg.paytype()), msg.orderid());
}

void TKNetWrapper::OnS2SStopPay(const Payment::S2C_StopPay& msg) {
    Logger.Logf("OnS2SStopPay:StoreType = {0}, ret={1}", msg.paytype(), msg.ret());
    // The refusal is passed on by store alone, with no order id. The cast restores negative codes:
    // a ret of 4294967295 becomes -1.
    NetHelper::OnS2CGetOrderFailed(static_cast<int32_t>(msg.paytype()), static_cast<int32_t>(msg.ret()));
}

}  // namespace KVPublic::Purchasing::Public
