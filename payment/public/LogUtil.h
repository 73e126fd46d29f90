#pragma once
// The payment's tagged logger: each payment class logs through its own LogUtil, whose lines read
// " ----[<tag>] <message>---- " on the engine log at info level while the switch Enabled is on (it is from
// the start). PubLog writes through one shared logger with the tag "". No payment line holds a key, a
// receipt or an order id: the callers write those as "<len=N>" (Redacted).
#include <string>
#include <string_view>

#include "engine/text/Format.h"

namespace KVPublic::Purchasing::Public {

class LogUtil {
public:
    explicit LogUtil(std::string key) : Key(std::move(key)) {}

    void Log(std::string_view str) const;
    // Log of a composite format ("{0}" placeholders, engine/text/Format.h).
    template <class... A>
    void Logf(std::string_view format, const A&... args) const {
        if (Enabled) Log(engine::text::Format(format, args...));
    }

    // A secret text as it may be logged: its length alone.
    static std::string Redacted(std::string_view secret);

    std::string Key;
    static inline bool Enabled = true;
};

class PubLog {
public:
    static void Log(std::string_view str);
};

}  // namespace KVPublic::Purchasing::Public

namespace KVPublic::Purchasing {

// The payment's log switches: the Java side's log lines (NativeLog) and the tagged loggers (LogUtil).
class Core {
public:
    static void SetNativeLogEnabled(bool enabled);
    static void SetPlinthLogEnabled(bool enabled);
};

}  // namespace KVPublic::Purchasing
