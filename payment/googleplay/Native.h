#pragma once
// KVPublic::Purchasing::GooglePlay::Native: the calls on the Java billing class
// "com.kovalt.plinth.googleplay.Iap". The constructor makes the billing instance (static New with the public
// key, once per store binding); the calls ask, and the answers come later as engine messages to
// CallbackObject ("GooglePlayIAPListener"). String arrays cross the bridge as Java String[] of the same
// length (an empty input gives an empty array).
//
// A call the Java side refuses (a Java exception, or no billing instance because New failed) never leaves the
// receiver waiting: its failure is posted to "GooglePlayIAPListener" as the Java side would answer it,
// without a code, so it arrives at the next frame with its kind's unknown code (New: "OnInitError", QueryAll
// and Query: "OnQueryError", GetSkuDetails: "OnGetSkuDetailsError", Buy: "OnBuyError", Consume:
// "OnConsumeError"). Consume of skus and tokens of different lengths is not sent and answers "OnConsumeError"
// with the parameters' code (CODE_ERROR_CONSUME_PARAMS). Main thread only.
#include <string>
#include <vector>

#include "engine/java/Bridge.h"

namespace KVPublic::Purchasing::GooglePlay {

class Native {
public:
    static constexpr const char* kJavaClass = "com.kovalt.plinth.googleplay.Iap";

    explicit Native(const std::string& publicKey);
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    void QueryAll();
    void GetSkuDetails(const std::vector<std::string>& skus);
    void Buy(const std::string& sku, const std::string& orderId);
    void Consume(const std::vector<std::string>& skus, const std::vector<std::string>& tokens);
    void Query(const std::vector<std::string>& skus);

    engine::java::ObjectRef NativeObject;

private:
    template <class... A>
    void Call(const char* method, const char* failure, A&&... args);
};

}  // namespace KVPublic::Purchasing::GooglePlay
