#pragma once
// KVPublic::OlSdk::Plinth::CallbackManager: the registry that routes a game-server answer back to the
// callback of the request it answers. A request registers its callback and sends the id it gets ("1", "2",
// ... in a run, never reused); the answer carries the id back as "callback_id" and OnOrlanResponse calls that
// callback once.
//
// - An empty callback gets no id (none) and nothing is stored.
// - A result that is null, has no id, or whose id is not registered (a late or repeated answer) is dropped;
//   an answer without an id writes a debug line.
// - The entry is removed before its callback runs, so an answer repeated after a callback that raised calls
//   nothing.
// - Each callback is kept with its kind, and a result must implement that kind: a plain OLResult handed to an
//   IConversionResult callback is an engine::InvalidOperation ("invalid cast ..."), raised to the caller.
// - An entry whose answer never comes stays for the run.
// Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OrlanDelegate.h"

namespace KVPublic::OlSdk::Plinth {

class CallbackManager {
public:
    // The callback kinds, in the order a result is matched against them.
    using Callback =
        std::variant<OrlanDelegate<IConversionResult>, OrlanDelegate<IBindResult>, OrlanDelegate<IResult>,
                     OrlanDelegate<IGetMailInfoResult>, OrlanDelegate<IOLResult>>;

    template <class T>
    static std::optional<std::string> AddOrlanDelegate(OrlanDelegate<T> callback) {
        if (!callback) return std::nullopt;
        return Add(Callback(std::in_place_type<OrlanDelegate<T>>, std::move(callback)));
    }

    static void OnOrlanResponse(const std::shared_ptr<IInternalResult>& result);
    // Forgets the callback of a request that was refused before it was sent (nothing when the id is unknown).
    static void RemoveOrlanDelegate(const std::string& id);

    // Registered callbacks waiting for their answer.
    static size_t Pending();
    // Forgets every entry and restarts the ids at "1" (tests).
    static void ResetForTest();

private:
    static std::string Add(Callback callback);
};

}  // namespace KVPublic::OlSdk::Plinth
