/*
 * Points the shared order broker at a wrapper and adapter that one object owns, and undoes this on
 * destruction; two live instances would disturb each other through that broker.
 */
#include "testkit/payment/PaymentTransport.h"

#include "net/VLPublicProtocol.h"
#include "payment/public/NetHelper.h"

namespace paymenttest {

namespace {
constexpr auto kPurchasing = static_cast<VLPublicMsgType>(13);
}  // namespace

using KVPublic::Purchasing::Public::NetHelper;

PaymentTransport::PaymentTransport(std::shared_ptr<KVPublic::VL::NetInterface> connection) {
    adapter.SetNetObj(std::move(connection));
    NetHelper::Release();
    NetHelper::SetNetObj(&wrapper);
    NetHelper::SetDeviceType(KVPublic::Purchasing::Public::DeviceType::AndroidPhone);
    VLPublicProtocol::GetInstance().RegisterMsgHandler(kPurchasing,
                                                       [this](auto*) { wrapper.S2CGamePublic(); });
}

// The handler captures this, so it is removed first, before the wrapper and adapter it reaches are
// taken down.
PaymentTransport::~PaymentTransport() {
    VLPublicProtocol::GetInstance().UnRegisterMsgHandler(kPurchasing);
    NetHelper::Release();
    NetHelper::SetNetObj(nullptr);
    adapter.SetNetObj(nullptr);
}

}  // namespace paymenttest
