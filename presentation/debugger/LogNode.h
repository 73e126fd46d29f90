#pragma once
// VAvivozozo::LogNode: one engine log line as the debug console captured it: when (local time), its kind,
// its message and its stack trace, with the sequence number the console's buffer gave it. Never changed after
// capture, so a drawing pass can hold it while the capturing threads go on.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/device/Clock.h"

namespace VAvivozozo {

class LogNode {
public:
    LogNode(uint64_t sequence, engine::log::Type type, std::string message, std::string stackTrack,
            engine::clock::LocalTime time)
        : m_Sequence(sequence),
          m_LogTime(time),
          m_LogType(type),
          m_LogMessage(std::move(message)),
          m_StackTrack(std::move(stackTrack)) {}

    uint64_t Sequence() const { return m_Sequence; }  // 1 for the first line a buffer took, then rising
    const engine::clock::LocalTime& LogTime() const { return m_LogTime; }
    engine::log::Type LogType() const { return m_LogType; }
    const std::string& LogMessage() const { return m_LogMessage; }
    const std::string& StackTrack() const { return m_StackTrack; }

private:
    friend class ConsoleBuffer;  // numbers a node as it goes in

    uint64_t m_Sequence;
    engine::clock::LocalTime m_LogTime;
    engine::log::Type m_LogType;
    std::string m_LogMessage;
    std::string m_StackTrack;
};

}  // namespace VAvivozozo
