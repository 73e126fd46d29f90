#include "net/kgw/KgwHandOver.h"

#include <atomic>
#include <utility>

namespace KVPublic::KGW {
namespace {

struct Slots {
    std::mutex lock;
    std::optional<std::string> token;
    std::optional<std::string> delay;
    std::atomic<bool> alive{false};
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
    if (!s.alive.load()) return;
    std::lock_guard guard(s.lock);
    Of(s, slot) = std::move(text);
}

std::optional<std::string> KgwHandOver::Take(Slot slot) {
    Slots& s = S();
    std::lock_guard guard(s.lock);
    return std::exchange(Of(s, slot), std::nullopt);
}

void KgwHandOver::SetManagerAlive(bool alive) {
    S().alive = alive;
}

bool KgwHandOver::ManagerAlive() {
    return S().alive.load();
}

}  // namespace KVPublic::KGW
