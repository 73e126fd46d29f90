#pragma once
// The event a widget raises (a button's click, a toggle's change, ...): handlers added at run time plus calls
// authored in a template ("persistent calls": a target object and the name of an engine message method, see
// Component::OnMessage). Invoke runs the persistent calls first, then the run-time handlers, over a snapshot
// taken when it starts, each inside its own guard. RemoveAllListeners removes both kinds.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Format.h"

namespace engine::ui {

// One template-authored call: `method` is sent as an engine message to every component of `target` that
// registered it, with `argument`, or with the event's value as text when `passValue` is set.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    std::string argument;
    bool passValue = false;
    void Reflect(FieldVisitor& v) {
        v.Field("target", target);
        v.Field("method", method);
        v.Field("argument", argument);
        v.Field("passValue", passValue);
    }
};

namespace detail {
// The value of an event as the text a persistent call passes on; values without a text form pass "".
template <class T>
std::string ArgText(const T&) {
    return {};
}
inline std::string ArgText(bool v) {
    return v ? "true" : "false";
}
inline std::string ArgText(int v) {
    return std::to_string(v);
}
inline std::string ArgText(float v) {
    return text::Shortest(v);
}
inline std::string ArgText(const std::string& v) {
    return v;
}
inline std::string ArgText(Vec2 v) {
    return "(" + text::Shortest(v.x) + ", " + text::Shortest(v.y) + ")";
}
void RunPersistent(const std::vector<PersistentCall>& calls, const std::string* value);
}  // namespace detail

template <class... Args>
class UiEvent {
public:
    using Token = uint64_t;
    using Handler = std::function<void(Args...)>;

    Token AddListener(Handler handler) { return m_runtime.Add(std::move(handler)); }
    bool RemoveListener(Token token) { return m_runtime.Remove(token); }
    // Every handler, the template-authored calls included.
    void RemoveAllListeners() {
        m_runtime.Clear();
        persistent.clear();
    }
    size_t ListenerCount() const { return m_runtime.Count() + persistent.size(); }
    size_t RuntimeCount() const { return m_runtime.Count(); }

    void Invoke(Args... args) const {
        if (!persistent.empty()) {
            if constexpr (sizeof...(Args) == 1) {
                std::string text = detail::ArgText(args...);
                detail::RunPersistent(persistent, &text);
            } else {
                detail::RunPersistent(persistent, nullptr);
            }
        }
        m_runtime.Invoke(args...);
    }

    // The template-authored calls; reflected as a list field of the owning component.
    std::vector<PersistentCall> persistent;

private:
    Event<Args...> m_runtime;
};

}  // namespace engine::ui
