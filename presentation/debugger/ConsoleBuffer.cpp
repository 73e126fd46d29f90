#include "presentation/debugger/ConsoleBuffer.h"

namespace VAvivozozo {

using engine::log::Type;

void ConsoleBuffer::Append(Type type, std::string_view message, std::string_view stackTrack,
                           const engine::clock::LocalTime& time) {
    if (type == Type::Assert) type = Type::Error;
    // The node is made outside the lock; only its sequence number waits for it. The line it pushes out is
    // freed after the lock is let go (further ones, after the limit was lowered, inside it).
    auto node = std::make_shared<LogNode>(0, type, std::string(message), std::string(stackTrack), time);
    std::shared_ptr<const LogNode> dropped;
    std::lock_guard lock(m_Mutex);
    node->m_Sequence = m_NextSequence++;
    m_Logs.push_back(std::move(node));
    Tally(type, 1);
    while (m_Logs.size() > static_cast<size_t>(m_MaxLine)) {
        Tally(m_Logs.front()->LogType(), -1);
        if (!dropped) dropped = std::move(m_Logs.front());
        m_Logs.pop_front();
    }
}

std::vector<std::shared_ptr<const LogNode>> ConsoleBuffer::Snapshot() const {
    std::lock_guard lock(m_Mutex);
    return {m_Logs.begin(), m_Logs.end()};
}

ConsoleBuffer::Counts ConsoleBuffer::Count() const {
    std::lock_guard lock(m_Mutex);
    return m_Counts;
}

size_t ConsoleBuffer::Size() const {
    std::lock_guard lock(m_Mutex);
    return m_Logs.size();
}

void ConsoleBuffer::Clear() {
    std::deque<std::shared_ptr<const LogNode>> gone;
    std::lock_guard lock(m_Mutex);
    gone.swap(m_Logs);
    m_Counts = {};
}

int ConsoleBuffer::MaxLine() const {
    std::lock_guard lock(m_Mutex);
    return m_MaxLine;
}

void ConsoleBuffer::MaxLine(int maxLine) {
    std::lock_guard lock(m_Mutex);
    m_MaxLine = maxLine < 0 ? 0 : maxLine;
}

void ConsoleBuffer::Tally(Type type, int by) {
    switch (type) {
        case Type::Plain:
            m_Counts.info += by;
            break;
        case Type::Warning:
            m_Counts.warning += by;
            break;
        case Type::Error:
            m_Counts.error += by;
            break;
        case Type::Exception:
            m_Counts.fatal += by;
            break;
        case Type::Assert:
            break;  // stored as errors
    }
}

}  // namespace VAvivozozo
