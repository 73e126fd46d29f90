#include "accounts/plinth/CallbackManager.h"

#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "accounts/plinth/OrlanLogger.h"
#include "engine/Errors.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

struct Registry {
    std::unordered_map<std::string, CallbackManager::Callback> orlanDelegates;
    uint32_t nextAsyncId = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

template <class T>
const char* KindName();
template <>
const char* KindName<IConversionResult>() {
    return "IConversionResult";
}
template <>
const char* KindName<IBindResult>() {
    return "IBindResult";
}
template <>
const char* KindName<IResult>() {
    return "IResult";
}
template <>
const char* KindName<IGetMailInfoResult>() {
    return "IGetMailInfoResult";
}
template <>
const char* KindName<IOLResult>() {
    return "IOLResult";
}

template <class T>
void Call(const OrlanDelegate<T>& callback, const std::shared_ptr<IInternalResult>& result) {
    if (!callback) return;
    std::shared_ptr<T> seen = std::dynamic_pointer_cast<T>(result);
    if (!seen)
        throw engine::InvalidOperation(std::string("invalid cast: the result for callback ") +
                                       result->CallbackId().value_or("null") + " is not an " + KindName<T>());
    callback(seen);
}

}  // namespace

std::string CallbackManager::Add(Callback callback) {
    Registry& r = TheRegistry();
    r.nextAsyncId += 1;
    std::string id = std::to_string(r.nextAsyncId);
    r.orlanDelegates.insert_or_assign(id, std::move(callback));
    return id;
}

void CallbackManager::OnOrlanResponse(const std::shared_ptr<IInternalResult>& result) {
    if (!result) return;
    const std::optional<std::string>& id = result->CallbackId();
    if (!id) {
        OrlanLogger::Log("An answer without a callback id is dropped");
        return;
    }
    Registry& r = TheRegistry();
    auto it = r.orlanDelegates.find(*id);
    if (it == r.orlanDelegates.end()) return;
    Callback callback = std::move(it->second);
    r.orlanDelegates.erase(it);
    std::visit([&](const auto& fn) { Call(fn, result); }, callback);
}

size_t CallbackManager::Pending() {
    return TheRegistry().orlanDelegates.size();
}

void CallbackManager::ResetForTest() {
    TheRegistry() = Registry{};
}

}  // namespace KVPublic::OlSdk::Plinth
