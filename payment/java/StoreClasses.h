#pragma once
// The desktop stand-ins of the stores' Java classes, added to the Java bridge by InstallPayment: Google
// Play's billing bridge "com.kovalt.plinth.googleplay.Iap", MyCard's payment activity
// "com.kovalt.mycard.MyCardActivity" and WeChat Pay's "com.kovalt.wxpay.WXActivity" (with the interface
// "com.kovalt.wxpay.Callback" it declares). They keep what a real store keeps (owned purchases, charges,
// consumed purchases) in JSON state files in the persistent data folder (docs/formats.md, "Store stand-in
// state files"), written atomically before an answer is posted, and answer by engine messages delivered at a
// later frame, never inside the call. Left alone they are stores where every purchase succeeds; tests script
// them through StoreScript (one per process), call by call.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/java/Implementation.h"

namespace desktop {

struct StoreSku {
    std::string sku, title, price, currency, description;
    int64_t micros = 0;
};

struct StoreScript {
    // ---- Google Play
    std::optional<int32_t> initError;  // New answers "OnInitError" with this code (INT32_MIN: no code)
    enum class Buy {
        Succeed,       // charge, own, "OnBuySucceed"
        Cancel,        // "OnBuyCanceled"
        Error,         // "OnBuyError" with `code`
        Close,         // "OnCloseBuyActivityFinish" with `code`
        OtherSku,      // charge and own `sku` in place of the one asked for, answer with it
        ChargeOnly,    // charge and own, post nothing (the window a kill falls into)
        DoubleAnswer,  // "OnBuySucceed" twice
        EmptyReceipt,  // as Succeed, with an empty receipt
    };
    struct BuyStep {
        Buy mode = Buy::Succeed;
        int32_t code = 0;
        std::string sku;
    };
    std::deque<BuyStep> buys;  // one a Buy call; none left: Succeed
    std::optional<int32_t> queryError, consumeError, detailsError;
    std::vector<StoreSku> skus;
    // Whether the server credited the order a purchase paid, asked at every consumed purchase; false records
    // a violation in the state file (a purchase consumed before the server confirmed it). Unset: not judged.
    std::function<bool(const std::string& order)> creditSeen;

    // ---- MyCard
    enum class Pay {
        Pay,         // a charge with the authorisation code and a fresh trade number, "PayCompleted" success
        FailResult,  // "PayCompleted" with ReturnCode "1" and PayResult "1"
        FailReturn,  // "PayCompleted" with ReturnCode "0"
        Cancel,      // "PayCancel"
        Garbage,     // "PayCompleted" with text that is not JSON
        ChargeOnly,  // a charge, nothing posted
        DoubleAnswer,  // "PayCompleted" success twice
    };
    struct PayStep {
        Pay mode = Pay::Pay;
        int frames = 0;  // the answer is posted this many frames later (0: the next frame)
    };
    std::deque<PayStep> pays;
    std::string amount = "150";

    // ---- WeChat Pay: each initiatePay answers the listener with "OpenSDK" {"code":10000,"msg":""} on the
    // next frame (when `openSdk`), then on the frame after that with its final answer.
    enum class WxAnswer {
        Paid,         // a charge, then {"code":0,"msg":"ok"}
        Final,        // {"code":<code>,"msg":<msg>}, nothing charged
        EmptyObject,  // "{}"
        Garbage,      // a text that is not JSON
        Nothing,      // no final answer (WeChat never comes back)
        ChargeOnly,   // a charge, no final answer (the window a kill falls into)
    };
    struct WxPayStep {
        WxAnswer answer = WxAnswer::Paid;
        int32_t code = 0;
        std::string msg;
        bool openSdk = true;
    };
    std::deque<WxPayStep> wxPays;  // one an initiatePay call; none left: Paid
};

// The script of the process; ResetStoreScript() restores the defaults (tests).
StoreScript& Stores();
void ResetStoreScript();

// The state files, in the persistent data folder of the device facts.
std::string GoogleStoreFile();
std::string MyCardStoreFile();
std::string WxPayStoreFile();

// Makes a fresh set of the payment system's classes into `out`.
void AddStoreClasses(std::vector<std::shared_ptr<engine::java::ClassImpl>>& out);

}  // namespace desktop
