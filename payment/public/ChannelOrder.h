#pragma once
// KVPublic::Purchasing::Public::GetOrderFor: the order request of a channel store that keeps one purchase at
// a time (the prepaid-card and WeChat Pay channels). The broker's answer reaches the store's GetOrderSucceed
// or GetOrderFailed only while the store lives (`self` is the store's own shared pointer to itself, emptied
// by its destruction) and `current` says the purchase that asked is still waiting for its order; else it is
// logged on the store's Logger and dropped, so an answer of an ended purchase starts nothing. Main thread
// only.
#include <functional>
#include <memory>
#include <string>

#include "payment/public/NetHelper.h"

namespace KVPublic::Purchasing::Public {

template <class S>
void GetOrderFor(KVStore kind, const KVProduct& product, const std::shared_ptr<S*>& self,
                 std::function<bool(const S&)> current) {
    std::weak_ptr<S*> weak = self;
    NetHelper::GetOrder(
        kind, product,
        [weak, current](int32_t store, const std::string& orderId, const Dict& dict) {
            auto s = weak.lock();
            if (!s) return;
            if (!current(**s)) {
                (*s)->Logger.Log("GetOrderSucceed, but the purchase has ended");
                return;
            }
            (*s)->GetOrderSucceed(store, orderId, dict);
        },
        [weak, current](int32_t store, TypedCode code) {
            auto s = weak.lock();
            if (!s) return;
            if (!current(**s)) {
                (*s)->Logger.Log("GetOrderFailed, but the purchase has ended");
                return;
            }
            (*s)->GetOrderFailed(store, code);
        });
}

}  // namespace KVPublic::Purchasing::Public
