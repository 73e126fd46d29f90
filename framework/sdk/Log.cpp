/*
 * Turns messages and arguments into text and counts the pauses asked for by failed assertions. The
 * header's templates check the level and then go through _format; Exception and Assert write to
 * the engine log directly, whatever logLevel is.
 */
#include "framework/sdk/Log.h"

#include <atomic>

#include "engine/Errors.h"

namespace KVPublic {
namespace {
// Relaxed order is enough, as the count guards no other data.
std::atomic<uint64_t> g_pauseRequests{0};
}

std::string Log::_format(std::string_view msg, std::span<const engine::text::FormatArg> args) {
    if (args.empty() || msg.empty()) return std::string(msg);
    try {
        return engine::text::FormatList(msg, args);
    } catch (const engine::FormatError&) {
        // With the one argument 5, "{1} left" becomes "{1} left 5".
        std::string out(msg);
        for (const auto& a : args) {
            out += ' ';
            out += a.ToText();
        }
        return out;
    }
}

void Log::InfoEx(std::string_view msg, const engine::Object* context) {
    if (logLevel >= LogLevel::Info) engine::log::Write(engine::log::Type::Plain, msg, {}, context);
}

void Log::Exception(const std::exception& ex) {
    engine::log::Exception(ex.what());
}

void Log::Assert(bool condition, std::string_view assertString, bool pauseOnFail) {
    if (condition) return;
    engine::log::Error("assert failed! " + std::string(assertString));
    if (pauseOnFail) g_pauseRequests.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Log::PauseRequests() {
    return g_pauseRequests.load(std::memory_order_relaxed);
}

}  // namespace KVPublic
