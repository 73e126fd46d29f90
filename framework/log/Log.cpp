/*
 * Keeps the installed helper in two forms: a shared_ptr that owns it, guarded by a mutex, and a
 * raw atomic pointer that log calls read without locking. Both setters update the pair under the
 * mutex. Replaced helpers go to a list that is never emptied, so a raw pointer loaded earlier
 * stays valid.
 */
#include "framework/log/Log.h"

#include <mutex>
#include <vector>

#include "engine/Errors.h"
#include "framework/sdk/xlog/Logger.h"

namespace VAvivozozo {

std::atomic<Log::ILogHelper*> Log::s_helper{nullptr};
std::atomic<uint64_t> Log::s_fatalCount{0};

namespace {

struct Helpers {
    std::mutex mutex;
    std::shared_ptr<Log::ILogHelper> current;
    // Replaced helpers stay alive: a log call on another thread may still be inside one.
    std::vector<std::shared_ptr<Log::ILogHelper>> retired;
};

Helpers& H() {
    static Helpers* h = new Helpers();  // never destroyed: logging may happen during static teardown
    return *h;
}

}  // namespace

void Log::SetLogHelper(std::shared_ptr<ILogHelper> logHelper) {
    KVPublic::XLog::Logger::Initialize(true, 15.0, false, "log");
    KVPublic::XLog::Logger::SetLevel(KVPublic::XLog::LogLevel::LevelInfo);
    std::lock_guard lock(H().mutex);
    if (H().current) H().retired.push_back(H().current);
    H().current = std::move(logHelper);
    // This release store pairs with the acquire loads in Write and Error: a thread that sees the
    // new pointer also sees the finished helper behind it.
    s_helper.store(H().current.get(), std::memory_order_release);
}

void Log::SetLogHelperForTest(std::shared_ptr<ILogHelper> logHelper) {
    std::lock_guard lock(H().mutex);
    if (H().current) H().retired.push_back(H().current);
    H().current = std::move(logHelper);
    s_helper.store(H().current.get(), std::memory_order_release);
}

std::shared_ptr<Log::ILogHelper> Log::LogHelper() {
    std::lock_guard lock(H().mutex);
    return H().current;
}

void Log::Error(std::string_view format, const engine::text::FormatArg& argument) {
    ILogHelper* helper = s_helper.load(std::memory_order_acquire);
    if (!helper) return;
    std::string text;
    try {
        text = engine::text::FormatList(format, std::span(&argument, 1));
    } catch (const engine::FormatError&) {
        text = std::string(format) + " " + argument.ToText();
    }
    helper->Log(LogLevel::Error, text);
}

void Log::Fatal(std::string_view message) {
    // Relaxed order is enough because the count guards no other data; it rises even while no
    // helper is installed.
    s_fatalCount.fetch_add(1, std::memory_order_relaxed);
    Write(LogLevel::Fatal, message);
}

}  // namespace VAvivozozo
