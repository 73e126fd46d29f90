#pragma once
// KVPublic::OlSdk::Plinth::OrlanDelegate<T>: the callback of an account operation, called once with the
// operation's result seen through its kind T (an interface of IResult.h).
#include <functional>
#include <memory>

namespace KVPublic::OlSdk::Plinth {

template <class T>
using OrlanDelegate = std::function<void(const std::shared_ptr<T>&)>;

}  // namespace KVPublic::OlSdk::Plinth
