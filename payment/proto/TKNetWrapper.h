#pragma once
// KVPublic::Purchasing::Public::TKNetWrapper: the order broker's second transport (PubInterface), beside the
// one over the game connection (VLNetWrapper): it sends the payment messages in protocol buffers
// (payment/proto/paymentmsg.proto, docs/formats.md "Payment messages in protocol buffers") through a
// TKNetInterface channel, and hands the server's replies to the broker (NetHelper).
//
//   C2SGetOrder       C2S_GetOrderID under 221, reclaim set: paytype the store, buytype the product id,
//                     devicetype the dictionary's integer "platform" (0 when absent), price, currency and
//                     tradetype its texts "price", "currency" and "wxtype" (each "" when absent)
//   C2SSendPayResult  C2S_CommitPay under 223 (paytype, receipt, orderid)
//   C2SSendFailedLog  C2S_CommitFailLog under 224 (paytype, orderid, ret the error code as 32 unsigned bits,
//                     msg)
//   Release           nothing (the channel is the caller's)
// Replies, by id (OnMessage): 221 S2C_GetOrderID to the broker's order reply, with the dictionary "Msg",
// "Stamp", "PrepayID", "Sign", "Nonce", "WXPartner" (mchID), "WXAppID" (appID), "AliPay" (params), in that
// order; 222 S2C_CommitSZFPay, logged only; 223 S2C_CommitPay to the broker's acknowledgement; 225
// S2C_StopPay to the broker's refusal with its ret.
//
// Against the transport as first described, each closing a fault:
// - Only an S2C_CommitPay with ret 0 (what a server that sets nothing sends) is an acknowledgement; another
//   ret means the server did not take the receipt: it is logged, and the receipt stays with its binding
//   (which must not consume or erase it).
// - Nothing is sent without a channel or when the channel refuses (an order request then fails with
//   BrokerError::NoConnection, a receipt stays with its binding); a negative store, product id or platform,
//   a "platform" that is not an integer and a text that is not UTF-8 (which the peer's parser would refuse)
//   are refused before anything is sent (BrokerError::BadRequest; a receipt or report is not sent).
// - A reply is decoded into a fresh message; one that does not decode, or comes under an id that carries no
//   reply, is dropped with a log line and nothing reaches the broker.
// - No log line holds a receipt, an order id, a signature, the nonce, the partner id or the AliPay
//   parameters: they are written as "<len=N>" (LogUtil::Redacted).
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "payment/proto/PaymentmsgReflection.h"
#include "payment/proto/TKNetInterface.h"
#include "payment/public/LogUtil.h"
#include "payment/public/PubInterface.h"

namespace KVPublic::Purchasing::Public {

class TKNetWrapper : public PubInterface {
public:
    explicit TKNetWrapper(TKNetInterface* netObj = nullptr) : NetObj(netObj) {}

    std::optional<BrokerError> C2SGetOrder(int32_t storeType, int32_t productID, const Dict& dict) override;
    bool C2SSendPayResult(int32_t storeType, const std::string& receipt, const std::string& orderID) override;
    void C2SSendFailedLog(int32_t storeType, const std::string& orderID, int32_t errorCode,
                          const std::string& errorMsg) override;
    void Release() override {}

    // A message the channel received: decoded by its id and handed to the handler below.
    void OnMessage(uint16_t id, std::string_view bytes);

    void OnS2CGetOrderID(const Payment::S2C_GetOrderID& msg);
    void OnS2CCommitSZFPay(const Payment::S2C_CommitSZFPay& msg);
    void OnS2CCommitPay(const Payment::S2C_CommitPay& msg);
    void OnS2SStopPay(const Payment::S2C_StopPay& msg);

    TKNetInterface* NetObj;
    LogUtil Logger{"Tolvik NetWrapper"};

private:
    bool Send(uint16_t id, const google::protobuf::Message& message, bool reclaim);
};

}  // namespace KVPublic::Purchasing::Public
