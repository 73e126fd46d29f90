/*
 * Keeps one process-wide list of named functions behind a mutex and runs them on a Lua state.
 * Adding, removing and listing lock the mutex and work on the list itself, while a run takes a
 * copy under the lock and works on that. During a run the state's binding entry holds the current
 * function's name.
 */
#include "lua/Binders.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "lua/State.h"

namespace lua {

namespace {

struct Entry {
    std::string name;
    Binder binder;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

void AddBinder(std::string_view name, Binder binder) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it =
        std::find_if(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it != r.entries.end())
        it->binder = std::move(binder);
    else
        r.entries.push_back({std::string(name), std::move(binder)});
}

bool RemoveBinder(std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return std::erase_if(r.entries, [&](const Entry& e) { return e.name == name; }) > 0;
}

std::vector<std::string> BinderNames() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const Entry& e : r.entries)
        out.push_back(e.name);
    return out;
}

void RunBinders(State& state) {
    std::vector<Entry> entries;
    {
        Registry& r = R();
        std::lock_guard lock(r.mutex);
        // The lock ends with this block: a binder that calls AddBinder would otherwise lock the
        // non-recursive mutex twice on one thread.
        entries = r.entries;
    }
    // Classes and globals bound by an entry record its name (lua/Registry.h).
    struct Restore {
        // The destructor puts the earlier name back even when a binder throws.
        State& state;
        std::string saved;
        ~Restore() { state.BindingEntry(std::move(saved)); }
    } restore{state, state.BindingEntry()};
    for (const Entry& e : entries) {
        // Calling an empty std::function would throw std::bad_function_call and end the run.
        if (!e.binder) continue;
        state.BindingEntry(e.name);
        e.binder(state);
    }
}

}  // namespace lua
