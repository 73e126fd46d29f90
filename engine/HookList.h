#pragma once
// Internal to the frame loop: a list of components kept in creation order, with O(1) removal (the slot
// becomes a hole) that is safe while the list is being walked. Additions made during a walk wait until it
// ends.
//
// Every addition costs O(1): one that comes in creation order is appended, any other (a component re-enabled,
// an object activated after later ones were made, or anything added during a walk) waits in a side list,
// which is sorted and merged into the list once, before the next walk or at the end of the current one
// (O(n + k log k) for k waiting). A component's slot says where it is: its index in the list, or in the side
// list, or absent.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace engine {

class HookList {
public:
    explicit HookList(int slot) : m_slot(slot) {}

    bool Contains(const Component* c) const { return c->m_slot[m_slot] != kAbsent; }

    void Add(Component* c) {
        if (Contains(c)) return;
        if (!m_walking && m_side.empty()) {
            while (!m_items.empty() && !m_items.back()) {
                m_items.pop_back();
                --m_holes;
            }
            if (m_items.empty() || m_items.back()->m_seq < c->m_seq) {
                c->m_slot[m_slot] = static_cast<int32_t>(m_items.size());
                m_items.push_back(c);
                return;
            }
        }
        c->m_slot[m_slot] = SideSlot(m_side.size());
        m_side.push_back(c);
    }

    void Remove(Component* c) {
        int32_t i = c->m_slot[m_slot];
        if (i == kAbsent) return;
        c->m_slot[m_slot] = kAbsent;
        if (i >= 0) {
            m_items[static_cast<size_t>(i)] = nullptr;
            ++m_holes;
        } else {
            m_side[SideIndex(i)] = nullptr;
            ++m_sideHoles;
        }
    }

    size_t Size() const { return m_items.size() - m_holes + m_side.size() - m_sideHoles; }

    // Calls fn(c) for every component present when the walk starts and not removed before its turn.
    // fn returns false to have the component removed.
    template <class F>
    void Walk(F&& fn) {
        Begin();
        const size_t n = m_items.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_items[i];
            if (!c) continue;
            if (!fn(c) && m_items[i] == c) Remove(c);
        }
        End();
    }

    // Calls the hook of every component present when the walk starts and not removed before its turn. The
    // component is not touched after its hook returns (the hook may have destroyed it).
    template <class F>
    void WalkHook(F&& call) {
        Begin();
        const size_t n = m_items.size();
        Component* const* items = m_items.data();
        // Components lie in their pools in creation order (engine/Component.h), so the walk reads memory
        // ahead of itself the way the processor's prefetcher expects: no prefetching by hand.
        for (size_t i = 0; i < n; ++i)
            if (Component* c = items[i]) call(c);
        End();
    }

    // Snapshot in creation order (for walks that must not see later additions at all, such as quit).
    std::vector<Component*> Items() const {
        std::vector<Component*> out;
        out.reserve(Size());
        for (Component* c : m_items)
            if (c) out.push_back(c);
        if (m_side.empty()) return out;
        const auto mid = static_cast<std::ptrdiff_t>(out.size());
        for (Component* c : m_side)
            if (c) out.push_back(c);
        std::sort(out.begin() + mid, out.end(), BySeq);
        std::inplace_merge(out.begin(), out.begin() + mid, out.end(), BySeq);
        return out;
    }

private:
    static constexpr int32_t kAbsent = -1;
    // Side-list positions are stored as -2, -3, ...
    static int32_t SideSlot(size_t i) { return -2 - static_cast<int32_t>(i); }
    static size_t SideIndex(int32_t slot) { return static_cast<size_t>(-2 - slot); }
    static bool BySeq(const Component* a, const Component* b) { return a->m_seq < b->m_seq; }

    void Begin() {
        if (m_walking == 0 && !m_side.empty()) Merge();
        ++m_walking;
    }
    void End() {
        if (--m_walking != 0) return;
        if (m_holes > 32 && m_holes * 4 > m_items.size()) Compact();
        if (!m_side.empty()) Merge();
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

    // Moves the side list into the list, in creation order; renumbers only from the first place that moved.
    void Merge() {
        std::erase(m_side, nullptr);
        m_sideHoles = 0;
        if (m_side.empty()) return;
        std::sort(m_side.begin(), m_side.end(), BySeq);
        Compact();
        const size_t first = static_cast<size_t>(
            std::lower_bound(m_items.begin(), m_items.end(), m_side.front(), BySeq) - m_items.begin());
        const auto mid = static_cast<std::ptrdiff_t>(m_items.size());
        m_items.insert(m_items.end(), m_side.begin(), m_side.end());
        m_side.clear();
        std::inplace_merge(m_items.begin() + static_cast<std::ptrdiff_t>(first), m_items.begin() + mid,
                           m_items.end(), BySeq);
        for (size_t j = first; j < m_items.size(); ++j)
            m_items[j]->m_slot[m_slot] = static_cast<int32_t>(j);
    }

    std::vector<Component*> m_items;  // creation order; removed entries are null (holes)
    std::vector<Component*> m_side;   // waiting to be merged, in the order added; removed entries are null
    size_t m_holes = 0;
    size_t m_sideHoles = 0;
    int m_walking = 0;
    int m_slot;
};

}  // namespace engine
