/*
 * Runs one Lua VM for the host: it opens and closes the VM, loads and calls scripts, hands out
 * references to Lua functions and tables, and gives C++ objects handles that Lua can hold. A chunk
 * passes through LoadBuffer and ProtectedCall, which turn Lua failures into LuaError, while the
 * entry points around them restore the stack top on success and on failure. Host objects sit in
 * slots named by index and generation; the collector frees a slot through HostGc, and the owners
 * it held are destroyed later by ReleaseCollected. Open stores the registry references that
 * lookups, class creation and pushes rely on, so it has to finish first.
 */
#include "lua/State.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/AsyncOperation.h"
#include "engine/Log.h"
#include "lua/EmbeddedScripts.h"
#include "lua/Lua.h"
#include "lua/Modules.h"

namespace lua {

namespace {

constexpr const char* kBootstrapName = "Bootstrap.lua";
constexpr std::string_view kTracebackMark = "\nstack traceback:";

// Registry key of the State pointer (for the rare look-ups while the VM is being closed).
char g_stateKey;

// Reached when an error is raised with no protected call around it, for example by the plain
// lua_call in PushObject. Lua ends the process if a panic function returns, so the message is
// printed first and the abort is explicit.
int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "unprotected Lua error: %s\n", msg ? msg : "(no message)");
    std::abort();
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The leading "@" tells Lua that the chunk name is a file name, so messages read
// "ui/panel.lua:12:" instead of quoting source text. "ui/panel" and "ui/panel.lua" both give
// "@ui/panel.lua".
std::string ChunkNameOf(std::string_view name) {
    std::string chunk = "@";
    chunk += name;
    if (!EndsWith(name, ".lua")) chunk += ".lua";
    return chunk;
}

// A Lua error text split into the message and the traceback the message handler appended.
void SplitError(std::string_view text, std::string& message, std::string& traceback) {
    size_t at = text.find(kTracebackMark);
    if (at == std::string_view::npos) {
        message = std::string(text);
        traceback.clear();
    } else {
        message = std::string(text.substr(0, at));
        // The + 1 skips the newline of the mark: "boom\nstack traceback:\n\t..." gives the message
        // "boom" and a traceback that begins with "stack traceback:".
        traceback = std::string(text.substr(at + 1));
    }
}

}  // namespace

// Uses the length from Lua, so zero bytes inside the message survive. The text is copied before
// the pop, because the collector may free the Lua string once it has left the stack. An error
// object that is neither string nor number, such as a table, gives "(error object is a table
// value)".
std::string detail::PopErrorText(lua_State* L) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string text =
        s ? std::string(s, n) : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    lua_pop(L, 1);
    return text;
}

LuaError::LuaError(const std::string& message, const std::string& traceback)
    : engine::Error(traceback.empty() ? message : message + "\n" + traceback),
      m_message(message),
      m_traceback(traceback) {}

namespace detail {

// Ids run densely from 0, which lets AddClass use them as indexes into m_byTypeId. Relaxed order
// is enough because only uniqueness matters; no other data is published through the counter.
size_t NewTypeId() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Climbs the base chain one class at a time and converts the pointer at each step, since a base
// part may lie at another address than the whole object. Gives null when the target is not an
// ancestor, when a step has no conversion, or when the pointer becomes null on the way.
void* Upcast(void* p, const ClassInfo* from, const ClassInfo* to) {
    while (from) {
        if (from == to) return p;
        if (!from->toBase || !p) return nullptr;
        p = from->toBase(p);
        from = from->base;
    }
    return nullptr;
}

}  // namespace detail

// ---- construction and disposal

State::State() {
    // A current reader is only borrowed and must outlive this state. With none, the state makes
    // its own, which thereby also becomes the process-wide current reader for as long as it lives.
    m_reader = ScriptReader::Current();
    if (!m_reader) {
        m_ownReader = std::make_unique<ScriptReader>();
        m_reader = m_ownReader.get();
    }
    Open();
}

State::State(ScriptReader& reader) : m_reader(&reader) {
    Open();
}

State::~State() {
    Dispose();
}

void State::Open() {
    if (!CheckThread("creating a Lua state"))
        throw engine::InvalidOperation("a Lua state is made on the main thread");
    lua_State* L = luaL_newstate();
    if (!L) throw engine::Error("cannot create a Lua state: out of memory");
    m_alloc = std::make_unique<AllocContext>();
    m_alloc->alloc = lua_getallocf(L, &m_alloc->ud);
    m_alloc->state = this;
    // The hook sees only later changes, so the count starts from what the new VM already uses:
    // whole kilobytes plus the remaining bytes, for example 23 and 512 give 23 * 1024 + 512 =
    // 24064.
    m_alloc->live = m_alloc->peak = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
                                    static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, &AllocHook, m_alloc.get());
    // Set before the try block, because Dispose does nothing while m_L is null and could not close
    // the VM after a failure below.
    m_L = m_current = L;
    // Shared with every reference MakeRef creates, so the core can outlive the state and still
    // tell a reference that the VM is gone.
    m_core = std::make_shared<detail::Core>();
    m_core->L = L;
    m_core->state = this;
    try {
        lua_atpanic(L, &Panic);
        luaL_openlibs(L);

        lua_pushlightuserdata(L, &g_stateKey);
        lua_pushlightuserdata(L, this);
        lua_rawset(L, LUA_REGISTRYINDEX);

        // Identity of host objects: key -> handle, weak so that Lua decides when a handle goes.
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        m_cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);

        lua_pushcfunction(L, &Traceback);
        m_tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);

        std::optional<std::string_view> core = detail::EmbeddedScript("Core.lua");
        if (!core) throw engine::Error("the binding layer's Core.lua is not built in");
        // The "=" makes Lua show the rest of the chunk name as it stands in messages.
        LoadBuffer(L, *core, "=[binding layer]");
        // This table of host functions is the single argument of the Core.lua chunk; the one
        // result is the table from which the three functions below are taken.
        lua_createtable(L, 0, 6);
        const std::pair<const char*, lua_CFunction> host[] = {
            {"alive", &HostAlive},       {"isnull", &HostIsNull}, {"gc", &HostGc},
            {"tostring", &HostToString}, {"log", &HostLog},       {"searcher", &HostSearcher},
        };
        for (const auto& [name, fn] : host) {
            lua_pushcfunction(L, fn);
            lua_setfield(L, -2, name);
        }
        ProtectedCall(L, 1, 1);
        lua_getfield(L, -1, "newclass");
        // AddClass calls through this reference, so it has to be stored before the first class is
        // registered.
        m_newclassRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getfield(L, -1, "lookup");
        m_lookupRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getfield(L, -1, "getfield");
        m_getfieldRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);

        // The layer's own classes: byte arrays and asynchronous operations (for Yield and the host objects
        // that return them).
        detail::EnsureBoxClass<engine::Bytes>(*this);
        Class<engine::AsyncOperation>(*this, "AsyncOperation", Publish::Hidden)
            .Property("isDone", &engine::AsyncOperation::IsDone)
            .Property("progress", &engine::AsyncOperation::Progress)
            .Property("priority", lua::Select<int() const>(&engine::AsyncOperation::Priority),
                      lua::Select<void(int)>(&engine::AsyncOperation::Priority));

        OpenModules(L);
        lua_settop(L, 0);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the half-opened
        // VM is closed here.
        Dispose();
        throw;
    }
}

void State::Dispose() {
    // Makes a second call harmless, such as the destructor's after an explicit Dispose.
    if (!m_L) return;
    // Only reported: unlike the calls that refuse to work off the main thread, disposal goes on.
    if (!engine::log::OnMainThread())
        engine::log::Error("the Lua state is disposed on a thread other than the main thread");
    lua_State* L = m_L;
    // Inert from here on: references see no VM.
    m_core->L = nullptr;
    m_core->state = nullptr;
    m_L = m_current = nullptr;
    // Back to the VM's own allocator, so that closing frees its memory wholesale; the collector's last calls
    // find this state through the registry.
    lua_setallocf(L, m_alloc->alloc, m_alloc->ud);
    // Closing runs the remaining finalizers, which reach ReleaseSlot through HostGc. The slots
    // must therefore still exist here and are cleared only afterwards, once ReleaseCollected has
    // destroyed the owners gathered during the close.
    lua_close(L);
    ReleaseCollected();
    m_slots.clear();
    m_liveSlots = 0;
    m_freeHead = 0;
    m_delegates.clear();
    // The lookup maps hold plain pointers to the objects owned by m_classes, so they are emptied
    // before it.
    m_engineBest.clear();
    m_byType.clear();
    m_byTypeId.clear();
    m_classes.clear();
    m_callables.clear();
    engine::log::Info("LuaState destroy");
}

// Wraps the VM's own allocator to track live and peak bytes. Growing a block from 100 to 160 bytes
// at a live count of 1000 gives 1000 - 100 + 160 = 1060. A free has nsize 0 and returns null,
// which must not be taken for a failure; the min keeps the unsigned count from wrapping below
// zero.
void* State::AllocHook(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* c = static_cast<AllocContext*>(ud);
    void* out = c->alloc(c->ud, ptr, osize, nsize);
    if (out || nsize == 0) {  // a failed allocation keeps the old block
        size_t old = ptr ? osize : 0;
        c->live = c->live - std::min(old, c->live) + nsize;
        if (c->live > c->peak) c->peak = c->live;
    }
    return out;
}

size_t State::UsedSize() const {
    if (!m_L) return 0;
    return static_cast<size_t>(lua_gc(m_L, LUA_GCCOUNT, 0)) * 1024 +
           static_cast<size_t>(lua_gc(m_L, LUA_GCCOUNTB, 0));
}

// Leaves the stack as it found it and gives null when the registry has no entry, since
// lua_touserdata returns null for nil.
State* State::FromRegistry(lua_State* L) {
    lua_pushlightuserdata(L, &g_stateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* s = static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

// Logs the refusal and leaves the reaction to the caller: RequireLive throws, GetFunction and
// GetTable return an empty reference.
bool State::CheckThread(std::string_view what) {
    if (engine::log::OnMainThread()) return true;
    engine::log::Error(std::string("Lua used from a thread other than the main thread (") +
                       std::string(what) + "): refused");
    return false;
}

// ---- running scripts

void State::PushTraceback(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_tracebackRef);
}

// On success the compiled chunk is left on top of the stack, not yet run. On failure the error
// text has been popped, and the traceback is empty because no Lua code was running in the chunk. A
// UTF-8 byte order mark is dropped before parsing.
void State::LoadBuffer(lua_State* L, std::string_view bytes, const std::string& chunkName) {
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0) {
        std::string text = detail::PopErrorText(L);
        throw LuaError(text, "");
    }
}

void State::ProtectedCall(lua_State* L, int nargs, int nresults) {
    // Index of the function below its arguments. With a top of 5 and two arguments it is 3: the
    // handler is inserted at 3, the function moves to 4, and after the call the results or the
    // error start at 4 until removing the handler brings them down to 3.
    int fn = lua_gettop(L) - nargs;
    PushTraceback(L);
    lua_insert(L, fn);
    int status = lua_pcall(L, nargs, nresults, fn);
    lua_remove(L, fn);
    if (status != 0) {
        std::string message, traceback;
        SplitError(detail::PopErrorText(L), message, traceback);
        throw LuaError(message, traceback);
    }
}

void State::LogLuaError(std::string_view text) {
    size_t at = text.find(kTracebackMark);
    // Both views point into the caller's text. The whole text is still passed as the message, with
    // the traceback part given again as the stack.
    std::string_view stack = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    engine::log::Write(engine::log::Type::Error, text, stack);
}

namespace {
void RequireLive(const State& s, const char* what) {
    // The thread is checked first, so that the state is not read from a thread that may not use
    // it.
    if (!State::CheckThread(what))
        throw engine::InvalidOperation(std::string(what) + " called off the main thread");
    if (s.Disposed()) throw engine::InvalidOperation(std::string(what) + ": the Lua state has been disposed");
}
}  // namespace

void State::Start() {
    RequireLive(*this, "Start");
    if (m_started) throw engine::InvalidOperation("the Lua state has already been started");
    // A bootstrap script found by the reader takes precedence over the built-in one. The text is
    // only a view into these bytes, so they have to stay alive until the chunk is loaded.
    std::optional<engine::Bytes> packed = m_reader->ReadFile(kBootstrapName);
    std::string_view text;
    if (packed)
        text = engine::AsText(*packed);
    else
        text = *detail::EmbeddedScript(kBootstrapName);
    lua_State* L = m_current;
    int top = lua_gettop(L);
    try {
        LoadBuffer(L, text, ChunkNameOf(kBootstrapName));
        // The bootstrap chunk receives one argument, a table with the functions "log" and "now".
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &HostLog);
        lua_setfield(L, -2, "log");
        lua_pushcfunction(L, &HostNow);
        lua_setfield(L, -2, "now");
        ProtectedCall(L, 1, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
    // Set only after the script has succeeded, so a Start that threw can be tried again.
    m_started = true;
}

void State::DoFile(std::string_view name) {
    RequireLive(*this, "DoFile");
    std::optional<engine::Bytes> bytes = m_reader->ReadFile(name);
    // With the search path "/game/?.lua", a missing "ui/panel" reads "cannot open ui/panel: No
    // such file or directory", followed on a new line by "no file '/game/ui/panel.lua'".
    if (!bytes)
        throw LuaError("cannot open " + std::string(name) + ": No such file or directory" +
                           m_reader->FindFileError(name),
                       "");
    lua_State* L = m_current;
    int top = lua_gettop(L);
    try {
        LoadBuffer(L, engine::AsText(*bytes), ChunkNameOf(name));
        ProtectedCall(L, 0, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

// The chunk name goes to Lua unchanged, so a caller who wants it shown as a file name has to
// supply the "@" itself. Results of the chunk are discarded.
void State::DoString(std::string_view chunk, std::string_view chunkName) {
    RequireLive(*this, "DoString");
    lua_State* L = m_current;
    int top = lua_gettop(L);
    try {
        LoadBuffer(L, chunk, std::string(chunkName));
        ProtectedCall(L, 0, 0);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

Table State::Require(std::string_view module) {
    RequireLive(*this, "Require");
    lua_State* L = m_current;
    int top = lua_gettop(L);
    Table out;
    try {
        // Goes through the global `require`, so Lua's own module cache and searchers apply. A
        // module whose value is not a table gives an empty Table and no error.
        lua_getglobal(L, "require");
        lua_pushlstring(L, module.data(), module.size());
        ProtectedCall(L, 1, 1);
        if (lua_istable(L, -1)) out = Table(MakeRef(L, -1, std::string(module), false));
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
    return out;
}

// Looks up a dotted global, protected (a metamethod that fails counts as missing); leaves it on the stack.
static bool Lookup(lua_State* L, int lookupRef, std::string_view dotted) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, lookupRef);
    lua_pushlstring(L, dotted.data(), dotted.size());
    // No message handler is passed, because the error text is thrown away. The nil pushed in its
    // place keeps the stack shape the same, so callers can test the top value in either case.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return false;
    }
    return true;
}

Function State::GetFunction(std::string_view dotted, bool logMissing) {
    if (!CheckThread("GetFunction")) return {};
    if (Disposed()) {
        engine::log::Error("Lua function '" + std::string(dotted) +
                           "' not fetched: the Lua state has been disposed");
        return {};
    }
    lua_State* L = m_current;
    int top = lua_gettop(L);
    Lookup(L, m_lookupRef, dotted);
    Function out;
    // Tests the type strictly: a table that is callable through __call does not count as a
    // function. The reference is made before the stack is reset, while the value is still there.
    if (lua_type(L, -1) == LUA_TFUNCTION) out = Function(MakeRef(L, -1, std::string(dotted), false));
    lua_settop(L, top);
    if (!out && logMissing) engine::log::Error("Lua function '" + std::string(dotted) + "' does not exist");
    return out;
}

Table State::GetTable(std::string_view dotted) {
    // Unlike GetFunction, a disposed state or a missing table is not logged.
    if (!CheckThread("GetTable") || Disposed()) return {};
    lua_State* L = m_current;
    int top = lua_gettop(L);
    Lookup(L, m_lookupRef, dotted);
    Table out;
    if (lua_istable(L, -1)) out = Table(MakeRef(L, -1, std::string(dotted), false));
    lua_settop(L, top);
    return out;
}

void State::ClearStack() {
    // Drops everything on the main VM stack, so it must not run while a caller still relies on
    // stack indexes there.
    if (m_L && CheckThread("ClearStack")) lua_settop(m_L, 0);
}

// Anchors the value in the registry and returns the data that describes it. With shared set, the
// same Lua value yields the same RefData while one is alive, and the name of the first request
// stays. The value at idx is left on the stack.
std::shared_ptr<detail::RefData> State::MakeRef(lua_State* L, int idx, std::string name, bool shared) {
    const void* id = lua_topointer(L, idx);
    if (shared && id) {
        auto it = m_delegates.find(id);
        if (it != m_delegates.end()) {
            // The map holds weak pointers. An expired entry may carry an address that Lua has
            // since given to another value, so only an entry that still locks is reused; a dead
            // one is overwritten below.
            if (auto live = it->second.lock()) return live;
        }
    }
    auto d = std::make_shared<detail::RefData>();
    d->core = m_core;
    lua_pushvalue(L, idx);
    d->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    d->identity = id;
    d->name = std::move(name);
    if (shared && id) m_delegates[id] = d;
    return d;
}

void State::CollectDeadDelegates() {
    for (auto it = m_delegates.begin(); it != m_delegates.end();) {
        if (it->second.expired())
            it = m_delegates.erase(it);
        else
            ++it;
    }
    ReleaseCollected();
}

// ---- classes

detail::ClassInfo* State::FindClass(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

detail::ClassInfo& State::AddClass(size_t typeId, std::type_index type, std::string name,
                                   detail::ClassInfo* base) {
    auto info = std::make_unique<detail::ClassInfo>();
    info->name = std::move(name);
    info->type = type;
    info->base = base;
    info->depth = base ? base->depth + 1 : 0;
    info->entry = m_entry;
    lua_State* L = m_current;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_newclassRef);
    lua_pushlstring(L, info->name.data(), info->name.size());
    if (base)
        lua_rawgeti(L, LUA_REGISTRYINDEX, base->record);
    else
        lua_pushnil(L);
    ProtectedCall(L, 2, 1);
    // luaL_ref pops what it stores, so the "ct" field on top is taken first and the class record
    // beneath it second, which leaves the stack balanced.
    lua_getfield(L, -1, "ct");
    info->ctype = luaL_ref(L, LUA_REGISTRYINDEX);
    info->record = luaL_ref(L, LUA_REGISTRYINDEX);
    // Ids may arrive with gaps: id 5 on a vector of size 3 grows it to 6, and the entries for 3
    // and 4 stay null.
    if (m_byTypeId.size() <= typeId) m_byTypeId.resize(typeId + 1, nullptr);
    detail::ClassInfo* raw = info.get();
    m_byTypeId[typeId] = raw;
    m_byType[type] = raw;
    m_classes.push_back(std::move(info));
    // A new class may be a closer match for types already resolved, including those cached as
    // having no match.
    m_engineBest.clear();
    return *raw;
}

detail::GlobalRecord& State::AddGlobal(detail::MemberRecord member) {
    // A dotted name bound again replaces its value, and so its record.
    for (detail::GlobalRecord& g : m_globals)
        if (g.member.name == member.name) {
            // Only the member changes; the record keeps its position and the entry stored at the
            // first binding.
            g.member = std::move(member);
            return g;
        }
    m_globals.push_back(detail::GlobalRecord{m_entry, std::move(member)});
    return m_globals.back();
}

// Takes ownership; the returned pointer stays valid until Dispose clears the list, as growing the
// list moves only the owning pointers.
detail::Callable* State::Keep(std::unique_ptr<detail::Callable> callable) {
    m_callables.push_back(std::move(callable));
    return m_callables.back().get();
}

// Finds the deepest registered class that accepts the object and caches it by dynamic type. If a
// type derives from a registered class of depth 1 and is not registered itself, that class wins
// over its base of depth 0. "No match" is cached as null rather than as the fallback, since the
// fallback can differ from call to call. The object must not be null.
const detail::ClassInfo* State::EngineClassOf(engine::Object* object, const detail::ClassInfo* fallback) {
    std::type_index type(typeid(*object));
    auto it = m_engineBest.find(type);
    if (it != m_engineBest.end()) return it->second ? it->second : fallback;
    const detail::ClassInfo* best = nullptr;
    for (const auto& c : m_classes)
        if (c->fromObject && (!best || c->depth > best->depth) && c->fromObject(object)) best = c.get();
    m_engineBest[type] = best;
    return best ? best : fallback;
}

// ---- host objects

void State::PushObject(lua_State* L, const detail::ClassInfo* cls, void* ptr, detail::ObjectKey key,
                       engine::Object* object, std::shared_ptr<void> owner) {
    if (!ptr) {
        lua_pushnil(L);
        return;
    }
    // Host destructors run here, on an ordinary push and outside the collector, once more than 64
    // owners are waiting.
    if (m_pendingRelease.size() > 64) ReleaseCollected();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cacheRef);  // cache
    if (key.byId)
        lua_pushnumber(L, static_cast<lua_Number>(key.id));
    else
        lua_pushlightuserdata(L, const_cast<void*>(key.address));  // cache key
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);  // cache key handle?
    if (detail::Slot* s = SlotAt(L, -1)) {
        // An id is enough to identify an object, but an address is not: a struct and its first
        // field share one. The cached handle is reused only if its object, seen as the requested
        // class, has this same pointer.
        if (key.byId || detail::Upcast(s->ptr, s->cls, cls) == ptr) {
            // A handle first pushed without an owner takes one over now, so that it keeps the
            // object alive from here on.
            if (owner && !s->owner) s->owner = std::move(owner);
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
    }
    lua_pop(L, 1);  // cache key

    uint32_t index;
    // The head of the free list is stored as index + 1, so that 0 can mean "empty": a head of 5
    // names slot 4.
    if (m_freeHead) {
        index = m_freeHead - 1;
        m_freeHead = m_slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    detail::Slot& s = m_slots[index];
    s.ptr = ptr;
    s.cls = cls;
    s.owner = std::move(owner);
    s.engineObject = object != nullptr;
    if (object) s.object.Reset(object);
    s.used = true;
    s.nextFree = 0;
    uint32_t gen = s.gen;
    ++m_liveSlots;

    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->ctype);
    lua_pushnumber(L, index);
    lua_pushnumber(L, gen);
    // Creates the handle from slot index and generation. The call is not protected, so an error
    // here goes to the protected call around it.
    lua_call(L, 2, 1);  // cache key handle
    lua_pushvalue(L, -1);
    lua_insert(L, -4);  // handle cache key handle
    lua_rawset(L, -3);  // handle cache
    lua_pop(L, 1);
}

void State::ReleaseSlot(uint32_t index, uint32_t gen) {
    if (index >= m_slots.size()) return;
    detail::Slot& s = m_slots[index];
    // Ignores a stale or repeated release. Once slot 4 with generation 1 is freed its generation
    // is 2, so another release of (4, 1) cannot touch the slot's next user.
    if (!s.used || s.gen != gen) return;
    if (s.owner) {
        try {
            // The owner is parked because its destructor could run host code in the middle of a
            // collection. If the list cannot grow, the owner is still in the slot and is released
            // on the spot.
            m_pendingRelease.push_back(std::move(s.owner));
        } catch (...) {
            s.owner.reset();
        }
    }
    s.object.Reset();
    s.ptr = nullptr;
    s.cls = nullptr;
    s.used = false;
    s.engineObject = false;
    ++s.gen;
    // Generation 0 is skipped when the counter wraps.
    if (s.gen == 0) s.gen = 1;
    s.nextFree = m_freeHead;
    m_freeHead = index + 1;
    --m_liveSlots;
}

void State::ReleaseCollected() {
    while (!m_pendingRelease.empty()) {
        std::vector<std::shared_ptr<void>> batch;
        // Swapping first means that owners parked by the destructors below land in a fresh list,
        // not in the one being destroyed; the loop then picks them up.
        batch.swap(m_pendingRelease);
        batch.clear();  // host destructors run here, outside the collector
    }
}

// ---- the layer's C functions (no C++ object lives across a Lua error in them)

int State::HostAlive(lua_State* L) {
    State* s = From(L);
    detail::Slot* slot = s ? s->SlotAt(L, 1) : nullptr;
    // Three answers: nil for a value that has no slot, otherwise true or false for whether the
    // object is still alive.
    if (!slot)
        lua_pushnil(L);
    else
        lua_pushboolean(L, slot->Alive());
    return 1;
}

int State::HostIsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    State* s = From(L);
    detail::Slot* slot = s ? s->SlotAt(L, 1) : nullptr;
    // A value without a slot, such as a number or a plain table, is not null; nil and a missing
    // argument were answered above.
    lua_pushboolean(L, slot ? !slot->Alive() : 0);
    return 1;
}

int State::HostGc(lua_State* L) {
    State* s = From(L);
    if (s && lua_type(L, 1) == detail::kTypeCdata) {
        // Reads the cdata's contents directly as a Handle, so this finalizer must be attached only
        // to cdata of that layout.
        const auto* h = static_cast<const detail::Handle*>(lua_topointer(L, 1));
        if (h) s->ReleaseSlot(h->slot, h->gen);
    }
    return 0;
}

int State::HostToString(lua_State* L) {
    State* s = From(L);
    detail::Slot* slot = s ? s->SlotAt(L, 1) : nullptr;
    if (!slot) {
        lua_pushliteral(L, "host object (released)");
    } else if (!slot->Alive()) {
        // Has to be tested before the name is read, since the branch below dereferences the engine
        // object.
        lua_pushliteral(L, "null");
    } else if (slot->engineObject) {
        const std::string& name = slot->object.get()->Name();
        lua_pushlstring(L, name.data(), name.size());
        lua_pushliteral(L, " (");
        lua_pushstring(L, slot->cls->name.c_str());
        lua_pushliteral(L, ")");
        lua_concat(L, 4);
    } else {
        lua_pushfstring(L, "%s: %p", slot->cls->name.c_str(), slot->ptr);
    }
    return 1;
}

namespace {
int LogBody(lua_State* L) {
    // No C++ exception may pass through Lua's C frames, so a failure while logging is swallowed.
    try {
        int type = static_cast<int>(lua_tointeger(L, 1));
        if (type < 0 || type > 4) type = 3;
        size_t n = 0;
        const char* m = lua_tolstring(L, 2, &n);
        size_t sn = 0;
        const char* st = lua_tolstring(L, 3, &sn);
        std::string_view message = m ? std::string_view(m, n) : std::string_view();
        // An error without a separate stack may carry its traceback in the message, so LogLuaError
        // extracts it.
        if (!st && type == static_cast<int>(engine::log::Type::Error))
            State::LogLuaError(message);
        else
            engine::log::Write(static_cast<engine::log::Type>(type), message,
                               st ? std::string_view(st, sn) : std::string_view());
    } catch (...) {
    }
    return 0;
}

// Follows the protocol of Lua's searchers: a function on the stack is the loader, a string
// explains why nothing was found and is added to the message of `require`. A result of -1 means
// that the value on top is to be raised as an error by the caller.
int SearcherBody(lua_State* L, State* s) {
    try {
        size_t n = 0;
        const char* m = lua_tolstring(L, 1, &n);
        if (!m) {
            lua_pushliteral(L, "\n\tthe module name is not a string");
            return 1;
        }
        std::string module(m, n);
        std::string path = module;
        // "ui.login.panel" is looked up as "ui/login/panel".
        std::replace(path.begin(), path.end(), '.', '/');
        std::optional<engine::Bytes> bytes = s->Reader().ReadFile(path);
        if (!bytes) {
            std::string text = s->Reader().FindFileError(path);
            lua_pushlstring(L, text.data(), text.size());
            return 1;
        }
        std::string_view chunk = engine::AsText(*bytes);
        if (chunk.size() >= 3 && std::memcmp(chunk.data(), "\xEF\xBB\xBF", 3) == 0) chunk.remove_prefix(3);
        std::string name = ChunkNameOf(path);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != 0) {
            std::string text = "error loading module '" + module + "' through the script reader:\n\t" +
                               detail::PopErrorText(L);
            lua_pushlstring(L, text.data(), text.size());
            // A script that was found but does not compile is an error, not a miss, so `require`
            // stops instead of trying further searchers.
            return -1;
        }
        return 1;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        return -1;
    } catch (...) {
        lua_pushliteral(L, "the script reader failed");
        return -1;
    }
}
}  // namespace

int State::HostLog(lua_State* L) {
    return LogBody(L);
}

// The clock of the repeated-error reports (detail::ErrorClock), in seconds.
int State::HostNow(lua_State* L) {
    lua_pushnumber(L, detail::ErrorClock());
    return 1;
}

int State::HostSearcher(lua_State* L) {
    int n = SearcherBody(L, From(L));
    // lua_error may jump out without running destructors, so it is raised only here, after the
    // strings and bytes of SearcherBody are gone.
    if (n < 0) return lua_error(L);
    return n;
}

// Runs as the message handler at the point of the error, before the stack unwinds, so the failing
// frames are still visible. Non-string errors are described by their __tostring if it yields a
// string, otherwise by their type.
int State::Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler out of the trace. The text added after the message begins with
    // the mark that SplitError and LogLuaError search for.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

}  // namespace lua
