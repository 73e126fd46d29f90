#pragma once
// KVPublic::ObjectPool<T>: a stack of free elements. Get pops one (or makes one, counted in countAll) and
// runs the get action; Release runs the release action and pushes it back. Releasing the element that is on
// top of the free stack already is refused with the engine error "Internal error. Trying to destroy object
// that is already released to pool." (it is not pushed twice, so no element is ever handed to two users). The
// pool owns what it makes; an element released that the pool never made is taken as it is.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Log.h"

namespace KVPublic {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T* Get() {
        T* element;
        if (m_Stack.empty()) {
            m_owned.push_back(std::make_unique<T>());
            element = m_owned.back().get();
            ++m_countAll;
        } else {
            element = m_Stack.back();
            m_Stack.pop_back();
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    void Release(T* element) {
        if (!element) return;
        if (!m_Stack.empty() && m_Stack.back() == element) {
            engine::log::Error("Internal error. Trying to destroy object that is already released to pool.");
            return;
        }
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(element);
    }

    int countAll() const { return m_countAll; }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return m_countAll - countInactive(); }

private:
    std::vector<T*> m_Stack;
    std::vector<std::unique_ptr<T>> m_owned;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int m_countAll = 0;
};

}  // namespace KVPublic
