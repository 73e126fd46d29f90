#pragma once
// KVPublic::Purchasing::MyCard::Native: the receiver of the Java MyCard activity, a component kept on the
// scene object "MyCardPay_GameObject" across scene loads. StartPayment stores the two callbacks (kept until
// the next StartPayment) and calls the static StartPayment of "com.kovalt.mycard.MyCardActivity" with the
// current activity, the object's name, the sandbox flag and the authorisation code; the activity answers by
// engine messages (docs/formats.md, "MyCard payment messages and kept receipts"):
//   "PayCompleted"    the SDKResult text. Paid (ReturnCode "1", PayResult "3"): ReceiptCallFunc with the
//                     whole text first, so the receipt is kept before anyone hears of the success, then
//                     CallFunc(Succeed, ReturnMsg). Not paid: CallFunc(Failed, ReturnMsg). Not readable:
//                     CallFunc(Failed, "sdkOBJ is Null"), so the purchase never stays open.
//   "PayCancel"       CallFunc(Cancel, "PayCancel").
//   "AndroidCallLog"  the text on the engine log.
// A result while no callback was ever stored is dropped with a log line. Main thread only.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::MyCard {

class Native : public engine::Component {
public:
    static constexpr const char* GameObjectName = "MyCardPay_GameObject";
    static constexpr const char* kJavaClass = "com.kovalt.mycard.MyCardActivity";

    using ResultFunc = std::function<void(TypedCode code, const std::string& message)>;
    using ReceiptFunc = std::function<void(const std::string& receipt)>;

    Native();

    // Finds the scene object "MyCardPay_GameObject" or makes it (kept across scene loads) with its Native.
    static Native* GetInstance();

    // Stores the callbacks, then calls the Java activity; a Java exception reaches the caller.
    void StartPayment(bool sandbox, const std::string& authCode, ResultFunc result, ReceiptFunc receipt);

    ResultFunc CallFunc;
    ReceiptFunc ReceiptCallFunc;
    // The text of the message being handled, while its callbacks run ("" otherwise): the store tells by it
    // which of its payments the result answers.
    std::string CurrentPayload;

private:
    void PayCompleted(const std::string& text);
    void PayCancel(const std::string& text);
};

}  // namespace KVPublic::Purchasing::MyCard
