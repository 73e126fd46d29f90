/*
 * Connects the engine log to the native file logger. Initialize binds the library, places the
 * public key if encryption is wanted, creates the logger object, starts the library and finally
 * subscribes to the engine log. From then on each engine line goes through LogHandler to
 * Internal_Log, which builds one entry and writes it through XLogDll. The single logger object
 * doubles as the "started" flag that Flush, Internal_Log and SetConnectPlinthLog check.
 */
#include "framework/sdk/xlog/Logger.h"

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/Secrets.h"
#include "framework/sdk/xlog/LogFlusher.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Format.h"

namespace KVPublic::XLog {
namespace {

std::unique_ptr<Logger>& TheLogger() {
    static auto* logger = new std::unique_ptr<Logger>();  // never destroyed: lines may arrive during teardown
    return *logger;
}

// Puts the public key setting where the library reads it. False (after a warning) when the setting is
// missing or not a key.
bool PlacePublicKey(const std::string& folder) {
    auto key = VAvivozozo::Secrets::Find(VAvivozozo::Secrets::kXLogPublicKey);
    // A missing setting and a malformed one both end as an empty result; the warning tells them
    // apart by whether key holds a value.
    auto parsed = key ? xlog::ParseHexKey(*key) : std::nullopt;
    if (!parsed) {
        engine::log::Warning(std::string("the setting ") + VAvivozozo::Secrets::kXLogPublicKey +
                             (key ? " is not 64 hexadecimal digits" : " is missing") +
                             "; the encrypted file log is off");
        return false;
    }
    try {
        engine::files::CreateFolder(folder);
        const std::string path = folder + xlog::kPublicKeyFile;
        const std::string text = xlog::HexKey(*parsed) + "\n";
        // The file is written only when it is absent or its text differs. Mode 0600 lets only the
        // owner read and write it.
        if (!engine::files::FileExists(path) || engine::files::ReadAllText(path) != text)
            engine::files::WriteAllText(path, text, 0600);
    } catch (const std::exception& e) {
        engine::log::Warning(std::string("the file log is off: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace

Logger::LogCallback Logger::s_LogCallbackHandler;

Logger* Logger::Instance() {
    return TheLogger().get();
}

Logger::~Logger() {
    // Token 0 means not subscribed; Internal_SetConnect resets it on disconnecting, so the same
    // token is not given back twice.
    if (m_token) engine::log::Unsubscribe(m_token);
}

std::string Logger::Folder() {
    return engine::Device().persistentDataPath + "/logfile/";
}

void Logger::Initialize(bool _isCrypt, double _asyncInterval, bool _multifile_perday,
                        const std::string& _nameprefix) {
    if (TheLogger()) return;
    if (!XLogDll::Bind()) return;
    const std::string folder = Folder();
    // The key file has to be in place before the library starts. On failure no logger object
    // exists yet, so a later Initialize call can try again.
    if (_isCrypt && !PlacePublicKey(folder)) return;
    // The object must exist before the last step, because SetConnectPlinthLog does nothing while
    // Instance() is null. The constructor is private, which rules out std::make_unique.
    TheLogger().reset(new Logger());
    XLogDll::XLog_initialization_Async(folder, _nameprefix, _asyncInterval, _isCrypt, true,
                                       _multifile_perday);
    LogFlusher::Initialize();
    SetConnectPlinthLog(true);
}

void Logger::SetConnectPlinthLog(bool connect) {
    if (Logger* l = Instance()) l->Internal_SetConnect(connect);
}

void Logger::Internal_SetConnect(bool connect) {
    // Repeating the current state changes nothing, so a second connect cannot subscribe twice and
    // have each line written double.
    if (m_connectPlinthLog == connect) return;
    m_connectPlinthLog = connect;
    if (connect) {
        m_token = engine::log::Subscribe(&Logger::LogHandler);
    } else {
        engine::log::Unsubscribe(m_token);
        m_token = 0;
    }
}

void Logger::SetLevel(LogLevel logType) {
    XLogDll::XLog_SetLevel(static_cast<int32_t>(logType));
}

void Logger::Flush() {
    // The check also keeps an early flush from binding the library, which the call below would
    // otherwise do.
    if (Instance()) XLogDll::XLog_appender_flush_sync();
}

LogLevel Logger::LevelOf(engine::log::Type type) {
    switch (type) {
        case engine::log::Type::Error:
        case engine::log::Type::Assert:
        case engine::log::Type::Exception:
            return LogLevel::LevelError;
        case engine::log::Type::Warning:
            return LogLevel::LevelWarn;
        case engine::log::Type::Plain:
            return LogLevel::LevelInfo;
    }
    // Reached only by a value outside the listed types, which is then logged as information.
    return LogLevel::LevelInfo;
}

void Logger::LogHandler(const std::string& condition, const std::string& stackTrace, engine::log::Type type) {
    // The order changes here: the engine passes the line before the stack, Internal_Log takes the
    // stack first.
    Internal_Log(LevelOf(type), stackTrace, condition);
}

void Logger::Internal_Log(LogLevel level, const std::string& stackTrace, const std::string& log) {
    if (!Instance()) return;
    std::string entry;
    // The 2 extra bytes are for the two line ends.
    entry.reserve(log.size() + stackTrace.size() + 2);
    entry += log;
    entry += '\n';
    if (!stackTrace.empty()) {
        entry += stackTrace;
        entry += '\n';
    }
    // The C interface ends a text at its first NUL; a NUL inside the line becomes U+FFFD.
    for (size_t at = entry.find('\0'); at != std::string::npos; at = entry.find('\0', at + 3))
        entry.replace(at, 1, "\xEF\xBF\xBD");
    XLogDll::XLog_Write(static_cast<int32_t>(level), entry.c_str());
    // The listener gets the line and stack as they arrived, without the added line ends or
    // replaced NULs.
    if (s_LogCallbackHandler) s_LogCallbackHandler(log, stackTrace, level);
}

void Logger::ResetForTest() {
    TheLogger().reset();
}

}  // namespace KVPublic::XLog
