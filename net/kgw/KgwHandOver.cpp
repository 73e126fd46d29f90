/*
 * Carries texts between threads in two optional strings guarded by one mutex. An atomic count of
 * living managers decides whether Put stores a text or drops it.
 */
#include "net/kgw/KgwHandOver.h"

#include <atomic>
#include <utility>

namespace KVPublic::KGW {
namespace {

struct Slots {
    std::mutex lock;
    std::optional<std::string> token;
    std::optional<std::string> delay;
    std::atomic<int> alive{0};  // managers alive
};

Slots& S() {
    static auto* slots = new Slots();  // never destroyed: the library's thread may still call during exit
    return *slots;
}

std::optional<std::string>& Of(Slots& s, KgwHandOver::Slot slot) {
    return slot == KgwHandOver::Slot::Token ? s.token : s.delay;
}

}  // namespace

void KgwHandOver::Put(Slot slot, std::string text) {
    Slots& s = S();
    if (s.alive.load() <= 0) return;
    std::lock_guard guard(s.lock);
    Of(s, slot) = std::move(text);
}

std::optional<std::string> KgwHandOver::Take(Slot slot) {
    Slots& s = S();
    std::lock_guard guard(s.lock);
    return std::exchange(Of(s, slot), std::nullopt);
}

void KgwHandOver::SetManagerAlive(bool alive) {
    // A count lets managers overlap: if a new one is created before the old one goes, it runs 1,
    // 2, 1 and texts are still accepted. It is kept from staying negative, or the next creation
    // would only reach 0.
    if (alive)
        ++S().alive;
    else if (--S().alive < 0)
        S().alive = 0;
}

bool KgwHandOver::ManagerAlive() {
    return S().alive.load() > 0;
}

}  // namespace KVPublic::KGW
