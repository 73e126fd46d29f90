#pragma once
// VAvivozozo::IAPBase: the base of the purchase manager's channel adapters (IAPGoogle, IAPMyCard,
// IAPApple), each driving one store binding. The adapter keeps the product table (game product id to
// Product, none until the adapter fills it) and reports every purchase's outcome through
// DoPurchaseCallbackEvent, the one path of all adapters:
//   1. the handlers of OnPurchaseCallbackEvent run with the success flag (the manager's closes the loading
//      overlay, "Nexo2UITool.CloseLoadingUI", and reports "PayManager.SDKBuyResult" with the flag);
//   2. success: "PayManager.PopupCommonBubbleForm" with "636939448356612726";
//   3. failure: "PayManager.PopupCommonConfirmForm" with the text id of the code (PopupTextId): its own for
//      IAPErrorCode ProductNonExist and OrderError 95, 100 and 101, the generic 636939449170785844 for every
//      other code, every other code type and no code at all.
// Purchase hands a product in the table to SDKPurchase and fails any other id with ProductNonExist.
// Probe points (PaymentProbe): "mgr.outcome" as an outcome is delivered, "mgr.delay.frame1" and
// "mgr.online.asked" on the delayed commit's road (IAPMgr's Purchase hits "mgr.purchase").
// DelayReset is the delayed commit after a success: two frames later, when "LoginManager.IsOnlineLogin"
// answers true, the adapter's Reset runs. The adapters' routines run on their routine host, the purchase
// manager's component (on the persistent "GameManager" tree of the shipped template, so it lives as long as
// the game manager); a routine that outlives its adapter does nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "payment/public/Product.h"
#include "payment/public/TypedCode.h"

namespace VAvivozozo {

enum class IAPErrorCode : int32_t { ProductNonExist = 0 };

class IAPBase {
public:
    using PurchaseHandler = std::function<void(bool succeed)>;
    using Products = std::map<int32_t, KVPublic::Purchasing::Public::Product>;

    static constexpr int64_t kSucceedText = 636939448356612726;
    static constexpr int64_t kFailedText = 636939449170785844;
    static constexpr int64_t kProductNonExistText = 636941180232516943;
    static constexpr int64_t kMaintenanceText = 636937965356446180;
    static constexpr int64_t kAccountNotBindText = 636937966825615566;
    static constexpr int64_t kAuthenticationText = 636937967852641878;

    IAPBase();
    virtual ~IAPBase();
    IAPBase(const IAPBase&) = delete;
    IAPBase& operator=(const IAPBase&) = delete;

    virtual void Init() = 0;
    virtual void Reset() = 0;
    virtual void SDKPurchase(int32_t product) = 0;

    void Purchase(int32_t productId);
    // The product when the table exists and holds the id, else none.
    const KVPublic::Purchasing::Public::Product* GetProduct(int32_t productId) const;
    void DoPurchaseCallbackEvent(bool succeed, KVPublic::Purchasing::TypedCode errorCode);

    // The popup's text id of an outcome, and the popup shown (steps 2 and 3 above).
    static int64_t PopupTextId(bool succeed, KVPublic::Purchasing::TypedCode errorCode);
    static void ShowPopup(bool succeed, KVPublic::Purchasing::TypedCode errorCode);
    static KVPublic::Purchasing::TypedCode Code(IAPErrorCode code) {
        return {KVPublic::Purchasing::CodeType::IAPErrorCode, static_cast<int32_t>(code)};
    }

    // The component the adapter's routines run on (the manager sets itself before the adapter's Init).
    void SetRoutineHost(engine::Component* host) { m_host = host; }

    std::vector<PurchaseHandler> OnPurchaseCallbackEvent;
    std::optional<Products> products;

protected:
    // Starts the delayed commit; without a routine host nothing is committed (one error line) until the next
    // ResetPay.
    void DelayReset();
    // Starts a routine on the routine host; false (one error line naming `what`) without one.
    bool StartRoutine(engine::Routine routine, std::string_view what);
    // What a routine holds to learn whether its adapter still lives: null once the adapter is gone.
    std::weak_ptr<IAPBase*> Self() const { return m_self; }

private:
    std::shared_ptr<IAPBase*> m_self;
    engine::Ref<engine::Component> m_host;
};

}  // namespace VAvivozozo
