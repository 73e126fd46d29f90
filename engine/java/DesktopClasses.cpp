/*
 * Builds a fresh list of class implementations on demand: the Android ones first, then whatever
 * each stored maker function appends. The named makers live in one mutex-guarded list. Adding one
 * runs it at once and registers its classes, and also keeps it for later rebuilds.
 */
#include "engine/java/DesktopClasses.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace engine::java {

namespace {
struct ClassSets {
    std::mutex mutex;
    std::vector<std::pair<std::string, DesktopClassSet>> sets;  // in the order added
};
ClassSets& Sets() {
    static auto* s = new ClassSets();
    return *s;
}
}  // namespace

std::vector<std::shared_ptr<ClassImpl>> DesktopClasses() {
    std::vector<std::shared_ptr<ClassImpl>> out;
    detail::AddAndroidClasses(out);
    std::vector<DesktopClassSet> sets;
    {
        std::lock_guard lock(Sets().mutex);
        for (auto& [name, set] : Sets().sets)
            sets.push_back(set);
    }
    for (auto& set : sets)
        set(out);  // made outside the lock: a set may call the bridge's registry
    return out;
}

// The set runs here before it is moved into the list, since it must not be used after the move.
// Replacing a name keeps its old place in the order.
void AddDesktopClasses(std::string name, DesktopClassSet set) {
    std::vector<std::shared_ptr<ClassImpl>> fresh;
    set(fresh);
    {
        std::lock_guard lock(Sets().mutex);
        auto& sets = Sets().sets;
        auto it = std::find_if(sets.begin(), sets.end(), [&](const auto& e) { return e.first == name; });
        if (it != sets.end())
            it->second = std::move(set);
        else
            sets.emplace_back(std::move(name), std::move(set));
    }
    for (auto& c : fresh)
        Register(std::move(c));
}

}  // namespace engine::java
