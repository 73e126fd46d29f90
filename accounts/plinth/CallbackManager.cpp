/*
 * Keeps one map from decimal id to callback for the whole process: Add fills it and
 * OnOrlanResponse takes entries out one at a time. The kind held in the variant selects the Call
 * instance, which casts the result to the interface that kind expects before the callback sees it.
 * No lock guards the map or the counter.
 */
#include "accounts/plinth/CallbackManager.h"

#include <cstdint>
#include <type_traits>
#include <unordered_map>

#include "accounts/plinth/OrlanLogger.h"
#include "engine/Errors.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

struct Registry {
    std::unordered_map<std::string, CallbackManager::Callback> orlanDelegates;
    uint32_t nextAsyncId = 0;
};

// Built at the first call, so it is ready even for code that runs during static initialisation.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

template <class T>
constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, IConversionResult>) return "IConversionResult";
    if constexpr (std::is_same_v<T, IBindResult>) return "IBindResult";
    if constexpr (std::is_same_v<T, IGetMailInfoResult>) return "IGetMailInfoResult";
    if constexpr (std::is_same_v<T, IOLResult>) return "IOLResult";
    // What is left when the four tests fail, so a kind added to the variant needs its own test
    // above or its errors will name IResult.
    return "IResult";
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
    // Moved out and erased before the call because the callback may start a new request: the
    // insertion can rehash the map and invalidate the iterator.
    Callback callback = std::move(it->second);
    r.orlanDelegates.erase(it);
    std::visit([&](const auto& fn) { Call(fn, result); }, callback);
}

void CallbackManager::RemoveOrlanDelegate(const std::string& id) {
    TheRegistry().orlanDelegates.erase(id);
}

size_t CallbackManager::Pending() {
    return TheRegistry().orlanDelegates.size();
}

void CallbackManager::ResetForTest() {
    TheRegistry() = Registry{};
}

}  // namespace KVPublic::OlSdk::Plinth
