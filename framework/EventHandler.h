#pragma once
// VAvivozozo::EventHandler<T>: an event handler with an identity. Copies of one handler are equal, two
// handlers made from separate functions are not, so a pool can find, refuse as duplicate and remove a
// handler. The default value is the missing handler.
#include <functional>
#include <memory>

namespace VAvivozozo {

template <class T>
class EventHandler {
public:
    using Function = std::function<void(const void* sender, const T& e)>;

    EventHandler() = default;
    explicit EventHandler(Function fn)
        : m_fn(fn ? std::make_shared<const Function>(std::move(fn)) : nullptr) {}

    explicit operator bool() const { return m_fn != nullptr; }
    bool operator==(const EventHandler& other) const { return m_fn == other.m_fn; }
    void operator()(const void* sender, const T& e) const { (*m_fn)(sender, e); }

private:
    std::shared_ptr<const Function> m_fn;
};

}  // namespace VAvivozozo
