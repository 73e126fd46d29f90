/*
 * Forwards logger calls to a native library whose functions are found by name at run time. Each
 * wrapper calls Bind first, which does the lookup on the first use and afterwards only reports its
 * result. The function pointers and the state of the lookup live in one shared Binding: a mutex
 * guards the lookup, and the atomic flag lets later calls skip the lock.
 */
#include "framework/sdk/xlog/XLogDll.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/NativeLibrary.h"
#include "native/xlog/xlog.h"

namespace KVPublic::XLog {
namespace {

using InitFn = void(const char*, const char*, double, int32_t, int32_t, int32_t);
using WriteFn = void(int32_t, const char*);
using LevelFn = void(int32_t);
using FlushFn = void();

// tried records that a lookup was made, bound that it found all four functions. The pointers may
// be used only while bound is true, since a failed lookup can leave some of them set.
struct Binding {
    std::mutex mutex;
    std::string libraryName = XLogDll::kLibraryName;
    std::unique_ptr<engine::NativeLibrary> library;
    bool tried = false;
    std::atomic<bool> bound{false};
    InitFn* init = nullptr;
    WriteFn* write = nullptr;
    LevelFn* level = nullptr;
    FlushFn* flush = nullptr;
};

Binding& B() {
    static Binding* b = new Binding();  // never destroyed: the logger may flush during static teardown
    return *b;
}

}  // namespace

void XLogDll::RegisterBuiltin() {
    // The names must match those Bind looks up. The leading :: selects the global C functions;
    // without it the names would mean this class's own wrappers.
    engine::NativeLibrary::Register(
        kLibraryName,
        {
            {"XLog_initialization_Async", engine::NativeLibrary::Function(&::XLog_initialization_Async)},
            {"XLog_Write", engine::NativeLibrary::Function(&::XLog_Write)},
            {"XLog_SetLevel", engine::NativeLibrary::Function(&::XLog_SetLevel)},
            {"XLog_appender_flush_sync", engine::NativeLibrary::Function(&::XLog_appender_flush_sync)},
        });
}

bool XLogDll::Bind() {
    Binding& b = B();
    if (b.bound.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(b.mutex);
    // A second thread that waited for the lock, or a call after a failed lookup, stops here, so
    // the lookup and its warning are not repeated. The mutex already gives the ordering, so a
    // relaxed load is enough.
    if (b.tried) return b.bound.load(std::memory_order_relaxed);
    b.tried = true;
    b.library = std::make_unique<engine::NativeLibrary>(b.libraryName);
    try {
        b.init = b.library->Symbol<InitFn>("XLog_initialization_Async");
        b.write = b.library->Symbol<WriteFn>("XLog_Write");
        b.level = b.library->Symbol<LevelFn>("XLog_SetLevel");
        b.flush = b.library->Symbol<FlushFn>("XLog_appender_flush_sync");
    } catch (const engine::NotFound& e) {
        engine::log::Warning(std::string(e.what()) + "; the file log is off");
        return false;
    }
    // Set last, with release order: a thread that reads true through the acquire load also sees
    // the four pointers written before it.
    b.bound.store(true, std::memory_order_release);
    return true;
}

bool XLogDll::Bound() {
    return B().bound.load(std::memory_order_acquire);
}

void XLogDll::XLog_initialization_Async(const std::string& dir, const std::string& nameprefix,
                                        double asyncInterval, bool isCrypt, bool simpleFormatter,
                                        bool multifilePerDay) {
    // The three flags reach the C function as int32_t, 1 for true and 0 for false.
    if (Bind())
        B().init(dir.c_str(), nameprefix.c_str(), asyncInterval, isCrypt, simpleFormatter, multifilePerDay);
}

void XLogDll::XLog_Write(int32_t level, const char* content) {
    if (Bind()) B().write(level, content);
}

void XLogDll::XLog_SetLevel(int32_t level) {
    if (Bind()) B().level(level);
}

void XLogDll::XLog_appender_flush_sync() {
    if (Bind()) B().flush();
}

void XLogDll::ResetForTest(std::string libraryName) {
    Binding& b = B();
    std::lock_guard lock(b.mutex);
    b.bound.store(false, std::memory_order_release);
    // Clearing tried is what makes the next Bind look the functions up again, now under the new
    // library name.
    b.tried = false;
    b.libraryName = std::move(libraryName);
    b.library.reset();
    b.init = nullptr;
    b.write = nullptr;
    b.level = nullptr;
    b.flush = nullptr;
}

}  // namespace KVPublic::XLog
