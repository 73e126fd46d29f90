#pragma once
// What reached the two actions of one order request (payment/public/NetHelper.h), for the tests of the
// order broker and of what stands behind it. Part of the test kit, never of the program. Header-only.
#include <cstdint>
#include <string>

#include "payment/public/NetHelper.h"

namespace paymenttest {

struct OrderOutcome {
    int successes = 0, failures = 0;
    int32_t store = 0;
    std::string orderId;
    KVPublic::Purchasing::Public::Dict reply;
    KVPublic::Purchasing::TypedCode code;

    // The actions to hand GetOrder; the outcome must outlive the request.
    KVPublic::Purchasing::Public::NetHelper::OnOrder Succeed() {
        return [this](int32_t s, const std::string& id, const KVPublic::Purchasing::Public::Dict& r) {
            ++successes;
            store = s;
            orderId = id;
            reply = r;
        };
    }
    KVPublic::Purchasing::Public::NetHelper::OnRefusal Failed() {
        return [this](int32_t s, KVPublic::Purchasing::TypedCode c) {
            ++failures;
            store = s;
            code = c;
        };
    }
};

}  // namespace paymenttest
