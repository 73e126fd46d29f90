#pragma once
// KVPublic::Purchasing::GooglePlay::GameObjectListener: what the Google Play bridge hands the Java billing
// class's answers to, decoded (the store binding implements it). Error codes arrive mapped (ResultCode.h);
// OnCloseBuyActivityFinish carries the Java code unmapped. Called on the main thread, one message a frame
// phase, never inside the Java call that caused the answer.
#include <cstdint>
#include <string>
#include <vector>

#include "payment/googleplay/JsonRecords.h"
#include "payment/googleplay/ResultCode.h"

namespace KVPublic::Purchasing::GooglePlay {

class GameObjectListener {
public:
    virtual ~GameObjectListener() = default;

    virtual void OnInitSucceed() = 0;
    virtual void OnInitError(ResultCode code, const std::string& msg) = 0;
    virtual void OnQuerySucceed(const std::vector<QueryItem>& items) = 0;
    virtual void OnQueryError(ResultCode code, const std::string& msg) = 0;
    virtual void OnConsumeError(ResultCode code, const std::string& msg) = 0;
    virtual void OnConsumeResult(const std::vector<ConsumeItem>& failed,
                                 const std::vector<ConsumeItem>& succeed) = 0;
    virtual void OnBuyCanceled() = 0;
    virtual void OnBuyError(ResultCode code, const std::string& msg) = 0;
    virtual void OnBuySucceed(const BuyInfoItem& item) = 0;
    virtual void OnGetSkuDetailsSucceed(const std::vector<DetailItem>& items) = 0;
    virtual void OnGetSkuDetailsError(ResultCode code, const std::string& msg) = 0;
    virtual void OnCloseBuyActivityFinish(int32_t code) = 0;
};

}  // namespace KVPublic::Purchasing::GooglePlay
