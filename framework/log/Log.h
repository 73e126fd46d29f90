#pragma once
// VAvivozozo::Log, the framework's logging facade: five levels, one replaceable log helper. While no helper
// is installed every call costs one test and does nothing. Installing a helper also starts the native file
// logger (KVPublic::XLog::Logger), which records every engine log line into the files of the "logfile"
// folder.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/text/Format.h"

namespace VAvivozozo {

enum class LogLevel : int32_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

class Log {
public:
    class ILogHelper {
    public:
        virtual ~ILogHelper() = default;
        virtual void Log(LogLevel level, std::string_view message) = 0;
    };

    // In this order: starts the file logger (encrypted, 15 s interval, one file per day, prefix "log"), sets
    // its level to LevelInfo, and stores the helper; a null helper is stored too and silences the facade. A
    // later call replaces the helper and sets the level again; the running file logger stays as it is.
    static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);
    static std::shared_ptr<ILogHelper> LogHelper();

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // The text formatted from the format and its one argument ({0}); nothing is formatted while no helper is
    // installed. A format the argument does not fit is written as it stands, followed by the argument.
    static void Error(std::string_view format, const engine::text::FormatArg& argument);
    static void Fatal(std::string_view message);

    // Removes the helper without touching the file logger (tests).
    static void SetLogHelperForTest(std::shared_ptr<ILogHelper> logHelper = nullptr);

    // Calls of Fatal so far (Fatal lines are written nowhere; tests count them here).
    static uint64_t FatalCount() { return s_fatalCount.load(std::memory_order_relaxed); }

private:
    static void Write(LogLevel level, std::string_view message) {
        if (ILogHelper* helper = s_helper.load(std::memory_order_acquire)) helper->Log(level, message);
    }

    static std::atomic<ILogHelper*> s_helper;
    static std::atomic<uint64_t> s_fatalCount;
};

}  // namespace VAvivozozo
