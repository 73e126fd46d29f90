/*
 * Maps a code's enumeration to the fixed name used for it in logs; the views returned point to
 * string literals, so a caller may keep them.
 */
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing {

std::string_view TypeName(CodeType type) {
    switch (type) {
        case CodeType::None:
            return "";
        case CodeType::IAPErrorCode:
            return "VAvivozozo.IAPErrorCode";
        case CodeType::OrderError:
            return "KVPublic.Purchasing.Public.OrderError";
        case CodeType::GoogleResultCode:
            return "KVPublic.Purchasing.GooglePlay.ResultCode";
        case CodeType::AppleResultCode:
            return "KVPublic.Purchasing.Apple.ResultCode";
        case CodeType::MyCardCode:
            return "KVPublic.Purchasing.MyCard.Code";
        case CodeType::WxPayCode:
            return "KVPublic.Purchasing.WxPay.Code";
        case CodeType::SzfPayCode:
            return "KVPublic.Purchasing.SzfPay.Code";
        case CodeType::BigPayCode:
            return "KVPublic.Purchasing.BigPay.Code";
        case CodeType::BrokerError:
            return "KVPublic.Purchasing.Public.BrokerError";
        case CodeType::PlainInt:
            return "int";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer; it
    // then reads like None, as "".
    return "";
}

}  // namespace KVPublic::Purchasing
