#pragma once
// The payment transport as the purchase manager sets it up, for the tests of what stands above it: a
// connection adapter pointed at `connection`, the transport over it installed in the order broker (device
// type AndroidPhone) and its reply handler registered for sub id 13 of the public command. The destructor
// takes all of it down again (the broker released, the handler removed). It belongs to the test kit, never to
// the program.
#include <memory>

#include "net/vl/NetInterface.h"
#include "net/vl/VLNetObj.h"
#include "payment/public/VLNetWrapper.h"

namespace paymenttest {

class PaymentTransport {
public:
    explicit PaymentTransport(std::shared_ptr<KVPublic::VL::NetInterface> connection);
    ~PaymentTransport();
    PaymentTransport(const PaymentTransport&) = delete;
    PaymentTransport& operator=(const PaymentTransport&) = delete;

    VLNetObj adapter;
    KVPublic::Purchasing::Public::VLNetWrapper wrapper{&adapter};
};

}  // namespace paymenttest
