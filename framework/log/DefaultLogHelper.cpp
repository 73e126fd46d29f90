/*
 * Maps each framework log level to at most one engine log call and keeps no state. Debug and Info
 * both end up as engine Info lines, so the grey colour tag is what tells them apart in the log.
 */
#include "framework/log/DefaultLogHelper.h"

#include <string>

#include "engine/Log.h"

namespace VAvivozozo {

void DefaultLogHelper::Log(LogLevel level, std::string_view message) {
    switch (level) {
        case LogLevel::Debug: {
            std::string line = "<color=#888888>";
            line += message;
            line += "</color>";
            engine::log::Info(line);
            break;
        }
        case LogLevel::Info:
            engine::log::Info(message);
            break;
        case LogLevel::Warning:
            engine::log::Warning(message);
            break;
        case LogLevel::Error:
            engine::log::Error(message);
            break;
        default:
            break;  // Fatal and anything above: nowhere
    }
}

}  // namespace VAvivozozo
