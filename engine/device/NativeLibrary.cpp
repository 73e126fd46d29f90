/*
 * Binds entry points by name, from a table registered in the process or from a shared library
 * opened with dlopen. Load and Lookup both go through LoadLocked, which settles an object's source
 * once; Lookup then remembers what it finds per object. Folders and tables sit in one process-wide
 * registry with its own mutex, taken while an object's mutex is held and never the other way
 * round.
 */
#include "engine/device/NativeLibrary.h"

#include <dlfcn.h>

#include "engine/Errors.h"

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
    // Shared ownership lets a library that has already picked its table go on using it after
    // Unregister or a second Register.
    std::map<std::string, std::shared_ptr<const NativeLibrary::Table>, std::less<>> tables;
};

Registry& R() {
    static Registry* r = new Registry();  // never destroyed: libraries may be used during static teardown
    return *r;
}

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// dlerror hands out the latest message once and then clears it, so this is called right after each
// failure.
std::string DlError() {
    const char* e = ::dlerror();
    return e ? e : "unknown error";
}

}  // namespace

NativeLibrary::NativeLibrary(std::string name) : m_name(std::move(name)) {}

bool NativeLibrary::IsLoaded() const {
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

void NativeLibrary::Load() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
}

// The caller holds m_mutex. A throw leaves m_loaded false, so the next call searches again with
// the folders and tables of that moment.
void NativeLibrary::LoadLocked() {
    if (m_loaded) return;
    std::vector<std::filesystem::path> folders;
    {
        Registry& r = R();
        std::lock_guard lock(r.mutex);
        if (auto it = r.tables.find(m_name); it != r.tables.end()) {
            m_table = it->second;
            m_loaded = true;
            return;
        }
        // Copied so that dlopen runs without the registry lock: a library's initialisers run
        // inside it and may call Register.
        folders = r.folders;
    }
    const std::string file = "lib" + m_name + ".so";
    std::string errors;
    for (const auto& folder : folders) {
        std::filesystem::path path = folder / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        if (void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            m_handle = h;
            m_loaded = true;
            return;
        }
        // A file that exists but won't load doesn't end the search; its reason goes into the final
        // message.
        errors += "; " + DlError();
    }
    if (void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        m_handle = h;
        m_loaded = true;
        return;
    }
    errors += "; " + DlError();
    std::string searched;
    for (const auto& f : folders)
        searched += (searched.empty() ? "" : ", ") + f.string();
    throw NotFound(
        "native library " + Quote(m_name) + " not found (" + file + " in " +
        (searched.empty() ? std::string("the system folders") : searched + " and the system folders") +
        errors + ")");
}

NativeFunction NativeLibrary::Lookup(std::string_view entry) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_cache.find(entry); it != m_cache.end()) return it->second;
    LoadLocked();
    NativeFunction fn = nullptr;
    if (m_table) {
        if (auto it = m_table->find(entry); it != m_table->end()) fn = it->second;
    } else {
        ::dlerror();
        fn = reinterpret_cast<NativeFunction>(::dlsym(m_handle, std::string(entry).c_str()));
    }
    if (!fn) throw NotFound("native library " + Quote(m_name) + " has no entry point " + Quote(entry));
    // Only hits are kept, so a missing name is looked up again on every call.
    m_cache.emplace(std::string(entry), fn);
    return fn;
}

std::vector<std::filesystem::path> NativeLibrary::SearchFolders() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return r.folders;
}

void NativeLibrary::SearchFolders(std::vector<std::filesystem::path> folders) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.folders = std::move(folders);
}

void NativeLibrary::Register(std::string name, Table table) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.tables[std::move(name)] = std::make_shared<const Table>(std::move(table));
}

void NativeLibrary::Unregister(std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (auto it = r.tables.find(name); it != r.tables.end()) r.tables.erase(it);
}

}  // namespace engine
