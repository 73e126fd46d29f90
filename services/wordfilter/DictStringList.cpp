/*
 * Builds an index over a word list and answers lookups by an entry's first unit or its first two.
 * Init copies the entries once into a sorted array; the other tables hold ranges or pointers that
 * lead back to it, so a lookup is a hash find that copies no text. The spans and pointers handed
 * out last only until the next Init.
 */
#include "services/wordfilter/DictStringList.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_set>

namespace KVPublic::WordsCheck {

namespace {

uint32_t PairKey(char16_t first, char16_t second) {
    // 'a' and 'b' give 0x00610062; the halves cannot overlap, so different pairs never share a
    // key.
    return static_cast<uint32_t>(first) << 16 | second;
}

}  // namespace

// listIn must not view this index's own entries, which are cleared before it is read.
void DictStringList::Init(std::span<const std::u16string> listIn) {
    entries_.clear();
    byFirst_.clear();
    pairs_.clear();
    byPair_.clear();
    singles_.clear();
    // Each entry once, in list order.
    std::vector<uint32_t> order;
    order.reserve(listIn.size());
    {
        std::unordered_set<std::u16string_view> seen;
        seen.reserve(listIn.size());
        for (uint32_t i = 0; i < listIn.size(); ++i)
            if (!listIn[i].empty() && seen.insert(listIn[i]).second) order.push_back(i);
    }
    // Stable, so equal lengths keep list order: "ab", "b", "abcd", "ac" become "abcd", "ab", "ac",
    // "b", giving the ranges [0, 3) for a and [3, 4) for b.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const auto& x = listIn[a];
        const auto& y = listIn[b];
        return x[0] != y[0] ? x[0] < y[0] : x.size() > y.size();
    });
    entries_.reserve(order.size());
    for (uint32_t i : order)
        entries_.push_back(listIn[i]);
    for (uint32_t i = 0; i < entries_.size();) {
        uint32_t end = i;
        while (end < entries_.size() && entries_[end][0] == entries_[i][0])
            ++end;
        byFirst_.emplace(entries_[i][0], Range{i, end});
        i = end;
    }
    // The entries of two units or more by their first two units, each group in the order above.
    for (const auto& e : entries_) {
        // Pointers are taken only once entries_ is complete, as growth could move the strings.
        if (e.size() == 1)
            singles_.emplace(e[0], &e);
        else
            pairs_.push_back(&e);
    }
    // Comparing the pair alone is enough: stability keeps each group longest first.
    std::stable_sort(pairs_.begin(), pairs_.end(), [](const std::u16string* a, const std::u16string* b) {
        return PairKey((*a)[0], (*a)[1]) < PairKey((*b)[0], (*b)[1]);
    });
    for (uint32_t i = 0; i < pairs_.size();) {
        uint32_t key = PairKey((*pairs_[i])[0], (*pairs_[i])[1]);
        uint32_t end = i;
        while (end < pairs_.size() && PairKey((*pairs_[end])[0], (*pairs_[end])[1]) == key)
            ++end;
        byPair_.emplace(key, Range{i, end});
        i = end;
    }
}

std::span<const std::u16string> DictStringList::GetStringList(char16_t c) const {
    auto at = byFirst_.find(c);
    if (at == byFirst_.end()) return {};
    return std::span<const std::u16string>(entries_).subspan(at->second.first,
                                                             at->second.second - at->second.first);
}

DictStringList::Candidates DictStringList::GetCandidates(char16_t c, char32_t c2) const {
    Candidates found;
    // Without this test the cast would cut kNoUnit to 0 and look up entries whose second unit is
    // U+0000.
    if (c2 < kNoUnit)
        if (auto at = byPair_.find(PairKey(c, static_cast<char16_t>(c2))); at != byPair_.end())
            found.longer = std::span<const std::u16string* const>(pairs_).subspan(
                at->second.first, at->second.second - at->second.first);
    if (auto at = singles_.find(c); at != singles_.end()) found.single = at->second;
    return found;
}

void DictStringList::InsertByLength(std::vector<std::u16string>& listStr, std::u16string str) {
    auto at = std::find_if(listStr.begin(), listStr.end(),
                           [&](const std::u16string& e) { return e.size() < str.size(); });
    listStr.insert(at, std::move(str));
}

}  // namespace KVPublic::WordsCheck
