#pragma once
// KVPublic::Purchasing::WxPay::ReqStruct: a value record of a WeChat application id and a partner id, in that
// order. Part of the channel's interface for a caller that wants it; the channel itself takes the application
// id as an argument and the partner id from the order reply, and reads nothing of this record.
#include <string>
#include <utility>

namespace KVPublic::Purchasing::WxPay {

struct ReqStruct {
    ReqStruct(std::string appID, std::string partnerID)
        : AppID(std::move(appID)), PartnerID(std::move(partnerID)) {}

    std::string AppID;
    std::string PartnerID;
};

}  // namespace KVPublic::Purchasing::WxPay
