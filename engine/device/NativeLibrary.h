#pragma once
// Native libraries bound by name, the way the host binds its C libraries on the phone: a library is loaded at
// its first use, and each entry point is looked up at its first call and kept.
//
// Where a library comes from, in this order:
// 1. a table registered in-process under the library's name (our own native libraries are linked statically
//    into the host and register their entry points; tests register fakes the same way): entry points are
//    looked up in that table only;
// 2. "lib<name>.so" in each of the search folders, in order;
// 3. "lib<name>.so" through the system's own search (LD_LIBRARY_PATH, the loader cache, the default folders).
// The choice is made at the library's first use and kept; register a table before the library is first used.
//
// A missing library or entry point fails at the call that needs it with engine::NotFound naming the library
// and the entry point. A loaded shared library stays loaded for the rest of the process, so that entry points
// and callbacks handed out stay valid however long their users live. All members are thread-safe.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The form entry points are kept in; cast to the real function type before calling.
using NativeFunction = void (*)();

class NativeLibrary {
public:
    using Table = std::map<std::string, NativeFunction, std::less<>>;

    // Nothing is loaded yet.
    explicit NativeLibrary(std::string name);
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;

    const std::string& Name() const { return m_name; }

    // Loads the library now when it is not loaded yet; throws engine::NotFound when it cannot be found.
    void Load();
    bool IsLoaded() const;

    // The entry point, loading the library first when needed; throws engine::NotFound.
    NativeFunction Lookup(std::string_view entry);
    template <class F>
    F* Symbol(std::string_view entry) {
        return reinterpret_cast<F*>(Lookup(entry));
    }

    // Folders searched for "lib<name>.so" before the system's own search. Empty by default.
    static std::vector<std::filesystem::path> SearchFolders();
    static void SearchFolders(std::vector<std::filesystem::path> folders);

    // Makes `table` the library called `name` for every NativeLibrary of that name first used afterwards.
    static void Register(std::string name, Table table);
    static void Unregister(std::string_view name);
    // A function pointer in the form a Table keeps.
    template <class F>
    static NativeFunction Function(F* function) {
        return reinterpret_cast<NativeFunction>(function);
    }

private:
    void LoadLocked();

    std::string m_name;
    mutable std::mutex m_mutex;
    bool m_loaded = false;
    void* m_handle = nullptr;              // the shared library, when loaded from disk
    std::shared_ptr<const Table> m_table;  // the registered table, when there is one
    std::map<std::string, NativeFunction, std::less<>> m_cache;
};

// One entry point of a library, looked up at its first call and kept:
//   NativeLibrary knet("knet");
//   NativeEntry<int32_t(int32_t)> KNet_Init(knet, "KNet_Init");
//   KNet_Init(0);
template <class Signature>
class NativeEntry;

template <class R, class... A>
class NativeEntry<R(A...)> {
public:
    using Pointer = R (*)(A...);

    // `name` must outlive the entry (a literal, as a rule).
    NativeEntry(NativeLibrary& library, const char* name) : m_library(&library), m_name(name) {}

    R operator()(A... args) const { return Get()(args...); }

    // The function, looked up now when it was not yet; throws engine::NotFound.
    Pointer Get() const {
        Pointer fn = m_fn.load(std::memory_order_acquire);
        if (!fn) {
            fn = m_library->template Symbol<R(A...)>(m_name);
            m_fn.store(fn, std::memory_order_release);
        }
        return fn;
    }

    const char* Name() const { return m_name; }

private:
    NativeLibrary* m_library;
    const char* m_name;
    mutable std::atomic<Pointer> m_fn{nullptr};
};

}  // namespace engine
