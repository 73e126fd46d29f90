#pragma once
// The payment messages in protocol buffers (payment/proto/paymentmsg.proto, package "payment"): the C++ that
// protoc makes of the schema at build time, under the namespace Payment as the payment code names it, and
// PaymentmsgReflection, which hands out the schema's file descriptor. The messages are the runtime's own:
// its wire form (fields in number order, those at their default left out), its parser (which refuses a
// string field that is not UTF-8, as proto3 asks), Clear, MergeFrom and the runtime's comparison
// (google::protobuf::util::MessageDifferencer). Main thread only.
#include <google/protobuf/descriptor.h>

#include "payment/proto/paymentmsg.pb.h"

namespace Payment = ::payment;

namespace payment {

class PaymentmsgReflection {
public:
    // The descriptor of "paymentmsg.proto", built by the runtime at its first use.
    static const google::protobuf::FileDescriptor* Descriptor() {
        return C2S_GetOrderID::descriptor()->file();
    }
};

}  // namespace payment
