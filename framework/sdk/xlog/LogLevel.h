#pragma once
#include <cstdint>

namespace KVPublic::XLog {

// The level numbers the native file logger understands.
enum class LogLevel : int32_t {
    LevelAll = 0,
    LevelDebug = 1,
    LevelInfo = 2,
    LevelWarn = 3,
    LevelError = 4,
    LevelFatal = 5,
    LevelNone = 6,
};

}  // namespace KVPublic::XLog
