/*
 * Routes log text to one replaceable sink, built on first use. Its slot is never null, because
 * SetInstance swaps null for a new DebugLogger, so Instance dereferences it unchecked.
 */
#include "accounts/plinth/OrlanLogger.h"

#include <span>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"

namespace KVPublic::OlSdk::Plinth {

void DebugLogger::Log(std::string_view text) {
    if (engine::Device().debugBuild) engine::log::Info(text);
}

void DebugLogger::Info(std::string_view text) {
    engine::log::Info(text);
}

void DebugLogger::Warn(std::string_view text) {
    engine::log::Warning(text);
}

void DebugLogger::Error(std::string_view text) {
    engine::log::Error(text);
}

namespace {

std::shared_ptr<IOrlanLogger>& Slot() {
    static std::shared_ptr<IOrlanLogger> logger = std::make_shared<DebugLogger>();
    return logger;
}

}  // namespace

IOrlanLogger& OrlanLogger::Instance() {
    return *Slot();
}

void OrlanLogger::SetInstance(std::shared_ptr<IOrlanLogger> logger) {
    // Dropping the old pointer can destroy that logger, so a reference kept from Instance() may
    // dangle.
    Slot() = logger ? std::move(logger) : std::make_shared<DebugLogger>();
}

std::string OrlanLogger::Compose(std::string_view format,
                                 std::initializer_list<engine::text::FormatArg> args) {
    try {
        // The span only borrows the argument list, which lives until the caller's full expression
        // ends.
        return engine::text::FormatList(format,
                                        std::span<const engine::text::FormatArg>(args.begin(), args.size()));
    } catch (const engine::FormatError& e) {
        // Only FormatError is turned into text; other exceptions still reach the caller.
        return std::string(format) + " (not formatted: " + e.what() + ")";
    }
}

}  // namespace KVPublic::OlSdk::Plinth
