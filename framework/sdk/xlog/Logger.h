#pragma once
// KVPublic::XLog::Logger, the host side of the native file logger: starts the library once per run, hooks the
// engine log's main-thread event, and writes every engine line as one entry ("<line>\n", or
// "<line>\n<stack>\n" with a stack trace). Without the native library, or when encryption is asked for and
// the public key setting "XLogPublicKey" is missing, the logger stays off (Instance() null) after one
// warning.
#include <functional>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "framework/sdk/xlog/LogLevel.h"

namespace KVPublic::XLog {

class Logger {
public:
    using LogCallback =
        std::function<void(const std::string& line, const std::string& stack, LogLevel level)>;

    // The one logger object, null until started; it is never replaced.
    static Logger* Instance();
    // An optional listener of every entry written (nothing in the system installs one).
    static LogCallback s_LogCallbackHandler;

    // Once per run: the native library in the persistent data folder + "/logfile/" with the simple format,
    // the "PublicXLog" flusher object, and the engine-log hook. Later calls change nothing.
    static void Initialize(bool _isCrypt, double _asyncInterval, bool _multifile_perday,
                           const std::string& _nameprefix);
    static void SetConnectPlinthLog(bool connect);
    // Sets the native level whether or not the logger has started.
    static void SetLevel(LogLevel logType);
    // Writes out what the library buffers; only once started.
    static void Flush();

    bool ConnectPlinthLog() const { return m_connectPlinthLog; }

    // The folder of the log files: the persistent data folder followed by "/logfile/".
    static std::string Folder();
    // Level of the file entry for an engine line type.
    static LogLevel LevelOf(engine::log::Type type);

    // Detaches the hook and forgets the logger (the native library keeps running), for tests.
    static void ResetForTest();

    ~Logger();

private:
    Logger() = default;
    static void Internal_Log(LogLevel level, const std::string& stackTrace, const std::string& log);
    static void LogHandler(const std::string& condition, const std::string& stackTrace,
                           engine::log::Type type);
    void Internal_SetConnect(bool connect);

    bool m_connectPlinthLog = false;
    engine::log::Token m_token = 0;
};

}  // namespace KVPublic::XLog
