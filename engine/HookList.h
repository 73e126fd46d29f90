#pragma once
// Internal to the frame loop: a list of components kept in creation order, with O(1) removal (the slot
// becomes a hole) that is safe while the list is being walked. Additions made during a walk wait until it
// ends.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace engine {

class HookList {
public:
    explicit HookList(int slot) : m_slot(slot) {}

    bool Contains(const Component* c) const { return c->m_slot[m_slot] >= 0 || IsDeferred(c); }

    void Add(Component* c) {
        if (Contains(c)) return;
        if (m_walking) {
            m_deferred.push_back(c);
            return;
        }
        Insert(c);
    }

    void Remove(Component* c) {
        int32_t i = c->m_slot[m_slot];
        if (i >= 0) {
            m_items[static_cast<size_t>(i)] = nullptr;
            c->m_slot[m_slot] = -1;
            ++m_holes;
        } else {
            std::erase(m_deferred, c);
        }
    }

    size_t Size() const { return m_items.size() - m_holes + m_deferred.size(); }

    // Calls fn(c) for every component present when the walk starts and not removed before its turn.
    // fn returns false to have the component removed.
    template <class F>
    void Walk(F&& fn) {
        ++m_walking;
        const size_t n = m_items.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_items[i];
            if (!c) continue;
            if (!fn(c) && m_items[i] == c) Remove(c);
        }
        if (--m_walking == 0) Settle();
    }

    // Calls the hook of every component present when the walk starts and not removed before its turn. The
    // component is not touched after its hook returns (the hook may have destroyed it).
    template <class F>
    void WalkHook(F&& call) {
        ++m_walking;
        const size_t n = m_items.size();
        Component* const* items = m_items.data();
        constexpr size_t kAhead = 8;  // components are scattered in memory; fetch the next ones early
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n && items[i + kAhead]) __builtin_prefetch(items[i + kAhead]);
            if (Component* c = items[i]) call(c);
        }
        if (--m_walking == 0) Settle();
    }

    // Snapshot in order (for walks that must not see later additions at all, such as quit).
    std::vector<Component*> Items() const {
        std::vector<Component*> out;
        out.reserve(Size());
        for (Component* c : m_items)
            if (c) out.push_back(c);
        for (Component* c : m_deferred)
            out.push_back(c);
        return out;
    }

private:
    bool IsDeferred(const Component* c) const {
        return !m_deferred.empty() && std::find(m_deferred.begin(), m_deferred.end(), c) != m_deferred.end();
    }

    void Insert(Component* c) {
        while (!m_items.empty() && !m_items.back()) {
            m_items.pop_back();
            --m_holes;
        }
        if (m_items.empty() || m_items.back()->m_seq < c->m_seq) {
            c->m_slot[m_slot] = static_cast<int32_t>(m_items.size());
            m_items.push_back(c);
            return;
        }
        Compact();
        auto it =
            std::lower_bound(m_items.begin(), m_items.end(), c,
                             [](const Component* a, const Component* b) { return a->m_seq < b->m_seq; });
        it = m_items.insert(it, c);
        for (auto j = it; j != m_items.end(); ++j)
            (*j)->m_slot[m_slot] = static_cast<int32_t>(j - m_items.begin());
    }

    void Compact() {
        if (m_holes == 0) return;
        size_t w = 0;
        for (Component* c : m_items)
            if (c) {
                c->m_slot[m_slot] = static_cast<int32_t>(w);
                m_items[w++] = c;
            }
        m_items.resize(w);
        m_holes = 0;
    }

    void Settle() {
        if (m_holes > 32 && m_holes * 4 > m_items.size()) Compact();
        if (m_deferred.empty()) return;
        auto pending = std::move(m_deferred);
        m_deferred.clear();
        for (Component* c : pending)
            if (c->m_slot[m_slot] < 0) Insert(c);
    }

    std::vector<Component*> m_items;
    std::vector<Component*> m_deferred;
    size_t m_holes = 0;
    int m_walking = 0;
    int m_slot;
};

}  // namespace engine
