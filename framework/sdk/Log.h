#pragma once
// KVPublic::Log: the SDK's level-filtered logger over the engine log. logLevel is Info from the start, so
// every message is written. Messages with arguments are composite formats ({0}, {1}, ...); without arguments
// the message is written as it stands, braces included. A format the arguments do not fit is written
// unformatted, followed by the arguments' texts, rather than failing the caller.
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/text/Format.h"

namespace engine {
class Object;
}

namespace KVPublic {

enum class LogLevel : int32_t { Error = 0, Warning = 1, Info = 2 };

class Log {
public:
    static inline LogLevel logLevel = LogLevel::Info;

    template <class... A>
    static void Info(std::string_view msg, const A&... args) {
        if (logLevel >= LogLevel::Info)
            Write(engine::log::Type::Plain, msg, {engine::text::FormatArg(args)...});
    }
    // Unformatted, tied to the object.
    static void InfoEx(std::string_view msg, const engine::Object* context);
    template <class... A>
    static void Warning(std::string_view msg, const A&... args) {
        if (logLevel >= LogLevel::Warning)
            Write(engine::log::Type::Warning, msg, {engine::text::FormatArg(args)...});
    }
    template <class... A>
    static void Error(std::string_view msg, const A&... args) {
        Write(engine::log::Type::Error, msg, {engine::text::FormatArg(args)...});
    }
    static void Exception(const std::exception& ex);
    static void Assert(bool condition) { Assert(condition, "", true); }
    static void Assert(bool condition, std::string_view assertString) {
        Assert(condition, assertString, false);
    }
    // A false condition writes the engine error "assert failed! " + the text and, with pauseOnFail, asks the
    // engine to pause (which only an editor honours; headless the request is counted).
    static void Assert(bool condition, std::string_view assertString, bool pauseOnFail);

    static std::string _format(std::string_view msg, std::span<const engine::text::FormatArg> args);

    static uint64_t PauseRequests();

private:
    static void Write(engine::log::Type type, std::string_view msg,
                      std::initializer_list<engine::text::FormatArg> args) {
        engine::log::Write(type, _format(msg, std::span(args.begin(), args.size())));
    }
};

}  // namespace KVPublic
