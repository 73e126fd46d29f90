/*
 * Formats the tagged log lines and sets the two log switches, which are static flags, so one call
 * affects all tagged loggers at once.
 */
#include "payment/public/LogUtil.h"

#include "engine/Log.h"
#include "payment/public/NativeLog.h"

namespace KVPublic::Purchasing::Public {

void LogUtil::Log(std::string_view str) const {
    // Tested here too, because Log is also called directly and not only through Logf.
    if (Enabled) engine::log::Info(engine::text::Format(" ----[{0}] {1}---- ", Key, str));
}

std::string LogUtil::Redacted(std::string_view secret) {
    return "<len=" + std::to_string(secret.size()) + ">";
}

void PubLog::Log(std::string_view str) {
    static const LogUtil logger("");
    logger.Log(str);
}

}  // namespace KVPublic::Purchasing::Public

namespace KVPublic::Purchasing {

void Core::SetNativeLogEnabled(bool enabled) {
    Public::NativeLog::Enabled = enabled;
}

void Core::SetPlinthLogEnabled(bool enabled) {
    Public::LogUtil::Enabled = enabled;
}

}  // namespace KVPublic::Purchasing
