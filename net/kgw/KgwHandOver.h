#pragma once
// KVPublic::KGW::KgwHandOver: the two one-slot hand-overs between the access-gateway library's thread and
// the main thread, in static storage so that the library's callbacks touch nothing else. A slot holds the
// newest text not yet taken (a newer one replaces it); Take empties it in the same step. Texts put while no
// gateway manager is alive (SetManagerAlive, main thread) are dropped.
#include <mutex>
#include <optional>
#include <string>

namespace KVPublic::KGW {

class KgwHandOver {
public:
    enum class Slot { Token, Delay };

    // From any thread.
    static void Put(Slot slot, std::string text);
    // The text waiting in the slot, the slot left empty; nullopt when nothing waits.
    static std::optional<std::string> Take(Slot slot);

    static void SetManagerAlive(bool alive);
    static bool ManagerAlive();
};

}  // namespace KVPublic::KGW
