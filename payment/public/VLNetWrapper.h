#pragma once
// KVPublic::Purchasing::Public::VLNetWrapper: the payment transport of the order broker over the game
// connection. Requests are sub-protocol 13 (purchasing) of the public command 209; a receipt goes as a
// split transfer (sub-protocol 5 of the same command) in chunks of at most 200 bytes; S2CGamePublic reads
// the server's replies of sub-protocol 13 and hands them to the broker (NetHelper). Byte layouts with worked
// examples: docs/formats.md, "Payment messages".
//
// Against the transport as the game describes it, each closing a fault:
// - Nothing is written without a game connection (the connection adapter VLNetObj's HasConnection): an
//   order request then fails with BrokerError::NoConnection and a receipt is not sent (it stays with its
//   binding).
// - Limits are checked before anything is written: store and device type below 256, product id below
//   65,536, each text of the order request at most 255 bytes, receipt at most 65,535 bytes, order id of the
//   receipt at most 255 bytes. An order request out of them (or whose dictionary lacks an integer
//   "platform") fails with BrokerError::BadRequest; a receipt out of them is logged as an error and not sent.
// - Length prefixes count UTF-8 bytes, never characters.
// - The split buffer is emptied when a receipt begins and on every way out of the split transfer, so a
//   stopped transfer never puts a stale message in front of the next one.
// - No log line holds a receipt, an order id, the auth code or the signed fields of an order reply: they
//   are written as "<len=N>" (LogUtil::Redacted).
// Probe points (PaymentProbe): "pay.req6.sent", "pay.split.first.sent", "pay.split.chunk.sent" (each middle
// chunk), "pay.split.last.sent", "pay.reply.received". Main thread only.
#include <cstdint>
#include <string>

#include "engine/Bytes.h"
#include "net/vl/VLNetObj.h"
#include "payment/public/LogUtil.h"
#include "payment/public/PubInterface.h"

namespace KVPublic::Purchasing::Public {

class VLNetWrapper : public PubInterface {
public:
    static constexpr int32_t C2GS_GAME_PUBLIC = 209;
    static constexpr int32_t GS2C_GAME_PUBLIC = 209;
    static constexpr int32_t C2GS_SUB_PURCHASING = 13;
    static constexpr int32_t GS2C_SUB_PURCHASING = 13;
    static constexpr int32_t C2GS_SUB_SPLIT = 5;
    static constexpr size_t kChunk = 200;

    explicit VLNetWrapper(::VLNetObj* netObj) : NetObj(netObj) {}

    // The reply handler of sub-id 13; every field is read through NetObj.
    void S2CGamePublic();

    std::optional<BrokerError> C2SGetOrder(int32_t storeType, int32_t buyType, const Dict& dict) override;
    bool C2SSendPayResult(int32_t storeType, const std::string& receipt, const std::string& orderID) override;
    void C2SSendFailedLog(int32_t storeType, const std::string& orderID, int32_t errorCode,
                          const std::string& errorMsg) override;
    void C2SSendOrderError(int32_t storeType, const std::string& orderID);
    void C2SFinishTransaction();
    void Release() override;

    void SplitPacketBegin() { byteBuff.clear(); }
    void SplitPacketAddI(int32_t data, int32_t len);
    void SplitPacketAddS(std::string_view data, int32_t len);
    void SplitPacketAddBinaryS(engine::ByteView s, int32_t len);
    // Sends the buffer in chunks under the inner command `cmd` and empties it; false without a connection.
    bool SplitPacketSend(int32_t cmd);

    VLNetObj* getNetClient() const { return NetObj; }
    void SetNetClient(VLNetObj* netClient) { NetObj = netClient; }
    const engine::Bytes& GetPacketData() const { return byteBuff; }

private:
    bool Connected() const { return NetObj && NetObj->HasConnection(); }
    // A packet of command 209 with sub id 13 and the request's index.
    void BeginRequest(int32_t index);
    // A length and, when it is above 0, the text as a field of that many bytes.
    void AddLengthAndText(const std::string& text, int32_t lengthWidth);
    std::string ReadLengthAndText(int32_t lengthWidth);
    void ReadRefusal();

    LogUtil Logger{"Vardel NetWrapper"};
    VLNetObj* NetObj;
    engine::Bytes byteBuff;
};

}  // namespace KVPublic::Purchasing::Public
