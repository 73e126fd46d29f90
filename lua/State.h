#pragma once
// The Lua state: one LuaJIT virtual machine with the standard libraries, the binding layer's own library and
// the C modules, the host objects it holds, and the classes bound into it.
//
//   lua::State state;                          // reads scripts through lua::ScriptReader::Current()
//   lua::Class<Foo>(state, "VAvivozozo.Foo").Function("Bar", &Foo::Bar);
//   state.Start();                             // the bootstrap script (events of the per-frame looper)
//   state.DoFile("Main.lua");
//   if (lua::Function f = state.GetFunction("SceneMgr.ChangeScene")) f.Call("Match");
//   state.Dispose();                           // every reference inert; logs "LuaState destroy"
//
// Main thread only: every entry from the host checks it and refuses (with an error line) on another thread.
// Include "lua/Lua.h" rather than this header: the value conversions must all be seen before any is used.
#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Errors.h"
#include "engine/Object.h"
#include "lua/Registry.h"

namespace lua {

class ScriptReader;
class Function;
class Table;
class State;

// An error raised in Lua that reaches the host: a chunk that does not load, an error inside a script run by
// the host, a missing script. what() is the message followed by the Lua traceback (when there is one).
class LuaError : public engine::Error {
public:
    LuaError(const std::string& message, const std::string& traceback);
    const std::string& Message() const { return m_message; }
    const std::string& Traceback() const { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

namespace detail {

struct RefData;
struct Callable;

// What references share with their state: the VM while it lives, null once it is disposed.
struct Core {
    lua_State* L = nullptr;
    State* state = nullptr;
};

// A class bound into one state.
struct ClassInfo {
    std::string name;  // dotted name ("VAvivozozo.ResourceMgr"); a display name for unpublished classes
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;                // this class's pointer as a pointer to the base
    engine::Object* (*toObject)(void*) = nullptr;    // engine object classes only
    void* (*fromObject)(engine::Object*) = nullptr;  // engine object classes only: dynamic cast
    int depth = 0;
    bool published = false;  // placed at its dotted global name
    int record = LUA_NOREF;  // the Lua class record (see lua/scripts/Core.lua)
    int ctype = LUA_NOREF;   // the FFI type of its handles
    // Functions by name, kept so that a second registration of a name adds an overload.
    std::map<std::string, Callable*, std::less<>> functions;
    // What was bound, for the registry (lua/Registry.h), in binding order.
    std::vector<MemberRecord> members;
    std::string entry;  // the binding entry that opened it
};

// Identity of a host object in the state: engine objects by id, everything else by address.
struct ObjectKey {
    const void* address = nullptr;
    uint64_t id = 0;
    bool byId = false;
};

// A host object held by Lua.
struct Slot {
    void* ptr = nullptr;  // the object, as a pointer to `cls`'s type
    const ClassInfo* cls = nullptr;
    engine::Ref<engine::Object> object;  // engine objects: liveness
    std::shared_ptr<void> owner;         // shared ownership (objects made by or handed over to Lua)
    uint32_t gen = 1;
    uint32_t nextFree = 0;
    bool used = false;
    bool engineObject = false;
    bool Alive() const { return used && (!engineObject || object.get() != nullptr); }
};

// The FFI payload of a handle.
struct Handle {
    uint32_t slot;
    uint32_t gen;
};

size_t NewTypeId();
// A small dense id per C++ type, for the per-state class table.
template <class T>
size_t TypeId() {
    static const size_t id = NewTypeId();
    return id;
}

// The pointer `p` of class `from` as a pointer of its base class `to`; null when `to` is not `from` or one of
// its bases.
void* Upcast(void* p, const ClassInfo* from, const ClassInfo* to);

// Pops the error object on the top of the stack and gives its text (a non-text error names its type).
std::string PopErrorText(lua_State* L);

}  // namespace detail

class State {
public:
    // A new VM reading scripts through the current script reader (a default reader owned by the state when
    // there is none), with the standard libraries, the layer's own library and the C modules opened.
    State();
    explicit State(ScriptReader& reader);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The state's main thread, and the thread running now (a coroutine while a host function it called runs).
    lua_State* L() const { return m_L; }
    lua_State* CurrentThread() const { return m_current; }
    ScriptReader& Reader() const { return *m_reader; }
    bool Disposed() const { return m_L == nullptr; }
    bool Started() const { return m_started; }

    // The state behind any thread of its VM.
    static State* From(lua_State* L) {
        void* ud = nullptr;
        if (lua_getallocf(L, &ud) == &AllocHook) return static_cast<AllocContext*>(ud)->state;
        return FromRegistry(L);
    }

    // Runs the layer's bootstrap script "Bootstrap.lua" through the script reader (the copy built into the
    // binary when the reader has none): the looper's events. Once.
    void Start();
    // Runs a script by name through the reader. A missing script is a LuaError "cannot open <name>: No such
    // file or directory" followed by the reader's FindFileError text; a Lua error is a LuaError with the
    // traceback.
    void DoFile(std::string_view name);
    // Runs a chunk given as text under a chunk name (Lua shows it in messages as [string "<name>"]).
    void DoString(std::string_view chunk, std::string_view chunkName = "chunk");
    // `require(module)`; the module's value when it is a table (an empty Table otherwise). Failures as
    // DoFile.
    Table Require(std::string_view module);

    // A global function by dotted name ("SceneMgr.ChangeScene"), reaching into global tables. Missing (or not
    // a function): an empty Function, and one error line unless `logMissing` is false.
    Function GetFunction(std::string_view dotted, bool logMissing = true);
    // A global table by dotted name; empty when missing or not a table.
    Table GetTable(std::string_view dotted);
    // Sets a global (created as nested tables for a dotted name).
    template <class T>
    void SetGlobal(std::string_view dotted, const T& value);

    // Empties the main thread's stack.
    void ClearStack();
    // Drops the delegate entries whose host holders are all gone, and runs the pending releases below.
    void CollectDeadDelegates();
    // Lets go of the host objects whose Lua handles were collected. The collector only queues them, so that
    // no host destructor runs inside a collection step; the looper calls this once a frame.
    void ReleaseCollected();
    size_t DelegateCount() const { return m_delegates.size(); }
    // Host objects Lua holds now.
    size_t ObjectCount() const { return m_liveSlots; }
    // Memory of the VM, in bytes. UsedSize is what the collector counts now (lua_gc's LUA_GCCOUNT and
    // LUA_GCCOUNTB); HeapSize is the most the state's allocator has held at once since the state was made
    // (counted by the allocator hook from the VM's size when the hook went in), the size the heap has grown
    // to. Both 0 once disposed.
    size_t UsedSize() const;
    size_t HeapSize() const { return m_L ? m_alloc->peak : 0; }

    // Releases every reference, closes the VM and logs "LuaState destroy". Every reference becomes inert.
    // Later calls do nothing.
    void Dispose();

    // ---- used by the class binder and the value conversions
    detail::ClassInfo* FindClass(size_t typeId) const {
        return typeId < m_byTypeId.size() ? m_byTypeId[typeId] : nullptr;
    }
    detail::ClassInfo* FindClass(std::type_index type) const;
    detail::ClassInfo& AddClass(size_t typeId, std::type_index type, std::string name,
                                detail::ClassInfo* base);
    detail::Callable* Keep(std::unique_ptr<detail::Callable> callable);
    // The registry (lua/Registry.h): the classes in the order bound, the global functions and enumerations,
    // and the binding entry running now (lua::RunBinders sets it; classes and globals bound meanwhile record
    // it).
    const std::vector<std::unique_ptr<detail::ClassInfo>>& Classes() const { return m_classes; }
    const std::vector<detail::GlobalRecord>& Globals() const { return m_globals; }
    detail::GlobalRecord& AddGlobal(detail::MemberRecord member);
    const std::string& BindingEntry() const { return m_entry; }
    void BindingEntry(std::string name) { m_entry = std::move(name); }
    // Pushes the handle of a host object (the one already in Lua when the key is known), or nil for null.
    void PushObject(lua_State* L, const detail::ClassInfo* cls, void* ptr, detail::ObjectKey key,
                    engine::Object* object, std::shared_ptr<void> owner);
    // Engine objects: the most derived bound class of the object's dynamic type.
    const detail::ClassInfo* EngineClassOf(engine::Object* object, const detail::ClassInfo* fallback);
    // The slot of the handle at idx, or null when the value is not a handle of this state.
    detail::Slot* SlotAt(lua_State* L, int idx) {
        if (lua_type(L, idx) != 10) return nullptr;  // not an FFI value
        const auto* h = static_cast<const detail::Handle*>(lua_topointer(L, idx));
        if (!h || h->slot >= m_slots.size()) return nullptr;
        detail::Slot& s = m_slots[h->slot];
        return s.used && s.gen == h->gen ? &s : nullptr;
    }
    // The live object at idx as a pointer of the class `typeId`, or null (no handle, another class,
    // destroyed).
    void* LivePointer(lua_State* L, int idx, size_t typeId) {
        detail::Slot* slot = SlotAt(L, idx);
        if (!slot || !slot->Alive()) return nullptr;
        const detail::ClassInfo* want = FindClass(typeId);
        if (slot->cls == want) return slot->ptr;
        return want ? detail::Upcast(slot->ptr, slot->cls, want) : nullptr;
    }
    // The Lua side of references.
    std::shared_ptr<detail::RefData> MakeRef(lua_State* L, int idx, std::string name, bool shared);
    const std::shared_ptr<detail::Core>& GetCore() const { return m_core; }
    int GetFieldRef() const { return m_getfieldRef; }
    // Pushes the traceback message handler.
    void PushTraceback(lua_State* L) const;
    // Runs the function below `nargs` arguments on L's stack protected; on failure throws LuaError.
    void ProtectedCall(lua_State* L, int nargs, int nresults);
    // Logs a Lua error message (with its traceback split off) as an engine error line.
    static void LogLuaError(std::string_view text);
    // Refuses calls from other threads: an error line and false.
    static bool CheckThread(std::string_view what);
    // The thread a host function runs on, set while a bound function runs.
    lua_State* SwapCurrent(lua_State* L) {
        lua_State* old = m_current;
        m_current = L;
        return old;
    }

    struct AllocContext {
        lua_Alloc alloc;
        void* ud;
        State* state;
        size_t live = 0;  // bytes the allocator holds for the VM now
        size_t peak = 0;  // the most it has held at once
    };

private:
    static void* AllocHook(void* ud, void* ptr, size_t osize, size_t nsize);
    static State* FromRegistry(lua_State* L);
    void Open();
    void ReleaseSlot(uint32_t index, uint32_t gen);
    void LoadBuffer(lua_State* L, std::string_view bytes, const std::string& chunkName);
    static int HostAlive(lua_State* L);
    static int HostIsNull(lua_State* L);
    static int HostGc(lua_State* L);
    static int HostToString(lua_State* L);
    static int HostLog(lua_State* L);
    static int HostNow(lua_State* L);
    static int HostSearcher(lua_State* L);
    static int Traceback(lua_State* L);

    std::shared_ptr<detail::Core> m_core;
    lua_State* m_L = nullptr;
    lua_State* m_current = nullptr;
    ScriptReader* m_reader = nullptr;
    std::unique_ptr<ScriptReader> m_ownReader;
    std::unique_ptr<AllocContext> m_alloc;

    std::vector<std::unique_ptr<detail::ClassInfo>> m_classes;
    std::vector<detail::ClassInfo*> m_byTypeId;
    std::unordered_map<std::type_index, detail::ClassInfo*> m_byType;
    std::unordered_map<std::type_index, const detail::ClassInfo*> m_engineBest;
    std::vector<std::unique_ptr<detail::Callable>> m_callables;
    std::vector<detail::GlobalRecord> m_globals;
    std::string m_entry;

    std::vector<detail::Slot> m_slots;
    uint32_t m_freeHead = 0;  // 1-based index of the first free slot; 0 when none
    size_t m_liveSlots = 0;
    std::vector<std::shared_ptr<void>> m_pendingRelease;

    std::unordered_map<const void*, std::weak_ptr<detail::RefData>> m_delegates;

    int m_cacheRef = LUA_NOREF;      // weak-valued table: object key -> handle
    int m_tracebackRef = LUA_NOREF;  // the message handler
    int m_lookupRef = LUA_NOREF;     // dotted global look-up
    int m_getfieldRef = LUA_NOREF;   // protected field read
    int m_newclassRef = LUA_NOREF;   // class record constructor
    bool m_started = false;
};

}  // namespace lua
